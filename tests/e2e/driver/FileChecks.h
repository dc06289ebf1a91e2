#pragma once
// File-system facts for the scenarios that look at what a run left behind: existence, exact contents,
// and a manifest of a whole tree whose differences name the files that differ.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kud {

bool FileExists(const std::wstring& path);       // a file, not a directory
bool DirectoryExists(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool FileContentEquals(const std::wstring& path, const std::string& expected, std::wstring* why = nullptr);
bool FilesEqual(const std::wstring& a, const std::wstring& b, std::wstring* why = nullptr);

uint64_t Fnv1a64(const std::string& bytes);

// One entry below the root of a walk: its path below the root (a directory's with a backslash at the
// end) and, for a file, its size.
struct TreeItem {
    std::wstring rel;
    bool directory = false;
    uint64_t size = 0;
};
// Visits every entry below root + rel, entering a directory when visit returns true for it. False
// when a directory could not be listed (an empty one is no failure).
bool WalkTree(const std::wstring& root, const std::function<bool(const TreeItem&)>& visit,
              const std::wstring& rel = L"");

struct TreeEntry {
    uint64_t size = 0;
    uint64_t hash = 0;
};

// Relative path (lower case, backslashes) to size and hash of every file below root.
class TreeManifest {
public:
    bool Scan(const std::wstring& root);
    uint64_t Checksum() const;  // over the sorted paths, sizes and hashes
    size_t Count() const { return files_.size(); }
    // One line per difference: "missing X", "extra X", "changed X"; empty when the trees are equal.
    std::vector<std::wstring> Differences(const TreeManifest& expected) const;

private:
    std::map<std::wstring, TreeEntry> files_;
};

}  // namespace kud
