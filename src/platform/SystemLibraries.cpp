// Loading of system libraries from the system directory only, and the delay-load hook through which
// every library the executable imports beyond kernel32, advapi32 and the C runtime is loaded.
#include <windows.h>

#include "platform/SystemLibraries.h"

#include <delayimp.h>

namespace {

HMODULE Kernel() { return GetModuleHandleW(L"kernel32.dll"); }

template <typename Fn>
Fn KernelFunction(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(Kernel(), name)));
}

// The LOAD_LIBRARY_SEARCH_* flags came with the same loader update as AddDllDirectory (built into
// Windows 8, an update for Vista and 7); without it LoadLibraryEx refuses them.
bool SearchFlagsKnown() {
    static const bool known = GetProcAddress(Kernel(), "AddDllDirectory") != nullptr;
    return known;
}

// Common controls 6 is found through the manifest's activation context, in the side-by-side store; the
// copy in the system directory is version 5, without visual styles. Such a name never reaches the
// directory search.
bool RedirectedByManifest(const wchar_t* name) {
    ACTCTX_SECTION_KEYED_DATA data{};
    data.cbSize = sizeof data;
    return FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name, &data) != FALSE;
}

std::wstring SystemDirectory() {
    wchar_t buffer[MAX_PATH];
    UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

std::wstring Widened(const char* name) {
    std::wstring wide;
    for (const char* p = name; *p; ++p) wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return wide;
}

// The delay-load helper asks this hook before it loads a library itself; returning the module keeps it
// from its own LoadLibrary, which would search the program's directory where the platform lacks the
// default-directory call. A system library that cannot be loaded ends the program the way the helper
// itself reports a missing DLL (as a missing static import would have kept it from starting).
FARPROC WINAPI LoadDelayedFromSystem(unsigned notify, PDelayLoadInfo info) {
    if (notify != dliNotePreLoadLibrary) return nullptr;
    HMODULE module = LoadSystemLibrary(Widened(info->szDll).c_str());
    if (!module) {
        info->dwLastError = GetLastError();
        ULONG_PTR argument = reinterpret_cast<ULONG_PTR>(&info);
        RaiseException(VcppException(ERROR_SEVERITY_ERROR, ERROR_MOD_NOT_FOUND), 0, 1, &argument);
    }
    return reinterpret_cast<FARPROC>(module);
}

}  // namespace

// The helper's hook variable; this definition takes the place of the runtime's empty one.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = LoadDelayedFromSystem;
}

void RestrictDllSearch() {
    static bool done = false;
    if (done) return;
    done = true;
    // Both looked up at run time: the program must still start where the platform lacks them.
    if (auto setDefault = KernelFunction<BOOL(WINAPI*)(DWORD)>("SetDefaultDllDirectories"))
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (auto setDllDirectory = KernelFunction<BOOL(WINAPI*)(LPCWSTR)>("SetDllDirectoryW")) setDllDirectory(L"");
    // Wine's loader resolves the delay-loaded imports of its own libraries along the process's original
    // search path, program directory first, whatever the default directories say (Windows applies them).
    // Its theme library delay-loads the image blending library at its first drawing; loaded here from
    // the system directory, that library is already in the process when the theme library asks.
    LoadSystemLibrary(L"msimg32.dll");
}

namespace {

// Not in every SDK's headers: the policy's number and its flags, as the system defines them.
constexpr int kProcessRedirectionTrustPolicy = 16;
struct RedirectionTrustPolicy {
    DWORD EnforceRedirectionTrust : 1;
    DWORD AuditRedirectionTrust : 1;
    DWORD ReservedFlags : 30;
};
static_assert(sizeof(RedirectionTrustPolicy) == sizeof(DWORD), "the policy is one DWORD of flags");

}  // namespace

bool EnforceRedirectionTrust() {
    using SetPolicyFn = BOOL(WINAPI*)(int policy, PVOID buffer, SIZE_T length);
    auto setPolicy = KernelFunction<SetPolicyFn>("SetProcessMitigationPolicy");
    if (!setPolicy) return false;
    RedirectionTrustPolicy policy{};
    policy.EnforceRedirectionTrust = 1;
    return setPolicy(kProcessRedirectionTrustPolicy, &policy, sizeof policy) != FALSE;
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
    // A delay-loaded call made before the start-up code ran (a static initialiser) still gets the rule.
    RestrictDllSearch();
    if (SearchFlagsKnown()) return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (RedirectedByManifest(name)) return LoadLibraryW(name);
    std::wstring system = SystemDirectory();
    if (system.empty()) return nullptr;
    return LoadLibraryExW((system + L"\\" + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadLibraryAt(const std::wstring& fullPath) {
    RestrictDllSearch();
    // With the search flags, the library itself comes from its full path and what it imports from the
    // system directory. Without them the altered search order is the best there is: its own directory,
    // then the system's.
    return LoadLibraryExW(fullPath.c_str(), nullptr,
                          SearchFlagsKnown() ? LOAD_LIBRARY_SEARCH_SYSTEM32 : LOAD_WITH_ALTERED_SEARCH_PATH);
}
