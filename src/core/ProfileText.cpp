#include "core/ProfileText.h"

#include "core/NameFold.h"

namespace {

// The longest value a caller ever gets, and the buffer the service fills (254 characters, one slot
// more that keeps a quoted value of exactly 254 whole, and the NUL), as ReadSetupValue uses it.
constexpr size_t kMaxValueLength = 254;
constexpr size_t kServiceBuffer = kMaxValueLength + 2;

// The blanks the service trims: the ASCII white space and the end-of-file character of old editors;
// not the no-break space or the other blanks of Unicode.
bool IsProfileSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r') || c == 0x1a; }

std::wstring UpToNul(const std::wstring& text) { return text.substr(0, text.find(L'\0')); }

std::wstring Trimmed(const std::wstring& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsProfileSpace(text[begin])) ++begin;
    while (end > begin && IsProfileSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Names are compared as the service compares them: up to their first NUL, letter case ignored by the
// platform's simple upper case of each character, which the name fold is held to.
bool SameName(const std::wstring& stored, const std::wstring& asked) {
    return FoldedName(UpToNul(stored)) == FoldedName(UpToNul(asked));
}

// The service's copy into a buffer of `size` characters: a value in matching quotes loses the
// opening one, and the closing one only when the rest fits the buffer.
std::wstring CopyAsService(const std::wstring& stored, size_t size) {
    std::wstring value = UpToNul(stored);
    bool quoted = false;
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front()) {
        quoted = true;
        value.erase(0, 1);
    }
    const size_t restLength = value.size();
    if (value.size() > size - 1) value.resize(size - 1);
    if (quoted && size >= restLength && !value.empty()) value.pop_back();
    return value;
}

}  // namespace

ProfileText ProfileText::Parse(const std::wstring& text) {
    ProfileText profile;
    // Keys before the first section header belong to a section without a name.
    profile.sections_.push_back(Section{});
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = Trimmed(text.substr(pos, end - pos));
        pos = text.find_first_not_of(L"\r\n", end);
        if (pos == std::wstring::npos) pos = text.size();
        if (line.empty()) continue;

        if (line.front() == L'[') {
            size_t close = line.rfind(L']');
            if (close != std::wstring::npos && close > 0) {
                profile.sections_.push_back(Section{Trimmed(line.substr(1, close - 1)), {}});
                continue;
            }
        }
        // Comments get no special treatment: a line starting with a semicolon is a key nobody asks for.
        Key key;
        size_t eq = line.find(L'=');
        if (eq == std::wstring::npos) {
            key.name = line;
        } else {
            key.name = Trimmed(line.substr(0, eq));
            key.value = Trimmed(line.substr(eq + 1));
            key.hasValue = true;
        }
        profile.sections_.back().keys.push_back(std::move(key));
    }
    return profile;
}

const ProfileText::Section* ProfileText::FindSection(const std::wstring& name) const {
    // Only the first section of a name is ever looked in, as by the service.
    const std::wstring asked = Trimmed(name);
    for (const Section& s : sections_)
        if (SameName(s.name, asked)) return &s;
    return nullptr;
}

const ProfileText::Key* ProfileText::FindKey(const std::wstring& section, const std::wstring& key) const {
    const Section* s = FindSection(section);
    const std::wstring asked = Trimmed(key);
    if (!s) return nullptr;
    for (const Key& k : s->keys)
        if (SameName(k.name, asked)) return &k;  // the first one wins, with or without a value
    return nullptr;
}

bool ProfileText::HasSection(const std::wstring& section) const { return FindSection(section) != nullptr; }

bool ProfileText::HasKey(const std::wstring& section, const std::wstring& key) const {
    const Key* k = FindKey(section, key);
    return k && k->hasValue;
}

std::wstring ProfileText::Value(const std::wstring& section, const std::wstring& key) const {
    const Key* k = FindKey(section, key);
    if (!k || !k->hasValue) return std::wstring();
    std::wstring value = CopyAsService(k->value, kServiceBuffer);
    if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
    size_t last = value.find_last_not_of(L' ');
    value.resize(last == std::wstring::npos ? 0 : last + 1);
    return value;
}
