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

SddlDescriptor::SddlDescriptor(const wchar_t* sddl) {
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor_, nullptr)) {
        error_ = GetLastError() ? GetLastError() : ERROR_INVALID_SECURITY_DESCR;
        descriptor_ = nullptr;
    }
}

SddlDescriptor::~SddlDescriptor() {
    if (descriptor_) LocalFree(descriptor_);
}

bool CreateDirectoryWithSddl(const std::wstring& dir, const std::wstring& sddl, DWORD& error) {
    SddlDescriptor descriptor(sddl.c_str());
    if (!descriptor.Get()) {
        error = descriptor.Error();
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.Get(), FALSE};
    const bool made = CreateDirectoryW(dir.c_str(), &attributes) != FALSE;
    error = made ? 0 : (GetLastError() ? GetLastError() : ERROR_CANNOT_MAKE);
    return made;
}
