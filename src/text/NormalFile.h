#pragma once
// The language files count only as ordinary files: a directory, or a hidden or system file of the
// same name, is not a language file.
#include <windows.h>
#include <string>

inline bool IsNormalFile(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}
