#pragma once
// File-system facts for the scenarios that look at what a run left behind: existence, exact contents,
// and a manifest of a whole tree whose differences name the files that differ.
#include <cstdint>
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
    bool ScanDir(const std::wstring& root, const std::wstring& rel);
    std::map<std::wstring, TreeEntry> files_;
};

}  // namespace kud
