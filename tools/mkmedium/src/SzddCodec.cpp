#include "SzddCodec.h"

#include "core/SzddExpander.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace mkmedium {
namespace {

using szdd::kMaxMatch;
using szdd::kMinMatch;
using szdd::kWindowFill;
using szdd::kWindowSize;
using szdd::kWindowStart;
constexpr std::size_t kWindowMask = kWindowSize - 1;
static_assert(kSzddHeaderSize == szdd::kHeaderSize, "the builder's header is the expander's");
// A match source is kept at least one match length clear of the write position seen from the far side
// of the ring, so no expander can read a byte the same match has already overwritten, whatever order
// it reads and writes in.
constexpr std::size_t kMaxDistance = kWindowSize - kMaxMatch;

constexpr unsigned kHashBits = 15;
// Bounds the work per position on highly repetitive input; a chain of 4096 made text and mixed
// samples less than 0.1% smaller at twice the time.
constexpr unsigned kMaxChain = 64;

void PutLe32(Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Groups items eight to a flag byte; a set bit (lowest first) marks a literal.
class ItemWriter {
public:
    explicit ItemWriter(Bytes& out) : out_(out) {}

    void Literal(std::uint8_t value)
    {
        StartItem(true);
        out_.push_back(value);
    }

    void Match(std::size_t windowPos, std::size_t length)
    {
        StartItem(false);
        out_.push_back(static_cast<std::uint8_t>(windowPos & 0xFF));
        out_.push_back(static_cast<std::uint8_t>(((windowPos >> 4) & 0xF0) | (length - kMinMatch)));
    }

private:
    void StartItem(bool literal)
    {
        if (bit_ == 8) {
            flagIndex_ = out_.size();
            out_.push_back(0);
            bit_ = 0;
        }
        if (literal) out_[flagIndex_] |= static_cast<std::uint8_t>(1u << bit_);
        ++bit_;
    }

    Bytes& out_;
    std::size_t flagIndex_ = 0;
    unsigned bit_ = 8;
};

struct Match {
    std::size_t length = 0;
    std::size_t source = 0;  // index into the history buffer
};

// Works on the history buffer: the blanks the expander's window starts with, then the data. Index i
// of that buffer lands at window position i % 4096, so a match source translates directly.
class MatchFinder {
public:
    explicit MatchFinder(const Bytes& history)
        : buf_(history), head_(std::size_t(1) << kHashBits, kNone), prev_(kWindowSize, kNone)
    {
    }

    void Insert(std::size_t pos)
    {
        if (pos + kMinMatch > buf_.size()) return;
        const std::size_t h = Hash(pos);
        prev_[pos & kWindowMask] = head_[h];
        head_[h] = static_cast<std::int64_t>(pos);
    }

    // Every position before `pos` must have been inserted.
    Match Find(std::size_t pos) const
    {
        Match best;
        const std::size_t limit = std::min(kMaxMatch, buf_.size() - pos);
        if (limit < kMinMatch) return best;
        const std::int64_t lowest = pos > kMaxDistance ? std::int64_t(pos - kMaxDistance) : 0;
        const std::uint8_t* current = buf_.data() + pos;
        std::int64_t candidate = head_[Hash(pos)];
        for (unsigned chain = 0; candidate >= lowest && chain < kMaxChain; ++chain) {
            const std::uint8_t* source = buf_.data() + candidate;
            // Bytes past `pos` are compared too: the expander copies one byte at a time, so a source
            // that runs into the bytes being written repeats them.
            if (best.length == 0 || source[best.length] == current[best.length]) {
                std::size_t length = 0;
                while (length < limit && source[length] == current[length]) ++length;
                if (length > best.length) {
                    best.length = length;
                    best.source = static_cast<std::size_t>(candidate);
                    if (length == limit) break;
                }
            }
            const std::int64_t next = prev_[static_cast<std::size_t>(candidate) & kWindowMask];
            if (next >= candidate) break;
            candidate = next;
        }
        if (best.length < kMinMatch) best.length = 0;
        return best;
    }

private:
    static constexpr std::int64_t kNone = -1;

    std::size_t Hash(std::size_t pos) const
    {
        const std::uint32_t key = std::uint32_t(buf_[pos]) | std::uint32_t(buf_[pos + 1]) << 8 |
                                  std::uint32_t(buf_[pos + 2]) << 16;
        return (key * 2654435761u) >> (32 - kHashBits);
    }

    const Bytes& buf_;
    std::vector<std::int64_t> head_;
    std::vector<std::int64_t> prev_;
};

void EncodeStream(const std::uint8_t* data, std::size_t size, Bytes& out)
{
    Bytes history(kWindowStart + size, kWindowFill);
    std::copy(data, data + size, history.begin() + kWindowStart);

    MatchFinder finder(history);
    for (std::size_t i = 0; i < kWindowStart; ++i) finder.Insert(i);

    ItemWriter writer(out);
    const std::size_t end = history.size();
    std::size_t pos = kWindowStart;
    Match current = pos < end ? finder.Find(pos) : Match{};
    while (pos < end) {
        finder.Insert(pos);
        if (current.length == 0) {
            writer.Literal(history[pos]);
            ++pos;
            if (pos < end) current = finder.Find(pos);
            continue;
        }
        // One step of lazy evaluation: a longer match one byte later is worth a literal now.
        if (current.length < kMaxMatch && pos + 1 < end) {
            const Match next = finder.Find(pos + 1);
            if (next.length > current.length) {
                writer.Literal(history[pos]);
                ++pos;
                current = next;
                continue;
            }
        }
        writer.Match(current.source & kWindowMask, current.length);
        for (std::size_t k = 1; k < current.length; ++k) finder.Insert(pos + k);
        pos += current.length;
        if (pos < end) current = finder.Find(pos);
    }
}

}  // namespace

Bytes CompressSzdd(const std::uint8_t* data, std::size_t size, char missingChar)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("file too large for the LZ form (its length field has 32 bits)");
    Bytes out(std::begin(szdd::kSignature), std::end(szdd::kSignature));
    out.push_back(szdd::kMethodA);
    out.push_back(static_cast<std::uint8_t>(missingChar));
    PutLe32(out, static_cast<std::uint32_t>(size));
    out.reserve(kSzddHeaderSize + size + size / 8 + 1);
    EncodeStream(data, size, out);
    return out;
}

bool HasSzddSignature(const std::uint8_t* data, std::size_t size)
{
    return szdd::ReadHeader(data, size) != szdd::HeaderForm::NotCompressed;
}

// The program's own expander, with the reasons spelt out for the builder's messages.
SzddStreamCheck::SzddStreamCheck(Bytes* out) : out_(out) {}

SzddStreamCheck::~SzddStreamCheck() = default;

void SzddStreamCheck::Feed(const std::uint8_t* data, std::size_t size)
{
    fed_ += size;
    if (headerGot_ < kSzddHeaderSize) {
        const std::size_t take = std::min(size, kSzddHeaderSize - headerGot_);
        std::memcpy(headerBytes_ + headerGot_, data, take);
        headerGot_ += take;
        data += take;
        size -= take;
        szdd::Header header;
        if (headerGot_ == kSzddHeaderSize &&
            szdd::ReadHeader(headerBytes_, headerGot_, &header) == szdd::HeaderForm::Sound) {
            header_.missingChar = header.missingChar;
            header_.expandedLength = header.expandedLength;
            expander_ = std::make_unique<szdd::Expander>(header.expandedLength, out_);
        }
    }
    if (expander_ && size) expander_->Feed(data, size);
}

std::string SzddStreamCheck::Error() const
{
    switch (szdd::ReadHeader(headerBytes_, headerGot_)) {
    case szdd::HeaderForm::NotCompressed:
    case szdd::HeaderForm::CutShort: return "not an LZ-compressed file (no SZDD header)";
    case szdd::HeaderForm::OtherMethod: return "unknown compression mode " + std::to_string(headerBytes_[8]);
    case szdd::HeaderForm::Sound: break;
    }
    switch (expander_->Finish()) {
    case szdd::Expander::End::CutInsideMatch: return "stream ends inside a match at offset " + std::to_string(fed_ - 1);
    case szdd::Expander::End::OtherLength:
        return "header announces " + std::to_string(header_.expandedLength) + " bytes, the stream expands to " +
               std::to_string(expander_->Produced());
    case szdd::Expander::End::Whole: break;
    }
    return {};
}

ExpandResult ExpandSzdd(const std::uint8_t* data, std::size_t size)
{
    ExpandResult result;
    szdd::Header header;
    // The length field is not trusted for the allocation: a stream cannot expand to more than
    // 18 bytes per 2 input bytes.
    if (szdd::ReadHeader(data, size, &header) == szdd::HeaderForm::Sound)
        result.data.reserve(std::min<std::size_t>(header.expandedLength, (size - szdd::kHeaderSize) * 9));
    SzddStreamCheck check(&result.data);
    check.Feed(data, size);
    result.error = check.Error();
    result.ok = result.error.empty();
    result.header = check.Header();
    return result;
}

}  // namespace mkmedium
