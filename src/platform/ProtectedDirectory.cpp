#include "platform/ProtectedDirectory.h"

#include <sddl.h>

#include <vector>

#include "platform/Scoped.h"

namespace {

// The user the process runs for, as an SDDL SID string ("S-1-5-21-...").
std::wstring ProcessUserSid() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
    ScopedFile token(raw);
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return {};
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
    std::wstring sid = text;
    LocalFree(text);
    return sid;
}

}  // namespace

std::wstring BackupDirectorySddl() {
    const std::wstring user = ProcessUserSid();
    if (user.empty()) return {};
    // 0x1200a9: read, read attributes and extended attributes, list and traverse, synchronize.
    return L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;" + user + L")";
}

bool CreateDirectoryWithSddl(const std::wstring& dir, const std::wstring& sddl, DWORD& error) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        error = GetLastError() ? GetLastError() : ERROR_INVALID_SECURITY_DESCR;
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const bool made = CreateDirectoryW(dir.c_str(), &attributes) != FALSE;
    error = made ? 0 : (GetLastError() ? GetLastError() : ERROR_CANNOT_MAKE);
    LocalFree(descriptor);
    return made;
}
