// Loader of the support library KUSUPP.DLL and the typed calls into it.
// (windows.h comes first on purpose: it maps GetLongPathName to its wide name, and every user of
// SupportLib.h sees the same mapping because they all include windows.h before it.)
#include <windows.h>

#include "platform/SupportLib.h"

#include <cstring>
#include <map>

#include "platform/RunError.h"
#include "platform/SystemLibraries.h"

namespace supportlib {
namespace {

const wchar_t kLibraryName[] = L"KUSUPP.DLL";
constexpr long kLongPathBufferChars = 300;

struct Loader {
    std::wstring overridePath;
    HMODULE module = nullptr;
    std::wstring loadedPath;
    std::map<std::string, FARPROC> functions;
};

Loader& State() {
    static Loader loader;
    return loader;
}

// Only the copy beside the executable is ever loaded, by its full path. This is the one library the
// program takes from its own directory on purpose: KUSUPP.DLL is ours and ships on the medium with
// KUPDATE.EXE, so a medium someone tampered with could swap the executable as easily. Everything else
// comes from the system directory (SystemLibraries.h); a library of this name picked up from the search
// path (the current directory, say) would run foreign code inside the update.
std::wstring DefaultLibraryPath() {
    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (n == 0) return kLibraryName;
        if (n < exe.size()) {
            exe.resize(n);
            break;
        }
        exe.resize(exe.size() * 2);
    }
    size_t slash = exe.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? std::wstring() : exe.substr(0, slash + 1)) + kLibraryName;
}

HMODULE Module() {
    Loader& s = State();
    if (s.module) return s.module;
    std::wstring path = s.overridePath.empty() ? DefaultLibraryPath() : s.overridePath;
    HMODULE module = LoadLibraryAt(path);
    if (!module) {
        DWORD error = GetLastError();
        throw RunError(static_cast<long>(error), L"The support library " + std::wstring(kLibraryName) +
                                                     L" could not be loaded from " + path + L": " +
                                                     SystemErrorText(error));
    }
    s.module = module;
    s.loadedPath = path;
    return module;
}

FARPROC Function(const char* name) {
    Loader& s = State();
    HMODULE module = Module();
    auto found = s.functions.find(name);
    if (found != s.functions.end()) return found->second;
    FARPROC address = GetProcAddress(module, name);
    if (!address) {
        DWORD error = GetLastError();
        std::wstring wideName(name, name + strlen(name));
        throw RunError(static_cast<long>(error), L"The support library " + std::wstring(kLibraryName) + L" (" +
                                                     s.loadedPath + L") has no function " + wideName + L": " +
                                                     SystemErrorText(error));
    }
    s.functions[name] = address;
    return address;
}

template <typename Fn>
Fn Get(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(Function(name)));
}

using TwoTexts = long(WINAPI*)(const char*, const char*);
using OneText = long(WINAPI*)(const char*);
using NoArgs = long(WINAPI*)();
using LongPathFn = long(WINAPI*)(const char*, char*, long);
using CopyFn = void(WINAPI*)(void*, const void*, long);

}  // namespace

long NewAction(const std::string& key, const std::string& data) {
    return Get<TwoTexts>("NewAction")(key.c_str(), data.c_str());
}
long AddActionNote(const std::string& note) { return Get<OneText>("AddActionNote")(note.c_str()); }
long CommitAction() { return Get<NoArgs>("CommitAction")(); }
long AbortAction() { return Get<NoArgs>("AbortAction")(); }
long fWithinAction() { return Get<NoArgs>("fWithinAction")(); }
long DisableLogging() { return Get<NoArgs>("DisableLogging")(); }
int32_t DISKSPACEFREE() { return static_cast<int32_t>(Get<NoArgs>("DISKSPACEFREE")()); }
long GetWinPlatform() { return Get<NoArgs>("GetWinPlatform")(); }
long fNTWithShell() { return Get<NoArgs>("fNTWithShell")(); }

bool GetLongPathName(const std::wstring& path, std::wstring& longPath) {
    auto call = Get<LongPathFn>("GetLongPathName");
    std::string buffer(kLongPathBufferChars, '\0');
    if (call(ToAnsi(path).c_str(), buffer.data(), kLongPathBufferChars) == 0) return false;
    longPath = FromAnsi(buffer.substr(0, buffer.find('\0')));
    return true;
}

void lmemcpy(void* dest, const void* src, long count) { Get<CopyFn>("lmemcpy")(dest, src, count); }

void UseLibrary(const std::wstring& path) {
    Loader& s = State();
    if (s.module) FreeLibrary(s.module);
    s.module = nullptr;
    s.loadedPath.clear();
    s.functions.clear();
    s.overridePath = path;
}

}  // namespace supportlib

std::string ToAnsi(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring FromAnsi(const std::string& text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}
