#include "platform/PathGuard.h"
#include "platform/StepTimes.h"

#include <winternl.h>

#include <cwctype>
#include <vector>

#include "core/Sha256.h"

namespace {

DWORD ErrorOr(DWORD fallback) {
    DWORD error = GetLastError();
    return error ? error : fallback;
}

// "\\?\C:\dir" and "\\?\UNC\server\share\dir" in the form the rest of the program writes paths in.
std::wstring PlainForm(std::wstring path) {
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) path = L"\\\\" + path.substr(8);
    else if (path.compare(0, 4, L"\\\\?\\") == 0) path.erase(0, 4);
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

wchar_t Folded(wchar_t ch) { return static_cast<wchar_t>(towlower(ch)); }

}  // namespace

void CloseFileHandle(HANDLE h) { CloseHandle(h); }

std::wstring FinalPathOfHandle(HANDLE handle) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD n = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return {};
        if (n < buffer.size()) return PlainForm(std::wstring(buffer.data(), n));
        buffer.resize(static_cast<size_t>(n) + 1);
    }
    return {};
}

std::wstring FinalPathOf(const std::wstring& path) {
    ScopedFile handle(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.Valid()) return {};
    return FinalPathOfHandle(handle.Get());
}

bool IsPathWithin(const std::wstring& path, const std::wstring& root) {
    std::wstring r = root;
    while (!r.empty() && r.back() == L'\\') r.pop_back();
    if (r.empty() || path.size() < r.size()) return false;
    for (size_t i = 0; i < r.size(); ++i)
        if (Folded(path[i]) != Folded(r[i])) return false;
    return path.size() == r.size() || path[r.size()] == L'\\';
}

bool IsReparsePointAt(const std::wstring& path) {
    std::wstring p = path;
    while (p.size() > 3 && p.back() == L'\\') p.pop_back();
    // The name's own attributes (what a listing shows), and those of the object opened without following
    // it: either may be the one that tells, depending on the kind of link and the platform.
    const DWORD attributes = GetFileAttributesW(p.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    ScopedFile handle(CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
    if (!handle.Valid()) return false;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle.Get(), FileBasicInfo, &basic, sizeof basic)) return false;
    return (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

DWORD NameTakenAt(const std::wstring& path) {
    std::wstring p = path;
    while (p.size() > 3 && p.back() == L'\\') p.pop_back();
    ScopedFile handle(CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
    if (handle.Valid()) return ERROR_FILE_EXISTS;
    const DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND) return ERROR_PATH_NOT_FOUND;
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : ERROR_FILE_EXISTS;
}

OpenedObject OpenObject(const std::wstring& path, OpenFor purpose) {
    OpenedObject o;
    DWORD access = 0, share = 0, flags = 0;
    switch (purpose) {
    case OpenFor::Reading:
        access = GENERIC_READ;
        share = FILE_SHARE_READ;
        flags = FILE_FLAG_SEQUENTIAL_SCAN;
        break;
    case OpenFor::Inspecting:
        access = FILE_READ_ATTRIBUTES;
        share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        flags = FILE_FLAG_BACKUP_SEMANTICS;
        break;
    case OpenFor::Deleting:
        access = DELETE | FILE_READ_ATTRIBUTES;
        share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        break;
    case OpenFor::ReadingToDelete:
        // Attribute access too: DeleteThroughHandle clears a read-only attribute first.
        access = GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES;
        share = FILE_SHARE_READ;
        flags = FILE_FLAG_SEQUENTIAL_SCAN;
        break;
    case OpenFor::Directory:
        access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;
        // Others may read and write in it, but it keeps its name and place while it is held.
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        flags = FILE_FLAG_BACKUP_SEMANTICS;
        break;
    }
    std::wstring p = path;
    while (p.size() > 3 && p.back() == L'\\') p.pop_back();
    {
        KU_STEP("open call of an object");
        o.handle = ScopedFile(CreateFileW(p.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr));
    }
    if (!o.handle.Valid()) {
        o.error = ErrorOr(ERROR_OPEN_FAILED);
        return o;
    }
    // What the judgement needs and no more: the whole record of GetFileInformationByHandle asks for the
    // volume's serial number too, four more round trips to Wine's server for every file.
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (!GetFileInformationByHandleEx(o.handle.Get(), FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(o.handle.Get(), FileStandardInfo, &standard, sizeof standard)) {
        o.error = ErrorOr(ERROR_READ_FAULT);
        o.handle.Close();
        return o;
    }
    KU_STEP("final path of an opened file");
    o.finalPath = FinalPathOfHandle(o.handle.Get());
    if (o.finalPath.empty()) {
        o.error = ErrorOr(ERROR_BAD_PATHNAME);
        o.handle.Close();
        return o;
    }
    o.attributes = basic.FileAttributes;
    o.links = standard.NumberOfLinks;
    o.size = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
    o.lastWrite.dwLowDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart & 0xFFFFFFFFu);
    o.lastWrite.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(basic.LastWriteTime.QuadPart) >> 32);
    return o;
}

PlaceVerdict JudgeOpened(const OpenedObject& object, const std::wstring& rootFinal) {
    if (!object.Valid()) return object.Missing() ? PlaceVerdict::Missing : PlaceVerdict::Unknown;
    if (!IsPathWithin(object.finalPath, rootFinal)) return PlaceVerdict::LeadsOut;
    // A second name of a file lets whatever is done to this one reach the other, wherever it is.
    if (!(object.attributes & FILE_ATTRIBUTE_DIRECTORY) && object.links > 1) return PlaceVerdict::LeadsOut;
    return PlaceVerdict::Inside;
}

ScopedFile CreateNewFileWithin(const std::wstring& path, const std::wstring& rootFinal, DWORD& error,
                               bool othersMayRead, PSECURITY_DESCRIPTOR descriptor) {
    error = 0;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // CREATE_NEW never opens what is there, and a link under the name counts as something there.
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, othersMayRead ? FILE_SHARE_READ : 0,
                                descriptor ? &attributes : nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        error = ErrorOr(ERROR_WRITE_FAULT);
        return file;
    }
    const std::wstring landed = FinalPathOfHandle(file.Get());
    if (landed.empty() || !IsPathWithin(landed, rootFinal)) {
        DeleteThroughHandle(file.Get());
        file.Close();
        error = ERROR_BAD_PATHNAME;
    }
    return file;
}

namespace {

using NtCreateFileCall = NTSTATUS(NTAPI*)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, IO_STATUS_BLOCK*, LARGE_INTEGER*,
                                          ULONG, ULONG, ULONG, ULONG, void*, ULONG);
using StatusToErrorCall = ULONG(NTAPI*)(NTSTATUS);

// The native create is the only one that makes a file relative to a directory handle.
struct NativeCalls {
    NtCreateFileCall create = nullptr;
    StatusToErrorCall toError = nullptr;
    NativeCalls() {
        if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
            create = reinterpret_cast<NtCreateFileCall>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")));
            toError = reinterpret_cast<StatusToErrorCall>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
        }
    }
};
const NativeCalls& Native() {
    static const NativeCalls calls;
    return calls;
}

bool IsOneName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:") == std::wstring::npos &&
           name.find(L'\0') == std::wstring::npos && name.size() < 32767;
}

bool SetDeletePending(HANDLE file, bool pending) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = pending ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

}  // namespace

ScopedFile CreatePendingFileIn(HANDLE dir, const std::wstring& name, DWORD& error) {
    error = 0;
    const NativeCalls& native = Native();
    if (!native.create || !native.toError) {
        error = ERROR_NOT_SUPPORTED;
        return ScopedFile();
    }
    if (!IsOneName(name)) {
        error = ERROR_INVALID_NAME;
        return ScopedFile();
    }
    std::wstring buffer = name;
    UNICODE_STRING objectName;
    objectName.Buffer = buffer.data();
    objectName.Length = static_cast<USHORT>(buffer.size() * sizeof(wchar_t));
    objectName.MaximumLength = objectName.Length;
    OBJECT_ATTRIBUTES attributes{};
    attributes.Length = sizeof attributes;
    attributes.RootDirectory = dir;
    attributes.ObjectName = &objectName;
    // As the platform's own names are compared: a name in another letter case is the same name.
    attributes.Attributes = OBJ_CASE_INSENSITIVE;
    IO_STATUS_BLOCK status{};
    HANDLE made = INVALID_HANDLE_VALUE;
    // FILE_CREATE never opens what is there; a link under the name is looked at, not followed.
    const NTSTATUS result = native.create(&made, GENERIC_READ | GENERIC_WRITE | DELETE | SYNCHRONIZE, &attributes, &status,
                                          nullptr, FILE_ATTRIBUTE_NORMAL, 0, FILE_CREATE,
                                          FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT,
                                          nullptr, 0);
    if (result < 0) {
        error = native.toError(result);
        if (error == ERROR_ALREADY_EXISTS || error == 0) error = ERROR_FILE_EXISTS;
        return ScopedFile();
    }
    ScopedFile file(made);
    if (!SetDeletePending(file.Get(), true)) {
        // A platform that cannot mark a file cannot delete one through its handle either: the empty file
        // stays, and the caller, told the copy failed, never takes it for a saved one.
        error = ErrorOr(ERROR_WRITE_FAULT);
        file.Close();
        return ScopedFile();
    }
    return file;
}

DWORD KeepNewFile(HANDLE file) { return SetDeletePending(file, false) ? 0 : ErrorOr(ERROR_WRITE_FAULT); }

bool RenameThroughHandle(HANDLE file, const std::wstring& target, bool replace) {
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    target.copy(info->FileName, target.size());
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

DWORD RenameNewWithin(HANDLE file, const std::wstring& target, const std::wstring& rootFinal) {
    if (!RenameThroughHandle(file, target, false)) {
        const DWORD error = ErrorOr(ERROR_WRITE_FAULT);
        return error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : error;
    }
    const std::wstring landed = FinalPathOfHandle(file);
    if (landed.empty() || !IsPathWithin(landed, rootFinal)) {
        DeleteThroughHandle(file);
        return ERROR_BAD_PATHNAME;
    }
    return 0;
}

DWORD CopyHandleContents(HANDLE from, HANDLE to, uint64_t& length, std::string& sha256) {
    length = 0;
    sha256.clear();
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(from, zero, nullptr, FILE_BEGIN)) return ErrorOr(ERROR_READ_FAULT);
    Sha256 hash;
    char buffer[1u << 16];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, buffer, sizeof buffer, &got, nullptr)) return ErrorOr(ERROR_READ_FAULT);
        if (got == 0) break;
        DWORD written = 0;
        if (!WriteFile(to, buffer, got, &written, nullptr)) return ErrorOr(ERROR_WRITE_FAULT);
        // A disk that fills up takes fewer bytes than it was given.
        if (written != got) return ERROR_DISK_FULL;
        hash.Add(buffer, got);
        length += got;
    }
    FILE_BASIC_INFO source{};
    if (!GetFileInformationByHandleEx(from, FileBasicInfo, &source, sizeof source)) return ErrorOr(ERROR_READ_FAULT);
    FILE_BASIC_INFO copy{};
    if (!GetFileInformationByHandleEx(to, FileBasicInfo, &copy, sizeof copy)) return ErrorOr(ERROR_WRITE_FAULT);
    // The time of last write is what tells later whether the installed file is still the one saved.
    copy.LastWriteTime = source.LastWriteTime;
    copy.FileAttributes = source.FileAttributes &
                          (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (copy.FileAttributes == 0) copy.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(to, FileBasicInfo, &copy, sizeof copy)) return ErrorOr(ERROR_WRITE_FAULT);
    uint8_t digest[32];
    hash.Finish(digest);
    sha256 = Sha256Hex(digest);
    return 0;
}

bool DeleteThroughHandle(HANDLE file) {
    // A copy of a read-only file is read-only itself once its attributes are copied; a handle that may
    // not change attributes keeps them and the delete then fails as it would by name.
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
    }
    return SetDeletePending(file, true);
}
