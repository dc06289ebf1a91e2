#include "FileChecks.h"

#include "IniFile.h"
#include "Text.h"

#include <windows.h>

#include <cwctype>

namespace kud {

bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    CloseHandle(h);
    return ok;
}

namespace {
std::wstring FirstDifference(const std::string& actual, const std::string& expected) {
    size_t n = actual.size() < expected.size() ? actual.size() : expected.size();
    for (size_t i = 0; i < n; ++i)
        if (actual[i] != expected[i])
            return Printf(L"first difference at byte %zu", i);
    return Printf(L"%zu bytes instead of %zu", actual.size(), expected.size());
}
}  // namespace

bool FileContentEquals(const std::wstring& path, const std::string& expected, std::wstring* why) {
    std::string actual;
    if (!ReadFileBytes(path, actual)) {
        if (why)
            *why = path + L" cannot be read";
        return false;
    }
    if (actual == expected)
        return true;
    if (why)
        *why = path + L": " + FirstDifference(actual, expected);
    return false;
}

bool FilesEqual(const std::wstring& a, const std::wstring& b, std::wstring* why) {
    std::string expected;
    if (!ReadFileBytes(b, expected)) {
        if (why)
            *why = b + L" cannot be read";
        return false;
    }
    return FileContentEquals(a, expected, why);
}

uint64_t Fnv1a64(const std::string& bytes) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

bool TreeManifest::Scan(const std::wstring& root) {
    files_.clear();
    std::wstring base = root;
    if (!base.empty() && base.back() != L'\\')
        base += L'\\';
    if (!DirectoryExists(base))
        return false;
    bool read = true;
    const bool listed = WalkTree(base, [&](const TreeItem& item) {
        if (item.directory)
            return true;
        std::string bytes;
        if (ReadFileBytes(base + item.rel, bytes))
            files_[Lower(item.rel)] = TreeEntry{bytes.size(), Fnv1a64(bytes)};
        else
            read = false;
        return false;
    });
    return listed && read;
}

bool WalkTree(const std::wstring& root, const std::function<bool(const TreeItem&)>& visit, const std::wstring& rel) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((root + rel + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool ok = true;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..")
            continue;
        TreeItem item;
        item.directory = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        item.rel = rel + name + (item.directory ? L"\\" : L"");
        item.size = (static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
        if (visit(item) && item.directory)
            ok = WalkTree(root, visit, item.rel) && ok;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return ok;
}

uint64_t TreeManifest::Checksum() const {
    std::string all;
    for (const auto& f : files_)
        all += ToUtf8(f.first) + '\0' + std::to_string(f.second.size) + '\0' + std::to_string(f.second.hash) + '\n';
    return Fnv1a64(all);
}

std::vector<std::wstring> TreeManifest::Differences(const TreeManifest& expected) const {
    std::vector<std::wstring> out;
    for (const auto& e : expected.files_) {
        auto it = files_.find(e.first);
        if (it == files_.end())
            out.push_back(L"missing " + e.first);
        else if (it->second.size != e.second.size || it->second.hash != e.second.hash)
            out.push_back(L"changed " + e.first);
    }
    for (const auto& f : files_)
        if (!expected.files_.count(f.first))
            out.push_back(L"extra " + f.first);
    return out;
}

}  // namespace kud
