// Path and file rules shared by the whole update run.
#include "platform/Paths.h"

#include "platform/DirList.h"
#include "platform/RunError.h"
#include "platform/Scoped.h"
#include "platform/SupportLib.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' '; }

std::wstring TrimBlanks(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::wstring WithoutTrailingSeparator(std::wstring path) {
    if (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

std::wstring CurrentDirectory() {
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring dir(needed, L'\0');
    DWORD got = GetCurrentDirectoryW(needed, dir.data());
    dir.resize(got < needed ? got : 0);
    return dir;
}


void EnsureTrailingSeparator(std::wstring& path) {
    std::wstring trimmed = TrimBlanks(path);
    if (!trimmed.empty() && IsSlash(trimmed.back())) return;
    size_t end = path.size();
    while (end > 0 && IsBlank(path[end - 1])) --end;
    path.resize(end);
    path.push_back(L'\\');
}

bool MakeCurrentDirectory(const std::wstring& dir) { return SetCurrentDirectoryW(dir.c_str()) != FALSE; }

bool FullPathOf(const std::wstring& path, std::wstring& full) {
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH, buffer.data(), nullptr);
    if (n == 0 || n >= MAX_PATH) return false;
    full = StripAtNul(buffer);
    return true;
}

bool IsNormalFilePresent(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

bool IsFileFoundByAttributes(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    SetLastError(ERROR_SUCCESS);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFilePresent(const std::wstring& path) {
    std::wstring name = UnquoteText(path);
    if (!name.empty() && name.back() == L'\\') name.pop_back();
    bool present = false;
    if (!name.empty()) {
        ScopedFile file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        present = file.Valid();
    }
    SetLastError(ERROR_SUCCESS);
    return present;
}

bool IsDirectoryPresent(const std::wstring& dir) {
    std::wstring listed = dir;
    EnsureTrailingSeparator(listed);
    bool present = ForEachEntry(listed, L"*.*", [](const DirEntry&) { return false; }) == ERROR_SUCCESS;
    SetLastError(ERROR_SUCCESS);
    return present;
}

std::wstring UnquoteText(const std::wstring& text) {
    std::wstring t = TrimBlanks(text);
    if (t.size() >= 2 && t.front() == L'"' && t.back() == L'"') return t.substr(1, t.size() - 2);
    return t;
}

std::wstring StripAtNul(const std::wstring& text) {
    size_t nul = text.find(L'\0');
    return nul == std::wstring::npos ? text : text.substr(0, nul);
}

bool IsPathLengthValid(const std::wstring& path) { return path.size() < MAX_PATH; }

std::wstring GetFileExtension(const std::wstring& path) {
    for (size_t i = path.size(); i > 0; --i) {
        wchar_t c = path[i - 1];
        if (c == L'.') return path.substr(i);
        if (IsSlash(c)) break;
    }
    return {};
}

bool IsUncPath(const std::wstring& path) { return path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1]); }

bool GetUncShareRoot(const std::wstring& path, std::wstring& root) {
    if (!IsUncPath(path)) return false;
    size_t afterServer = path.find(L'\\', 2);
    if (afterServer == std::wstring::npos) return false;
    size_t afterShare = path.find(L'\\', afterServer + 1);
    root = afterShare == std::wstring::npos ? path : path.substr(0, afterShare);
    return true;
}

std::wstring ToLongPath(const std::wstring& path) {
    std::wstring longPath;
    if (!supportlib::GetLongPathName(path, longPath)) ThrowFileNotFound();
    return StripAtNul(longPath);
}

std::wstring ToShortPath(const std::wstring& path) {
    constexpr DWORD kBufferChars = 300;
    std::wstring buffer(kBufferChars, L'\0');
    DWORD n = GetShortPathNameW(path.c_str(), buffer.data(), kBufferChars);
    if (n == 0 || n >= kBufferChars) ThrowFileNotFound();
    return StripAtNul(buffer);
}

std::wstring LongFormOf(const std::wstring& path) {
    std::wstring buffer(300, L'\0');
    DWORD n = GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0 || n >= buffer.size()) return path;
    buffer.resize(n);
    return buffer;
}

int64_t FileLengthOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

void DeleteFileIfEmpty(const std::wstring& path) {
    if (!path.empty() && FileLengthOf(path) == 0) DeleteFileW(path.c_str());
}

bool CreateDirectoryPath(const std::wstring& dir) {
    std::wstring path = dir;
    if (path.empty() || path.back() != L'\\') path.push_back(L'\\');
    // A directory that is there as a whole has nothing missing on its way: the walk would create nothing.
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_SUCCESS);
        return true;
    }
    std::wstring remembered = CurrentDirectory();
    // The first backslash follows the drive (or opens a network path); there is nothing to create before it.
    size_t first = path.find(L'\\');
    for (size_t pos = path.find(L'\\', first + 1); pos != std::wstring::npos; pos = path.find(L'\\', pos + 1)) {
        std::wstring part = path.substr(0, pos);
        if (!SetCurrentDirectoryW(part.c_str())) CreateDirectoryW(part.c_str(), nullptr);
        SetLastError(ERROR_SUCCESS);
    }
    if (!remembered.empty()) SetCurrentDirectoryW(remembered.c_str());
    SetLastError(ERROR_SUCCESS);
    return true;
}

std::wstring ExeDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}
