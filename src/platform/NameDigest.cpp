#include "platform/NameDigest.h"

#include <string>

#include "platform/CaseRules.h"
#include "core/Sha256.h"

uint64_t NameDigest(const std::wstring& name) {
    const std::wstring lower = ToLower(name);
    // The characters as UTF-16LE bytes, hashed at once: asked several times for every file of the update.
    std::string bytes(lower.size() * 2, '\0');
    for (size_t i = 0; i < lower.size(); ++i) {
        bytes[2 * i] = static_cast<char>(lower[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>((lower[i] >> 8) & 0xFF);
    }
    Sha256 hash;
    hash.Add(bytes.data(), bytes.size());
    uint8_t digest[32];
    hash.Finish(digest);
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = value << 8 | digest[i];
    return value;
}

size_t NameDigestSet::SlotOf(uint64_t key) const {
    // The digest is already evenly spread: its low bits are the slot, the next free one on collision.
    size_t mask = slots_.size() - 1;
    size_t i = static_cast<size_t>(key) & mask;
    while (slots_[i] != 0 && slots_[i] != key) i = (i + 1) & mask;
    return i;
}

void NameDigestSet::Reserve(size_t count) {
    size_t size = slots_.empty() ? 64 : slots_.size();
    while (count * 4 > size * 3) size *= 2;
    if (size == slots_.size()) return;
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(size, 0);
    for (uint64_t k : old)
        if (k) slots_[SlotOf(k)] = k;
}

bool NameDigestSet::Insert(uint64_t digest) {
    const uint64_t key = digest ? digest : 1;
    if ((count_ + 1) * 4 > slots_.size() * 3) Reserve(slots_.empty() ? 1 : slots_.size());
    size_t i = SlotOf(key);
    if (slots_[i] == key) return false;
    slots_[i] = key;
    ++count_;
    return true;
}

bool NameDigestSet::Contains(uint64_t digest) const {
    if (slots_.empty()) return false;
    const uint64_t key = digest ? digest : 1;
    return slots_[SlotOf(key)] == key;
}

void NameDigestSet::Clear() {
    std::vector<uint64_t>().swap(slots_);
    count_ = 0;
}
