#include "platform/HeldFileOps.h"

#include <vector>

#include "platform/FileOps.h"
#include "platform/PathGuard.h"
#include "platform/Scoped.h"
#include "core/Sha256.h"

namespace {

DWORD ErrorOr(DWORD fallback) {
    DWORD error = GetLastError();
    return error ? error : fallback;
}

// The target's name opened as it is (a link itself, never what it leads to), to take its read-only
// attribute off; null when there is nothing under the name. A link or a second name is refused.
DWORD OpenTargetAsItIs(const std::wstring& target, ScopedFile& file, bool& missing) {
    missing = false;
    file = ScopedFile(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) {
        const DWORD error = ErrorOr(ERROR_OPEN_FAILED);
        missing = error == ERROR_FILE_NOT_FOUND;
        return missing ? 0 : error;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.Get(), &info)) return ErrorOr(ERROR_READ_FAULT);
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) return ERROR_BAD_PATHNAME;
    if (info.nNumberOfLinks > 1) return ERROR_BAD_PATHNAME;
    return 0;
}

bool SetAttributesThrough(HANDLE file, DWORD attributes) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) return false;
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

}  // namespace

DWORD HashThroughHandle(HANDLE file, uint64_t& length, std::string& sha256) {
    length = 0;
    sha256.clear();
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(file, zero, nullptr, FILE_BEGIN)) return ErrorOr(ERROR_READ_FAULT);
    Sha256 hash;
    std::vector<char> buffer(1u << 16);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return ErrorOr(ERROR_READ_FAULT);
        if (got == 0) break;
        hash.Add(buffer.data(), got);
        length += got;
    }
    uint8_t digest[32];
    hash.Finish(digest);
    sha256 = Sha256Hex(digest);
    return 0;
}

DWORD ReplaceFromHandle(HANDLE from, const std::wstring& target, const std::wstring& rootFinal,
                        const std::function<bool(uint64_t length, const std::string& sha256)>& accept) {
    const std::wstring dir = target.substr(0, target.find_last_of(L'\\') + 1);
    const std::wstring temp = FreeFileNameIn(dir, L"kuu");
    if (temp.empty()) return ERROR_FILE_EXISTS;
    DWORD error = 0;
    ScopedFile copy = CreateNewFileWithin(temp, rootFinal, error);
    if (!copy.Valid()) return error;
    uint64_t length = 0;
    std::string sha256;
    error = CopyHandleContents(from, copy.Get(), length, sha256);
    if (!error && !accept(length, sha256)) error = ERROR_INVALID_DATA;
    ScopedFile old;
    bool missing = false;
    if (!error) error = OpenTargetAsItIs(target, old, missing);
    DWORD oldAttributes = 0;
    if (!error && !missing) {
        FILE_BASIC_INFO basic{};
        if (GetFileInformationByHandleEx(old.Get(), FileBasicInfo, &basic, sizeof basic))
            oldAttributes = basic.FileAttributes;
        // A read-only file keeps its name against a rename over it.
        if (oldAttributes & FILE_ATTRIBUTE_READONLY)
            SetAttributesThrough(old.Get(), oldAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    }
    // The old file is let go so that the rename may replace it; its name stays where it was judged.
    const bool restoreReadOnly = !error && (oldAttributes & FILE_ATTRIBUTE_READONLY);
    old.Close();
    if (!error && !RenameThroughHandle(copy.Get(), target, true)) {
        error = ErrorOr(ERROR_ACCESS_DENIED);
        // Put back on the name as it is, never on what a link there would lead to.
        if (restoreReadOnly && OpenTargetAsItIs(target, old, missing) == 0 && !missing)
            SetAttributesThrough(old.Get(), oldAttributes);
    }
    if (error) {
        DeleteThroughHandle(copy.Get());
        return error;
    }
    return 0;
}
