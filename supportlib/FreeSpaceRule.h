#pragma once
// The free-space figure of the support library travels in a signed 32-bit field, so anything that
// does not fit is reported as the largest positive value: a big drive must never look full or negative.
#include <cstdint>

namespace kusupp {
constexpr int32_t kLargestFreeFigure = 0x7FFFFFFF;

inline int32_t SaturateFreeBytes(uint64_t bytes) {
    return bytes > static_cast<uint64_t>(kLargestFreeFigure) ? kLargestFreeFigure : static_cast<int32_t>(bytes);
}
}  // namespace kusupp
