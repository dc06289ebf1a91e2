// The single-file LZ form that the platform's version-checked install and its LZ expansion library
// read: a 14-byte header followed by an LZSS stream over a 4096-byte window. The compressor is the
// builder's own; the expansion is the update program's (src/core/SzddExpander.*), so that what the
// builder checks is what decides whether a file is installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace szdd {
class Expander;
}

namespace mkmedium {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kSzddHeaderSize = 14;

// `missingChar` is the letter that the medium name lost to "_" (the "o" of n140.pro -> n140.pr_);
// the expansion library uses it to rebuild the original name. 0 means "no letter".
Bytes CompressSzdd(const std::uint8_t* data, std::size_t size, char missingChar);
inline Bytes CompressSzdd(const Bytes& data, char missingChar)
{
    return CompressSzdd(data.data(), data.size(), missingChar);
}

struct SzddHeader {
    char missingChar = 0;
    std::uint32_t expandedLength = 0;
};

bool HasSzddSignature(const std::uint8_t* data, std::size_t size);

struct ExpandResult {
    bool ok = false;
    std::string error;  // set when !ok
    SzddHeader header;
    Bytes data;
};

// Strict: anything the compressor above would never write (bad signature, another mode, a stream cut
// inside a match, a length field that disagrees with the stream) is reported as an error, because the
// platform's own expansion would silently install the damaged result. The update program refuses the
// same files.
ExpandResult ExpandSzdd(const std::uint8_t* data, std::size_t size);
inline ExpandResult ExpandSzdd(const Bytes& data)
{
    return ExpandSzdd(data.data(), data.size());
}

// The same judgement of a file fed in pieces as it is read, so that checking a file of any size costs
// no memory for it.
class SzddStreamCheck {
public:
    // The expanded bytes are appended to `out` as they come, when it is given (the caller may empty it
    // between pieces); otherwise they are only counted.
    explicit SzddStreamCheck(Bytes* out = nullptr);
    ~SzddStreamCheck();
    SzddStreamCheck(const SzddStreamCheck&) = delete;
    SzddStreamCheck& operator=(const SzddStreamCheck&) = delete;

    void Feed(const std::uint8_t* data, std::size_t size);
    // Empty when the bytes fed so far are a whole LZ file; otherwise what is wrong, in ExpandSzdd's words.
    std::string Error() const;
    SzddHeader Header() const { return header_; }

private:
    Bytes* out_;
    std::uint8_t headerBytes_[kSzddHeaderSize] = {};
    std::size_t headerGot_ = 0;
    std::uint64_t fed_ = 0;
    SzddHeader header_;
    std::unique_ptr<szdd::Expander> expander_;
};

}  // namespace mkmedium
