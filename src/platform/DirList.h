#pragma once
// Names of the ordinary files of a directory, for the checks that need to know what a run will write.
#include <string>
#include <vector>

// The names matching the wildcard pattern in dir (with its trailing backslash); directories, hidden and
// system files left out. Empty when the directory cannot be read.
std::vector<std::wstring> NormalFileNames(const std::wstring& dir, const std::wstring& pattern);
