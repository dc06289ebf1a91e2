// Special folders of the shell and the application's registered location.
#include <windows.h>

#include "platform/FolderLookup.h"

#include <shlobj.h>

#include "platform/Paths.h"
#include "platform/Scoped.h"
#include "platform/SystemLibraries.h"

namespace {

std::wstring TrimBlanks(const std::wstring& text) {
    size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    size_t last = text.find_last_not_of(L' ');
    return text.substr(first, last - first + 1);
}

// The first of the two folders in which `rel` exists as a visible entry.
std::wstring LocateIn(HWND owner, int userFolder, int commonFolder, const std::wstring& rel) {
    for (int csidl : {userFolder, commonFolder}) {
        std::wstring folder = TrimBlanks(SpecFolderPath(owner, csidl, SHGFP_TYPE_CURRENT));
        if (folder.empty()) continue;
        if (folder.back() != L'\\') folder.push_back(L'\\');
        // A folder that is hidden and nothing else was hidden by an earlier installer; show it again
        // so that the user can find the application's files in it.
        if (GetFileAttributesW(folder.c_str()) == (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY))
            SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
        DWORD attributes = GetFileAttributesW((folder + rel).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            !(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            return folder;
    }
    SetLastError(ERROR_SUCCESS);
    return {};
}

}  // namespace

std::wstring SpecFolderPath(HWND owner, int csidl, DWORD flags) {
    wchar_t buffer[MAX_PATH] = {};
    if (SHGetFolderPathW(owner, csidl, nullptr, flags, buffer) != S_OK) return {};
    return StripAtNul(std::wstring(buffer, MAX_PATH));
}

std::wstring LocateInDocuments(HWND owner, const std::wstring& rel) {
    return LocateIn(owner, CSIDL_PERSONAL, CSIDL_COMMON_DOCUMENTS, rel);
}

std::wstring LocateInAppData(HWND owner, const std::wstring& rel) {
    return LocateIn(owner, CSIDL_APPDATA, CSIDL_COMMON_APPDATA, rel);
}

std::wstring LookupAppPath(const std::wstring& exe) {
    return ReadRegStringAt(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + exe, L"");
}

std::wstring ReadRegStringAt(HKEY root, const std::wstring& subKey, const std::wstring& name) {
    ScopedKey key;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return {};
    return ReadRegString(key.Get(), name);
}

std::wstring ReadRegString(HKEY key, const std::wstring& name) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return {};
    // Room for one more character, so that a value stored without its terminating NUL still ends in one.
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD read = size;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &read) !=
            ERROR_SUCCESS ||
        type != REG_SZ || read < sizeof(wchar_t))
        return {};
    buffer.resize(read / sizeof(wchar_t));
    return StripAtNul(buffer);
}

std::wstring GetShellFolderPath(HWND owner, int csidl) {
    PIDLIST_ABSOLUTE item = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(owner, csidl, &item)) && item) {
        wchar_t buffer[MAX_PATH] = {};
        bool converted = SHGetPathFromIDListW(item, buffer) != FALSE;
        CoTaskMemFree(item);
        return converted ? WithoutTrailingSeparator(StripAtNul(std::wstring(buffer, MAX_PATH))) : std::wstring();
    }
    // Older shells only know the folder through the redistributable folder library.
    ScopedLibrary library(LoadSystemLibrary(L"shfolder.dll"));
    if (!library.Valid()) {
        SetLastError(ERROR_SUCCESS);
        return {};
    }
    using GetFolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    auto getFolderPath =
        reinterpret_cast<GetFolderPathFn>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "SHGetFolderPathW")));
    std::wstring result;
    wchar_t buffer[MAX_PATH] = {};
    if (getFolderPath && getFolderPath(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) == S_OK)
        result = WithoutTrailingSeparator(StripAtNul(std::wstring(buffer, MAX_PATH)));
    library.Close();
    SetLastError(ERROR_SUCCESS);
    return result;
}
