#pragma once
// Names in a directory: its ordinary files, for the checks that need to know what a run will write, and
// what the walk over the drives needs.
#include <functional>
#include <string>
#include <vector>

// The names matching the wildcard pattern in dir (with its trailing backslash); directories, hidden and
// system files left out. Empty when the directory cannot be read.
std::vector<std::wstring> NormalFileNames(const std::wstring& dir, const std::wstring& pattern);
// The subdirectories of dir (with its trailing backslash) in the order the file system lists them;
// names that start with a dot left out. Fetched in large blocks, for walks over whole drives.
std::vector<std::wstring> SubdirectoryNames(const std::wstring& dir);
// Calls visit with the name of each entry that matches the pattern in dir, until it returns false.
void ForEachMatch(const std::wstring& dir, const std::wstring& pattern,
                  const std::function<bool(const std::wstring& name)>& visit);
