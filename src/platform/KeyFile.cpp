#include "platform/KeyFile.h"

#include <aclapi.h>

#include "platform/PathGuard.h"
#include "platform/ProtectedDirectory.h"

namespace {

DWORD ErrorOr(DWORD fallback) {
    DWORD error = GetLastError();
    return error ? error : fallback;
}

// Wine's own loader exports this; no Windows has it.
bool UnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

std::wstring KeyFileSddl() { return L"D:P(A;;FA;;;BA)(A;;FA;;;SY)"; }

DWORD WriteNewKeyFile(const std::wstring& path, const std::wstring& rootFinal, const std::string& key, ScopedFile& held) {
    held.Close();
    const std::wstring sddl = KeyFileSddl();
    SddlDescriptor descriptor(sddl.c_str());
    if (!descriptor.Get()) return descriptor.Error();
    DWORD error = 0;
    ScopedFile file = CreateNewFileWithin(path, rootFinal, error, true, descriptor.Get());
    if (!file.Valid()) return error ? error : ERROR_OPEN_FAILED;
    DWORD written = 0;
    if (!WriteFile(file.Get(), key.data(), static_cast<DWORD>(key.size()), &written, nullptr) || written != key.size() ||
        !FlushFileBuffers(file.Get())) {
        error = written != key.size() ? ERROR_DISK_FULL : ErrorOr(ERROR_WRITE_FAULT);
        DeleteThroughHandle(file.Get());
        return error;
    }
    held = std::move(file);
    return 0;
}

bool OwnedByAdministrators(HANDLE file) {
    if (UnderWine()) return true;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    bool trusted = false;
    if (owner && IsValidSid(owner))
        trusted = IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || IsWellKnownSid(owner, WinLocalSystemSid);
    LocalFree(descriptor);
    return trusted;
}

DWORD ReadKeyFile(const std::wstring& path, const std::wstring& rootFinal, size_t longest, std::string& key) {
    key.clear();
    // The name itself must be the file: a link there is no file a run made.
    if (IsReparsePointAt(path)) return ERROR_BAD_PATHNAME;
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid()) return ErrorOr(ERROR_OPEN_FAILED);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.Get(), &info)) return ErrorOr(ERROR_READ_FAULT);
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) return ERROR_BAD_PATHNAME;
    if (info.nNumberOfLinks != 1) return ERROR_BAD_PATHNAME;
    if (info.nFileSizeHigh != 0 || info.nFileSizeLow > longest) return ERROR_BAD_PATHNAME;
    const std::wstring landed = FinalPathOfHandle(file.Get());
    if (landed.empty() || !IsPathWithin(landed, rootFinal)) return ERROR_BAD_PATHNAME;
    if (!OwnedByAdministrators(file.Get())) return ERROR_INVALID_OWNER;
    std::string bytes(info.nFileSizeLow, '\0');
    DWORD got = 0;
    if (!bytes.empty() && (!ReadFile(file.Get(), &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) ||
                           got != bytes.size()))
        return ErrorOr(ERROR_READ_FAULT);
    key = std::move(bytes);
    return 0;
}
