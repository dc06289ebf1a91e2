#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Scoped.h"

#include <cwchar>


namespace {

DWORD ErrorOr(DWORD fallback) {
    DWORD error = GetLastError();
    return error ? error : fallback;
}

std::wstring DirectoryOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// A name beside the target that nothing uses; "" when none is found.
std::wstring FreeNameBeside(const std::wstring& target) { return FreeFileNameIn(DirectoryOf(target), L"kuu"); }

void DeleteEvenReadOnly(const std::wstring& path) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

}  // namespace

DWORD AppendFlushed(const std::wstring& path, const std::string& bytes) {
    ScopedFile file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return ErrorOr(ERROR_OPEN_FAILED);
    DWORD written = 0;
    if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        return ErrorOr(ERROR_WRITE_FAULT);
    if (written != bytes.size()) return ERROR_DISK_FULL;
    // Written ahead means on the disk ahead: a cache that a power cut empties records nothing.
    if (!FlushFileBuffers(file.Get())) return ErrorOr(ERROR_WRITE_FAULT);
    return 0;
}

DWORD ReplaceWithCopyOf(const std::wstring& from, const std::wstring& to) {
    const std::wstring temp = FreeNameBeside(to);
    if (temp.empty()) return ERROR_FILE_EXISTS;
    if (!CopyFileW(from.c_str(), temp.c_str(), TRUE)) {
        DWORD error = ErrorOr(ERROR_WRITE_FAULT);
        // A copy that failed half-way (full disk) may have left its name behind.
        DeleteEvenReadOnly(temp);
        return error;
    }
    if (FileLengthOf(temp) != FileLengthOf(from)) {
        DeleteEvenReadOnly(temp);
        return ERROR_DISK_FULL;
    }
    const DWORD attributes = GetFileAttributesW(to.c_str());
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly) SetFileAttributesW(to.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if (!MoveFileExW(temp.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DWORD error = ErrorOr(ERROR_ACCESS_DENIED);
        if (readOnly) SetFileAttributesW(to.c_str(), attributes);
        DeleteEvenReadOnly(temp);
        return error;
    }
    return 0;
}

bool DeleteFileAsIs(const std::wstring& path) { return DeleteFileW(path.c_str()) != FALSE; }

DWORD DeleteFileEvenReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_DIRECTORY;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if (DeleteFileW(path.c_str())) return 0;
    DWORD error = ErrorOr(ERROR_ACCESS_DENIED);
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes);
    return error;
}

bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool RemoveEmptyDirectory(const std::wstring& dir) { return RemoveDirectoryW(dir.c_str()) != FALSE; }

DWORD FileAttributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

bool SetFileAttributesOf(const std::wstring& path, DWORD attributes) {
    return SetFileAttributesW(path.c_str(), attributes) != FALSE;
}

bool ReadFileStamp(const std::wstring& path, FileStamp& stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    stamp.attributes = data.dwFileAttributes;
    stamp.length = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.lastWrite = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
    return true;
}

DWORD CopyFileTo(const std::wstring& from, const std::wstring& to, bool overwrite) {
    if (CopyFileW(from.c_str(), to.c_str(), overwrite ? FALSE : TRUE)) return 0;
    return ErrorOr(ERROR_WRITE_FAULT);
}

bool MoveFileTo(const std::wstring& from, const std::wstring& to, bool replace) {
    return MoveFileExW(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0) != FALSE;
}

bool CreateOneDirectory(const std::wstring& dir) { return CreateDirectoryW(dir.c_str(), nullptr) != FALSE; }

bool CreateNewEmptyFile(const std::wstring& path) {
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.Valid();
}

std::wstring TemporaryFileNameIn(const std::wstring& dir, const wchar_t* prefix) {
    static unsigned counter = 0;
    std::wstring base = dir;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base.push_back(L'\\');
    unsigned value = (GetTickCount() + GetCurrentProcessId() * 7919u + ++counter) & 0xFFFFu;
    wchar_t name[16];
    swprintf(name, 16, L"%ls%04x.tmp", prefix, value);
    return base + name;
}

std::wstring FreeFileNameIn(const std::wstring& dir, const wchar_t* prefix) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::wstring name = TemporaryFileNameIn(dir, prefix);
        if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) return name;
    }
    return {};
}

ScopedFile OpenDiskFileForReading(const std::wstring& path, DWORD share, DWORD flags) {
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr));
    if (file.Valid() && GetFileType(file.Get()) != FILE_TYPE_DISK) {
        file.Close();
        SetLastError(ERROR_BAD_FILE_TYPE);
    }
    return file;
}

SequentialFile::SequentialFile(const std::wstring& path)
    : file_(OpenDiskFileForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_SEQUENTIAL_SCAN)) {}

SequentialFile::~SequentialFile() = default;

bool SequentialFile::Read(void* buffer, DWORD size, DWORD& got) {
    return ReadFile(file_.Get(), buffer, size, &got, nullptr) != FALSE;
}

std::string ToUtf8Bytes(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8Bytes(const std::string& bytes, bool* valid) {
    if (valid) *valid = true;
    if (bytes.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) {
        if (valid) *valid = false;
        return {};
    }
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}
