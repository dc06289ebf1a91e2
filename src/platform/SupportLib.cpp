// Loader of the support library KUSUPP.DLL and the typed calls into it.
// (windows.h comes first on purpose: it maps GetLongPathName to its wide name, and every user of
// SupportLib.h sees the same mapping because they all include windows.h before it.)
#include <windows.h>

#include "platform/SupportLib.h"

#include <cstring>
#include <map>
#include <memory>

#include "platform/AdminOnlyCopy.h"
#include "platform/EndProgram.h"
#include "platform/RunError.h"
#include "platform/SystemLibraries.h"

// The digest of the KUSUPP.DLL this program was built with, written by the build after it linked the
// library (cmake/SupportLibDigest.cmake).
extern const unsigned char kBuiltSupportLibraryDigest[32];

namespace supportlib {
namespace {

const wchar_t kLibraryName[] = L"KUSUPP.DLL";
constexpr long kLongPathBufferChars = 300;

struct Loader {
    std::wstring overridePath;
    HMODULE module = nullptr;
    std::wstring loadedPath;
    std::map<std::string, FARPROC> functions;
    // The checked copy the module was loaded from, and its directory; both go at the end of the run.
    std::unique_ptr<AdminOnlyDir> copyDir;
    const uint8_t* expectedDigest = nullptr;  // tests: another digest than the built-in one
    bool cleanUpRegistered = false;
};

// Never destroyed: the clean-up at the end of the process still finds it.
Loader& State() {
    static Loader* loader = new Loader;
    return *loader;
}

// Only the copy beside the executable is ever read, by its full path: KUSUPP.DLL is ours and ships on
// the medium with KUPDATE.EXE. Everything else comes from the system directory (SystemLibraries.h); a
// library of this name picked up from the search path (the current directory, say) would run foreign
// code inside the update. Even the one beside the program is not loaded where it lies (below).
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

void ReleaseLibrary() {
    Loader& s = State();
    if (s.module) FreeLibrary(s.module);
    s.module = nullptr;
    s.loadedPath.clear();
    s.functions.clear();
    // Windows will not delete the file of a mapped image, so the library goes first.
    if (s.copyDir) s.copyDir->Remove(kLibraryName);
    s.copyDir.reset();
}

// The checked copy, left in the temporary folder, would be a stray file of every run.
struct ReleaseAtExit {
    ~ReleaseAtExit() { ReleaseLibrary(); }
} g_releaseAtExit;

std::wstring FailureText(const std::wstring& source, const CheckedLoad& result) {
    std::wstring text = L"The support library " + source;
    switch (result.outcome) {
    case CheckedLoad::Outcome::Loaded: return {};
    case CheckedLoad::Outcome::Differs: return text + L" is not the one this program was built with";
    case CheckedLoad::Outcome::Unreadable: text += L" could not be read"; break;
    case CheckedLoad::Outcome::NotCopied: text += L" could not be copied for loading"; break;
    case CheckedLoad::Outcome::NotLoaded: text += L" could not be loaded"; break;
    }
    return text + L": " + SystemErrorText(result.error);
}

HMODULE Module() {
    Loader& s = State();
    if (s.module) return s.module;
    if (s.overridePath.empty()) {
        CheckedLoad result = LoadCheckedLibrary();
        if (result.outcome != CheckedLoad::Outcome::Loaded)
            throw RunError(static_cast<long>(result.error ? result.error : ERROR_INVALID_DATA),
                           FailureText(DefaultLibraryPath(), result));
        return s.module;
    }
    std::wstring path = s.overridePath;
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
    ReleaseLibrary();
    State().overridePath = path;
}

std::wstring LibraryBesideProgram() { return DefaultLibraryPath(); }

CheckedLoad LoadCheckedLibrary(const std::wstring& source, const uint8_t expected[32]) {
    using Outcome = CheckedLoad::Outcome;
    Loader& s = State();
    ReleaseLibrary();
    CheckedLoad result;
    auto dir = std::make_unique<AdminOnlyDir>();
    if (!dir->Create(result.error)) {
        result.outcome = Outcome::NotCopied;
        return result;
    }
    CheckedCopy copy = CopyChecked(source, *dir, kLibraryName, expected);
    result.error = copy.error;
    switch (copy.outcome) {
    case CheckedCopy::Outcome::Matches: break;
    case CheckedCopy::Outcome::Differs: result.outcome = Outcome::Differs; return result;
    case CheckedCopy::Outcome::SourceFailed: result.outcome = Outcome::Unreadable; return result;
    case CheckedCopy::Outcome::CopyFailed: result.outcome = Outcome::NotCopied; return result;
    }
    // While the copy is held, the file loaded is the file checked.
    HMODULE module = LoadLibraryAt(copy.path);
    if (!module) {
        result.error = GetLastError();
        result.outcome = Outcome::NotLoaded;
        copy.held.Close();
        dir->Remove(kLibraryName);
        return result;
    }
    copy.held.Close();
    s.module = module;
    s.loadedPath = copy.path;
    s.copyDir = std::move(dir);
    if (!s.cleanUpRegistered) {
        s.cleanUpRegistered = true;
        AtProgramEnd(ReleaseLibrary);
    }
    result.outcome = Outcome::Loaded;
    result.error = 0;
    return result;
}

CheckedLoad LoadCheckedLibrary() {
    Loader& s = State();
    CheckedLoad result;
    if (!s.overridePath.empty()) return result;  // a test's library, loaded as it is when first called
    if (s.module) return result;
    return LoadCheckedLibrary(DefaultLibraryPath(), s.expectedDigest ? s.expectedDigest : kBuiltSupportLibraryDigest);
}

std::wstring LoadedLibraryPath() { return State().loadedPath; }

void ExpectDigest(const uint8_t* digest) {
    ReleaseLibrary();
    State().expectedDigest = digest;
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
