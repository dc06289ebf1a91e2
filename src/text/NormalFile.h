#pragma once
// The language files count only as ordinary files: a directory, or a hidden or system file of the
// same name, is not a language file.
#include <string>

#include "platform/Paths.h"

inline bool IsNormalFile(const std::wstring& path) { return IsNormalFilePresent(path); }
