// The admin-only copy directory and the checked copy made into it.
#include <windows.h>

#include "platform/AdminOnlyCopy.h"

#include <ntsecapi.h>
#include <sddl.h>

#include <cstring>
#include <vector>

#include "core/Sha256.h"

const wchar_t kAdminOnlySddl[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

namespace {

constexpr DWORD kBlock = 1u << 16;
constexpr size_t kNameAttempts = 16;

std::wstring WithBackslash(std::wstring dir) {
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    return dir;
}

// The user's temporary folder, and the system's after it: a TMP that names a drive or folder that is
// not there must not keep the update from starting (the run names such a TMP itself, later).
std::vector<std::wstring> TempDirectories() {
    std::vector<std::wstring> dirs;
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    if (n > 0 && n <= MAX_PATH) dirs.push_back(WithBackslash(std::wstring(buffer, n)));
    UINT w = GetSystemWindowsDirectoryW(buffer, MAX_PATH + 1);
    if (w > 0 && w <= MAX_PATH) dirs.push_back(WithBackslash(std::wstring(buffer, w)) + L"Temp\\");
    return dirs;
}

bool IsMissingPath(DWORD error) {
    return error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_DRIVE ||
           error == ERROR_NOT_READY || error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

// A name nobody can guess ahead: a directory made in the temporary folder in advance by someone else
// only makes this attempt fail, and the next name is another.
std::wstring RandomName() {
    uint8_t bytes[8] = {};
    if (!RtlGenRandom(bytes, sizeof bytes)) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        uint64_t mix = static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 40);
        std::memcpy(bytes, &mix, sizeof bytes);
    }
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::wstring name = L"KU";
    for (uint8_t b : bytes) {
        name += kHex[b >> 4];
        name += kHex[b & 15];
    }
    return name + L".tmp";
}

}  // namespace

bool AdminOnlyDir::Create(DWORD& error, const wchar_t* sddl) {
    Remove();
    SddlDescriptor descriptor(sddl);
    if (!descriptor.Get()) {
        error = descriptor.Error();
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.Get(), FALSE};
    const std::vector<std::wstring> temps = TempDirectories();
    error = ERROR_PATH_NOT_FOUND;
    for (size_t t = 0, attempt = 0; t < temps.size() && attempt < kNameAttempts; ++attempt) {
        std::wstring path = temps[t] + RandomName();
        if (!CreateDirectoryW(path.c_str(), &attributes)) {
            error = GetLastError();
            if (error == ERROR_ALREADY_EXISTS) continue;
            if (IsMissingPath(error)) {
                ++t;
                continue;
            }
            return false;
        }
        // Held without delete sharing, the directory cannot be removed or renamed under the run, nor
        // replaced by a link to somewhere else.
        ScopedFile handle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!handle.Valid() || !GetFileInformationByHandle(handle.Get(), &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            error = handle.Valid() ? ERROR_ACCESS_DENIED : GetLastError();
            handle.Close();
            RemoveDirectoryW(path.c_str());
            return false;
        }
        path_ = path + L"\\";
        handle_ = std::move(handle);
        return true;
    }
    return false;
}

void AdminOnlyDir::Remove(const std::wstring& fileInside) {
    if (path_.empty()) return;
    if (!fileInside.empty()) DeleteFileW((path_ + fileInside).c_str());
    handle_.Close();
    RemoveDirectoryW(path_.substr(0, path_.size() - 1).c_str());
    path_.clear();
}

CheckedCopy CopyChecked(const std::wstring& source, const AdminOnlyDir& dir, const std::wstring& name,
                        const uint8_t expected[32]) {
    using Outcome = CheckedCopy::Outcome;
    CheckedCopy copy;
    ScopedFile in(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in.Valid()) {
        copy.outcome = Outcome::SourceFailed;
        copy.error = GetLastError();
        return copy;
    }
    copy.path = dir.Path() + name;
    ScopedFile out(CreateFileW(copy.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr));
    if (!out.Valid()) {
        copy.outcome = Outcome::CopyFailed;
        copy.error = GetLastError();
        copy.path.clear();
        return copy;
    }
    auto fail = [&](Outcome outcome, DWORD error) {
        out.Close();
        DeleteFileW(copy.path.c_str());
        copy.outcome = outcome;
        copy.error = error;
        return std::move(copy);
    };
    // What is checked is what was written: the source is read once, so a file changed on the medium
    // while it is read gives a copy that fails the check, never a checked copy of other bytes.
    Sha256 hash;
    char buffer[kBlock];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in.Get(), buffer, kBlock, &got, nullptr)) return fail(Outcome::SourceFailed, GetLastError());
        if (got == 0) break;
        DWORD written = 0;
        if (!WriteFile(out.Get(), buffer, got, &written, nullptr) || written != got)
            return fail(Outcome::CopyFailed, GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
        hash.Add(buffer, got);
    }
    uint8_t digest[32];
    hash.Finish(digest);
    if (std::memcmp(digest, expected, sizeof digest) != 0) return fail(Outcome::Differs, 0);
    // The loader opens the file for reading and shares nothing but reading (and deletion), so the writing
    // handle must go first; the next one lets nobody write. In between only an administrator could
    // touch the copy: the directory admits no one else.
    out.Close();
    copy.held = ScopedFile(CreateFileW(copy.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!copy.held.Valid()) {
        DWORD error = GetLastError();
        DeleteFileW(copy.path.c_str());
        copy.outcome = Outcome::CopyFailed;
        copy.error = error;
        return copy;
    }
    copy.outcome = Outcome::Matches;
    return copy;
}
