// Bytes for the builder's tests: text as it stands, and text as the program's files hold it.
#pragma once

#include <string>

#include "SzddCodec.h"

namespace mkmedium {

inline Bytes FromText(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

inline Bytes Utf16LeWithBom(const std::u16string& text)
{
    Bytes bytes = {0xFF, 0xFE};
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

}  // namespace mkmedium
