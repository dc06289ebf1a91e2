// Which family and version of the platform the run is on.
#include "platform/OsFamily.h"

#include <string>

#include "platform/CaseRules.h"
#include "platform/Paths.h"
#include "platform/SupportLib.h"

bool IsWinNTFamily() { return (supportlib::GetWinPlatform() & 1) != 0; }
bool IsWin95Family() { return (supportlib::GetWinPlatform() & 2) != 0; }
bool HasExplorerShell() { return IsWin95Family() || supportlib::fNTWithShell() != 0; }

bool IsNT4BeforeSP2Version(const OSVERSIONINFOW& info) {
    if (info.dwMajorVersion != 4 || info.dwMinorVersion != 0) return false;
    std::wstring servicePack = StripAtNul(std::wstring(info.szCSDVersion, sizeof info.szCSDVersion / sizeof(wchar_t)));
    return servicePack.empty() || EqualsNoCase(servicePack, L"SERVICE PACK 1");
}

bool IsNT4BeforeSP2() {
    if (!IsWinNTFamily()) return false;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    BOOL ok = GetVersionExW(&info);
#pragma GCC diagnostic pop
    if (!ok) return false;
    return IsNT4BeforeSP2Version(info);
}
