// Path, file, drive, platform and version utilities shared by the whole update run.
#include "platform/Utils.h"

#include <shlobj.h>

#include <vector>

#include "driver/RunContext.h"
#include "platform/Messages.h"
#include "platform/RunError.h"
#include "platform/SupportLib.h"
#include "platform/SystemLibraries.h"
#include "text/Text.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' '; }

std::wstring TrimBlanks(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

// Some shells hand back a folder with a separator at the end; callers add their own. A drive's root
// keeps its backslash, since "C:" alone names the current directory of that drive.
std::wstring WithoutTrailingSeparator(std::wstring path) {
    if (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

std::wstring CurrentDirectory() {
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring dir(needed, L'\0');
    DWORD got = GetCurrentDirectoryW(needed, dir.data());
    dir.resize(got < needed ? got : 0);
    return dir;
}

// Upper or lower case by the invariant rules, so the result does not depend on the user's locale
// (no Turkish dotless i surprises) and still covers Cyrillic and accented Latin letters.
std::wstring MapCase(const std::wstring& text, DWORD flag) {
    if (text.empty()) return text;
    std::wstring out(text.size(), L'\0');
    int n = LCMapStringEx(LOCALE_NAME_INVARIANT, flag, text.c_str(), static_cast<int>(text.size()), out.data(),
                          static_cast<int>(out.size()), nullptr, nullptr, 0);
    if (n == static_cast<int>(text.size())) return out;
    out = text;
    if (flag == LCMAP_UPPERCASE)
        CharUpperBuffW(out.data(), static_cast<DWORD>(out.size()));
    else
        CharLowerBuffW(out.data(), static_cast<DWORD>(out.size()));
    return out;
}

// One dot-separated part of a version text: the number at its start, blanks anywhere ignored.
// False when it does not fit a signed 16-bit number.
bool ParseVersionPart(const std::wstring& part, int16_t& value) {
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < part.size() && (part[i] == L' ' || part[i] == L'\t')) ++i;
    };
    skipBlanks();
    bool negative = false;
    if (i < part.size() && (part[i] == L'-' || part[i] == L'+')) {
        negative = part[i] == L'-';
        ++i;
    }
    long magnitude = 0;
    for (;; ++i) {
        skipBlanks();
        if (i >= part.size() || part[i] < L'0' || part[i] > L'9') break;
        magnitude = magnitude * 10 + (part[i] - L'0');
        if (magnitude > 32768) return false;
    }
    long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > 32767 || signedValue < -32768) return false;
    value = static_cast<int16_t>(signedValue);
    return true;
}

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char buffer[16384];
    DWORD got = 0;
    bool ok = true;
    for (;;) {
        if (!ReadFile(h, buffer, sizeof buffer, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    CloseHandle(h);
    return ok;
}

// Dependency files of the setup toolkit carry their version as a "Version=" line instead of a resource.
bool ReadDependencyFileVersion(const std::wstring& file, VS_FIXEDFILEINFO& record) {
    record.dwFileVersionMS = (record.dwFileVersionMS & 0xFFFFu) | (32767u << 16);
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) return false;
    for (const std::string& raw : SplitLines(bytes)) {
        std::wstring line = FromAnsi(raw);
        if (line.size() >= 8 && EqualsNoCase(line.substr(0, 8), L"Version=")) {
            ParseVersionString(line.substr(8), record);
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- Paths and files ----

void EnsureTrailingSeparator(std::wstring& path) {
    std::wstring trimmed = TrimBlanks(path);
    if (!trimmed.empty() && IsSlash(trimmed.back())) return;
    size_t end = path.size();
    while (end > 0 && IsBlank(path[end - 1])) --end;
    path.resize(end);
    path.push_back(L'\\');
}

bool IsFilePresent(const std::wstring& path) {
    std::wstring name = UnquoteText(path);
    if (!name.empty() && name.back() == L'\\') name.pop_back();
    bool present = false;
    if (!name.empty()) {
        HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            present = true;
            CloseHandle(h);
        }
    }
    SetLastError(ERROR_SUCCESS);
    return present;
}

bool IsDirectoryPresent(const std::wstring& dir) {
    std::wstring pattern = dir;
    EnsureTrailingSeparator(pattern);
    pattern += L"*.*";
    WIN32_FIND_DATAW entry;
    HANDLE h = FindFirstFileW(pattern.c_str(), &entry);
    bool present = h != INVALID_HANDLE_VALUE;
    if (present) FindClose(h);
    SetLastError(ERROR_SUCCESS);
    return present;
}

std::wstring UnquoteText(const std::wstring& text) {
    std::wstring t = TrimBlanks(text);
    if (t.size() >= 2 && t.front() == L'"' && t.back() == L'"') return t.substr(1, t.size() - 2);
    return t;
}

std::wstring StripAtNul(const std::wstring& text) {
    size_t nul = text.find(L'\0');
    return nul == std::wstring::npos ? text : text.substr(0, nul);
}

bool IsPathLengthValid(const std::wstring& path) { return path.size() < MAX_PATH; }

std::wstring GetFileExtension(const std::wstring& path) {
    for (size_t i = path.size(); i > 0; --i) {
        wchar_t c = path[i - 1];
        if (c == L'.') return path.substr(i);
        if (IsSlash(c)) break;
    }
    return {};
}

bool IsUncPath(const std::wstring& path) { return path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1]); }

bool GetUncShareRoot(const std::wstring& path, std::wstring& root) {
    if (!IsUncPath(path)) return false;
    size_t afterServer = path.find(L'\\', 2);
    if (afterServer == std::wstring::npos) return false;
    size_t afterShare = path.find(L'\\', afterServer + 1);
    root = afterShare == std::wstring::npos ? path : path.substr(0, afterShare);
    return true;
}

std::wstring ToLongPath(const std::wstring& path) {
    std::wstring longPath;
    if (!supportlib::GetLongPathName(path, longPath)) ThrowFileNotFound();
    return StripAtNul(longPath);
}

std::wstring ToShortPath(const std::wstring& path) {
    constexpr DWORD kBufferChars = 300;
    std::wstring buffer(kBufferChars, L'\0');
    DWORD n = GetShortPathNameW(path.c_str(), buffer.data(), kBufferChars);
    if (n == 0 || n >= kBufferChars) ThrowFileNotFound();
    return StripAtNul(buffer);
}

int64_t FileLengthOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

void DeleteFileIfEmpty(const std::wstring& path) {
    if (!path.empty() && FileLengthOf(path) == 0) DeleteFileW(path.c_str());
}

bool CreateDirectoryPath(const std::wstring& dir) {
    std::wstring path = dir;
    if (path.empty() || path.back() != L'\\') path.push_back(L'\\');
    // A directory that is there as a whole has nothing missing on its way: the walk would create nothing.
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_SUCCESS);
        return true;
    }
    std::wstring remembered = CurrentDirectory();
    // The first backslash follows the drive (or opens a network path); there is nothing to create before it.
    size_t first = path.find(L'\\');
    for (size_t pos = path.find(L'\\', first + 1); pos != std::wstring::npos; pos = path.find(L'\\', pos + 1)) {
        std::wstring part = path.substr(0, pos);
        if (!SetCurrentDirectoryW(part.c_str())) CreateDirectoryW(part.c_str(), nullptr);
        SetLastError(ERROR_SUCCESS);
    }
    if (!remembered.empty()) SetCurrentDirectoryW(remembered.c_str());
    SetLastError(ERROR_SUCCESS);
    return true;
}

// ---- Directories and drives ----

std::wstring GetShellFolderPath(int csidl) {
    PIDLIST_ABSOLUTE item = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(Ctx().MainWindow, csidl, &item)) && item) {
        wchar_t buffer[MAX_PATH] = {};
        bool converted = SHGetPathFromIDListW(item, buffer) != FALSE;
        CoTaskMemFree(item);
        return converted ? WithoutTrailingSeparator(StripAtNul(std::wstring(buffer, MAX_PATH))) : std::wstring();
    }
    // Older shells only know the folder through the redistributable folder library.
    HMODULE library = LoadSystemLibrary(L"shfolder.dll");
    if (!library) {
        SetLastError(ERROR_SUCCESS);
        return {};
    }
    using GetFolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    auto getFolderPath =
        reinterpret_cast<GetFolderPathFn>(reinterpret_cast<void*>(GetProcAddress(library, "SHGetFolderPathW")));
    std::wstring result;
    wchar_t buffer[MAX_PATH] = {};
    if (getFolderPath && getFolderPath(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) == S_OK)
        result = WithoutTrailingSeparator(StripAtNul(std::wstring(buffer, MAX_PATH)));
    FreeLibrary(library);
    SetLastError(ERROR_SUCCESS);
    return result;
}

int32_t QueryDriveFreeSpace(const std::wstring& drive) {
    // The whole directory is put back, not only the drive: making a drive current lands in its root.
    std::wstring remembered = CurrentDirectory();
    std::wstring letter = (drive.find(L':') != std::wstring::npos && drive.size() < 3)
                              ? drive
                              : (drive.empty() ? std::wstring() : drive.substr(0, 1)) + L":";
    int32_t result = -1;
    DWORD error = ERROR_SUCCESS;
    std::wstring failureText;
    if (!SetCurrentDirectoryW(letter.c_str())) {
        error = GetLastError();
    } else if (!EqualsNoCase(CurrentDirectory().substr(0, 2), letter)) {
        error = GetLastError();
    } else {
        try {
            result = supportlib::DISKSPACEFREE();
            if (result == -1) error = GetLastError();
        } catch (const RunError& e) {
            result = -1;
            failureText = e.text;
        }
    }
    if (result == -1) {
        if (failureText.empty()) failureText = SystemErrorText(error);
        ShowMessage(failureText + L"\n\n" + FormatText(L"resDISKSPCERR") + letter, kIconExclamation, Ctx().SetupTitle);
    }
    if (!remembered.empty()) SetCurrentDirectoryW(remembered.c_str());
    SetLastError(ERROR_SUCCESS);
    return result;
}

// ---- Platform tests ----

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

// ---- File versions ----

bool ReadFileVersion(const std::wstring& file, VS_FIXEDFILEINFO& record) {
    DWORD unused = 0;
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &unused);
    if (size > 0) {
        std::vector<unsigned char> info(size);
        void* fixed = nullptr;
        UINT fixedLength = 0;
        if (GetFileVersionInfoW(file.c_str(), 0, size, info.data()) &&
            VerQueryValueW(info.data(), L"\\", &fixed, &fixedLength) && fixed && fixedLength > 0) {
            UINT count = fixedLength < sizeof record ? fixedLength : static_cast<UINT>(sizeof record);
            supportlib::lmemcpy(&record, fixed, static_cast<long>(count));
            return true;
        }
    }
    if (ToUpper(GetFileExtension(file)) == L"DEP") return ReadDependencyFileVersion(file, record);
    return false;
}

void ParseVersionString(const std::wstring& text, VS_FIXEDFILEINFO& record) {
    int16_t parts[4] = {0, 0, 0, 0};
    size_t start = 0;
    bool valid = true;
    for (int i = 0; i < 4 && start != std::wstring::npos; ++i) {
        size_t dot = text.find(L'.', start);
        std::wstring part = text.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
        if (!ParseVersionPart(part, parts[i])) valid = false;
        start = dot == std::wstring::npos ? std::wstring::npos : dot + 1;
    }
    if (!valid) parts[0] = parts[1] = parts[2] = parts[3] = 0;
    auto word = [](int16_t v) { return static_cast<DWORD>(static_cast<uint16_t>(v)); };
    record.dwFileVersionMS = (word(parts[0]) << 16) | word(parts[1]);
    record.dwFileVersionLS = (word(parts[2]) << 16) | word(parts[3]);
}

// ---- Case rules ----

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool ContainsNoCase(const std::wstring& haystack, const std::wstring& needle) {
    return ToUpper(haystack).find(ToUpper(needle)) != std::wstring::npos;
}

std::wstring ToUpper(const std::wstring& text) { return MapCase(text, LCMAP_UPPERCASE); }
std::wstring ToLower(const std::wstring& text) { return MapCase(text, LCMAP_LOWERCASE); }
