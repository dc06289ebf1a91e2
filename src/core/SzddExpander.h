#pragma once
// The single-file LZ form that the platform's version-checked install expands ("SZDD", method 'A'): a
// 14-byte header (signature, method, the letter the name lost to "_", the expanded length), then an LZSS
// stream over a 4096-byte window. Plain code without the platform: the medium builder compiles this same
// file on every platform it is built for, so that it checks what it writes with the code that decides
// whether a medium file is installed.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace szdd {

// The facts of the form that a compressor must write as this expander reads them.
constexpr std::uint8_t kSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr std::uint8_t kMethodA = 'A';
constexpr std::size_t kHeaderSize = 14;  // signature, method, missing letter, 32-bit length (low byte first)
constexpr std::size_t kWindowSize = 4096;
// The first expanded byte lands here; the rest of the window starts out as blanks, which a back
// reference may copy before anything has overwritten them.
constexpr std::size_t kWindowStart = kWindowSize - 16;
constexpr std::uint8_t kWindowFill = ' ';
constexpr std::size_t kMinMatch = 3;  // a back reference's 4 length bits count from here
constexpr std::size_t kMaxMatch = kMinMatch + 15;

struct Header {
    char missingChar = 0;              // 0: no letter
    std::uint32_t expandedLength = 0;
};

enum class HeaderForm {
    NotCompressed,  // fewer than eight bytes, or another start than the signature
    CutShort,       // the signature, but less than the whole header
    OtherMethod,    // a method this expander does not know
    Sound,
};

// The header at the start of a file, given its first bytes (all of them, or at least kHeaderSize).
HeaderForm ReadHeader(const std::uint8_t* data, std::size_t size, Header* header = nullptr);

// Expands the stream after the header, fed in pieces of any size, so that a file can be checked as it
// is read. Only counts unless it is given a place for the output: checking a file must not cost memory
// for its expansion.
class Expander {
public:
    // `expectedLength` is the header's. Output beyond it is counted, not kept: the file is damaged then,
    // and neither a length field nor a stream that runs on can make the caller hold more than it was told.
    explicit Expander(std::uint32_t expectedLength, std::vector<std::uint8_t>* out = nullptr);

    void Feed(const std::uint8_t* data, std::size_t size);

    enum class End {
        Whole,           // the stream ended between items and expanded to exactly the header's length
        CutInsideMatch,  // it ended after the first byte of a back reference
        OtherLength,     // it expanded to more or fewer bytes than the header gives
    };
    End Finish() const;
    std::uint64_t Produced() const { return produced_; }

private:
    void Emit(std::uint8_t byte);

    std::vector<std::uint8_t>* out_;
    std::uint64_t expected_;
    std::uint64_t produced_ = 0;
    std::uint8_t window_[kWindowSize];
    unsigned position_;
    unsigned flags_ = 0;
    unsigned itemsLeft_ = 0;  // items still announced by the current flag byte
    unsigned matchLow_ = 0;
    bool haveMatchLow_ = false;
};

}  // namespace szdd
