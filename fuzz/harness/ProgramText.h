// How the program holds a file's text before its profile-text rules read it (platform/ProfileFile.cpp):
// after a byte order mark, UTF-8, UTF-16LE or UTF-16BE; any other file is read in the ANSI code page
// (here one character per byte, which is what the rules see of any single-byte code page).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "TextEncoding.h"

inline std::wstring ProgramText(const std::uint8_t* data, std::size_t size) {
    std::wstring text;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        // The platform puts a replacement character for bytes that are not UTF-8; the names and values
        // the harnesses look for are ASCII, so one character per such byte stands in for it.
        if (const auto wide = mkmedium::Utf8ToWide(std::string(data + 3, data + size))) return *wide;
        for (std::size_t i = 3; i < size; ++i) text.push_back(data[i] < 0x80 ? data[i] : 0xFFFD);
    } else if (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
        const bool big = data[0] == 0xFE;
        for (std::size_t i = 2; i + 1 < size; i += 2)
            text.push_back(static_cast<wchar_t>(big ? (data[i] << 8 | data[i + 1]) : (data[i] | data[i + 1] << 8)));
    } else {
        for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));
    }
    return text;
}
