// KUSUPP.DLL: action bookkeeping, free space, platform flags and long path names for the update.
// The interface is 8-bit text in the ANSI code page and 32-bit results; 0 means success for the
// action calls. Actions are kept in memory only: the update never asks for a log file.
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "FreeSpaceRule.h"

// The exported name is the library's own, not the platform's macro of the same name.
#undef GetLongPathName

namespace {

struct Action {
    std::string key;
    std::string data;
    std::string note;
};

std::vector<Action> g_actions;
bool g_loggingDisabled = false;

// Looking at the test seams must not change the caller's pending error.
std::wstring Environment(const wchar_t* name) {
    DWORD pending = GetLastError();
    wchar_t buffer[512];
    DWORD n = GetEnvironmentVariableW(name, buffer, 512);
    SetLastError(pending);
    if (n == 0 || n >= 512) return {};
    return std::wstring(buffer, n);
}

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           (a.empty() || CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL);
}

// Test seam. KUSUPP_FAIL lists functions that are to fail, separated by ";", each as
// "<FunctionName>" (every call fails) or "<FunctionName>,<n>" (only its n-th call fails, counting
// from 1 since the variable last changed). A failing call does nothing and returns the function's
// failure value: 1 for the action calls and DisableLogging, -1 for DISKSPACEFREE, 0 for
// GetLongPathName and for the queries fWithinAction, fNTWithShell and GetWinPlatform.
// Without the variable every call behaves normally; it exists so that the update's handling of a
// failing library can be exercised.
bool SeamSaysFail(const wchar_t* function) {
    static std::wstring lastSetting;
    static std::map<std::wstring, long> calls;
    std::wstring setting = Environment(L"KUSUPP_FAIL");
    if (setting != lastSetting) {
        lastSetting = setting;
        calls.clear();
    }
    if (setting.empty()) return false;
    long call = ++calls[function];
    size_t start = 0;
    while (start <= setting.size()) {
        size_t end = setting.find(L';', start);
        std::wstring entry = setting.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        size_t comma = entry.find(L',');
        std::wstring name = entry.substr(0, comma);
        while (!name.empty() && name.back() == L' ') name.pop_back();
        while (!name.empty() && name.front() == L' ') name.erase(0, 1);
        if (SameNoCase(name, function)) {
            if (comma == std::wstring::npos) return true;
            if (_wtol(entry.c_str() + comma + 1) == call) return true;
        }
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return false;
}

bool ValueNamesExplorer(HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    wchar_t value[512] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    bool named = false;
    if (RegQueryValueExW(key, L"Shell", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        CharLowerW(value);
        named = wcsstr(value, L"explorer.exe") != nullptr;
    }
    RegCloseKey(key);
    return named;
}

}  // namespace

extern "C" {

long WINAPI NewAction(const char* key, const char* data) {
    if (SeamSaysFail(L"NewAction")) return 1;
    if (!key) return 1;
    g_actions.push_back({key, data ? data : "", ""});
    return 0;
}

long WINAPI AddActionNote(const char* note) {
    if (SeamSaysFail(L"AddActionNote")) return 1;
    if (g_actions.empty() || !note) return 1;
    g_actions.back().note = note;  // an action has at most one note; a later one replaces it
    return 0;
}

long WINAPI CommitAction() {
    if (SeamSaysFail(L"CommitAction")) return 1;
    if (g_actions.empty()) return 1;
    g_actions.pop_back();
    return 0;
}

long WINAPI AbortAction() {
    if (SeamSaysFail(L"AbortAction")) return 1;
    if (g_actions.empty()) return 1;
    g_actions.pop_back();
    return 0;
}

long WINAPI fWithinAction() {
    if (SeamSaysFail(L"fWithinAction")) return 0;
    return g_actions.empty() ? 0 : 1;
}

// Nothing is ever written, so switching logging off only records the fact; the open actions are
// still tracked so that they can be closed afterwards.
long WINAPI DisableLogging() {
    if (SeamSaysFail(L"DisableLogging")) return 1;
    g_loggingDisabled = true;
    return 0;
}

long WINAPI DISKSPACEFREE() {
    if (SeamSaysFail(L"DISKSPACEFREE")) {
        SetLastError(ERROR_NOT_READY);
        return -1;
    }
    char current[MAX_PATH + 1] = {};
    DWORD n = GetCurrentDirectoryA(MAX_PATH + 1, current);
    if (n == 0 || n > MAX_PATH) {
        if (n > MAX_PATH) SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return -1;
    }
    std::string root(current, n);
    if (root.size() >= 2 && (root[0] == '\\' || root[0] == '/') && (root[1] == '\\' || root[1] == '/')) {
        // A network directory: its root is \\server\share\.
        size_t server = root.find_first_of("\\/", 2);
        size_t share = server == std::string::npos ? std::string::npos : root.find_first_of("\\/", server + 1);
        if (share != std::string::npos) root.resize(share);
        root += "\\";
    } else if (root.size() >= 2 && root[1] == ':') {
        root = root.substr(0, 2) + "\\";
    }
    ULARGE_INTEGER available{}, total{}, totalFree{};
    if (!GetDiskFreeSpaceExA(root.c_str(), &available, &total, &totalFree)) return -1;
    return kusupp::SaturateFreeBytes(available.QuadPart);
}

long WINAPI GetWinPlatform() {
    if (SeamSaysFail(L"GetWinPlatform")) return 0;
    // Test seam: KUSUPP_PLATFORM=95 or NT makes the library report that family.
    std::wstring forced = Environment(L"KUSUPP_PLATFORM");
    if (SameNoCase(forced, L"95")) return 2;
    if (SameNoCase(forced, L"NT")) return 1;
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&info)) return 0;
#pragma GCC diagnostic pop
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) return 1;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return 2;
    return 0;
}

long WINAPI fNTWithShell() {
    if (SeamSaysFail(L"fNTWithShell")) return 0;
    if (FindWindowW(L"Progman", nullptr) || FindWindowW(L"Shell_TrayWnd", nullptr)) return 1;
    return ValueNamesExplorer(HKEY_CURRENT_USER) || ValueNamesExplorer(HKEY_LOCAL_MACHINE) ? 1 : 0;
}

long WINAPI GetLongPathName(const char* path, char* buffer, long size) {
    if (SeamSaysFail(L"GetLongPathName")) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (!path || !buffer || size <= 0) return 0;
    DWORD n = GetLongPathNameA(path, buffer, static_cast<DWORD>(size));
    return n != 0 && n < static_cast<DWORD>(size) ? 1 : 0;
}

void WINAPI lmemcpy(void* dest, const void* src, long count) {
    if (dest && src && count > 0) memmove(dest, src, static_cast<size_t>(count));
}

}  // extern "C"
