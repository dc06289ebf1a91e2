#pragma once
// Listing a directory: the one walk over its entries, and the lists the checks and the drive walk need.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One entry as the file system lists it; the name lives only as long as the visit.
struct DirEntry {
    const wchar_t* name;
    uint32_t attributes;  // the file system's attribute bits
    uint64_t size;
    bool IsDirectory() const;
    // What the update counts as a file: directories, hidden and system files are none of its business.
    bool IsNormalFile() const;
};

// How the entries are fetched: with their short names, as the plain listing gives them; without; or
// without and in large blocks, for walks over whole drives.
enum class DirFetch { Standard, Basic, BasicLarge };

// Calls visit with each entry of dir (with its trailing backslash) that matches the wildcard pattern,
// in the order the file system lists them, until visit returns false. Returns 0 when the listing could
// be opened, else the system's error code (ERROR_FILE_NOT_FOUND when nothing matches).
uint32_t ForEachEntry(const std::wstring& dir, const std::wstring& pattern,
                      const std::function<bool(const DirEntry& entry)>& visit, DirFetch fetch = DirFetch::Standard);

// The normal files matching the pattern in dir (with its trailing backslash). Empty when the directory
// cannot be read.
std::vector<std::wstring> NormalFileNames(const std::wstring& dir, const std::wstring& pattern);
// The subdirectories of dir (with its trailing backslash) in the order the file system lists them;
// names that start with a dot left out. Fetched in large blocks, for walks over whole drives.
std::vector<std::wstring> SubdirectoryNames(const std::wstring& dir);
// Calls visit with the name of each entry that matches the pattern in dir, until it returns false.
void ForEachMatch(const std::wstring& dir, const std::wstring& pattern,
                  const std::function<bool(const std::wstring& name)>& visit);
