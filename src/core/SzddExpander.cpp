#include "core/SzddExpander.h"

#include <cstring>

namespace szdd {
namespace {

constexpr unsigned kWindowMask = kWindowSize - 1;

}  // namespace

HeaderForm ReadHeader(const std::uint8_t* data, std::size_t size, Header* header) {
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return HeaderForm::NotCompressed;
    if (size < kHeaderSize) return HeaderForm::CutShort;
    if (data[8] != kMethodA) return HeaderForm::OtherMethod;
    if (header) {
        header->missingChar = static_cast<char>(data[9]);
        header->expandedLength = std::uint32_t(data[10]) | std::uint32_t(data[11]) << 8 |
                                 std::uint32_t(data[12]) << 16 | std::uint32_t(data[13]) << 24;
    }
    return HeaderForm::Sound;
}

Expander::Expander(std::uint32_t expectedLength, std::vector<std::uint8_t>* out)
    : out_(out), expected_(expectedLength), position_(static_cast<unsigned>(kWindowStart)) {
    std::memset(window_, kWindowFill, sizeof window_);
}

void Expander::Emit(std::uint8_t byte) {
    window_[position_] = byte;
    position_ = (position_ + 1) & kWindowMask;
    if (out_ && produced_ < expected_) out_->push_back(byte);
    ++produced_;
}

void Expander::Feed(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* const end = data + size;
    for (const std::uint8_t* p = data; p < end;) {
        if (haveMatchLow_) {
            // A back reference: 12 bits of window position, 4 bits of length. Copied one byte at a
            // time, so a source that runs into the bytes being written repeats them.
            haveMatchLow_ = false;
            const unsigned high = *p++;
            const unsigned source = matchLow_ | (high & 0xF0u) << 4;
            const unsigned length = (high & 0x0Fu) + static_cast<unsigned>(kMinMatch);
            for (unsigned k = 0; k < length; ++k) Emit(window_[(source + k) & kWindowMask]);
        } else if (itemsLeft_ == 0) {
            // Eight items follow; a set bit, lowest first, marks a literal.
            flags_ = *p++;
            itemsLeft_ = 8;
            continue;
        } else if (flags_ & 1u) {
            Emit(*p++);
        } else {
            matchLow_ = *p++;
            haveMatchLow_ = true;
            continue;
        }
        flags_ >>= 1;
        --itemsLeft_;
    }
}

Expander::End Expander::Finish() const {
    if (haveMatchLow_) return End::CutInsideMatch;
    return produced_ == expected_ ? End::Whole : End::OtherLength;
}

}  // namespace szdd
