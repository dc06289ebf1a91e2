// The end-of-run contact with the shell: its Programs folder, its window, and the Startup clean-up.
#include <windows.h>

#include "shell/Shell.h"

#include "platform/CaseRules.h"
#include "platform/DirList.h"
#include "platform/FolderLookup.h"
#include "platform/OsFamily.h"
#include "platform/Paths.h"
#include "platform/Scoped.h"
#include "text/Text.h"

namespace {

struct CaptionSearch {
    std::wstring prefix;
    HWND found = nullptr;
};

BOOL CALLBACK MatchCaptionPrefix(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<CaptionSearch*>(param);
    int length = GetWindowTextLengthW(window);
    if (length < static_cast<int>(search->prefix.size())) return TRUE;
    std::wstring caption(static_cast<size_t>(length) + 1, L'\0');
    caption.resize(static_cast<size_t>(GetWindowTextW(window, caption.data(), length + 1)));
    if (caption.size() >= search->prefix.size() &&
        EqualsNoCase(caption.substr(0, search->prefix.size()), search->prefix)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The top-level window with exactly this caption, else the first one whose caption begins with it.
HWND FindWindowByCaption(const std::wstring& caption) {
    if (caption.empty()) return nullptr;
    if (HWND exact = FindWindowW(nullptr, caption.c_str())) return exact;
    CaptionSearch search{caption};
    EnumWindows(&MatchCaptionPrefix, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

std::wstring GetProgramsFolder() {
    std::wstring folder;
    if (HasExplorerShell()) {
        ScopedKey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                          KEY_READ, key.Receive()) == ERROR_SUCCESS)
            folder = StripAtNul(ReadRegString(key.Get(), L"Programs"));
    }
    if (!folder.empty()) EnsureTrailingSeparator(folder);
    return folder;
}

void ActivateProgramManager() {
    HWND window = FindWindowByCaption(FormatText(L"resPROGRAMMANAGER"));
    if (!window) window = FindWindowByCaption(L"Program Manager");
    if (window) SetForegroundWindow(window);
    SetLastError(ERROR_SUCCESS);
}

// A start-up entry that an earlier, interrupted setup may have left behind to run at the next logon.
// Only files directly in the user's Startup folder are considered, never anything relative to the
// current directory.
void RemoveStartupLeftover() {
    std::wstring programs = GetProgramsFolder();
    if (programs.empty()) {
        SetLastError(ERROR_SUCCESS);
        return;
    }
    std::wstring startup = programs + L"Startup\\";
    ForEachEntry(startup, L"*", [&](const DirEntry& e) {
        if (e.IsDirectory() || !ContainsNoCase(e.name, L"ST5UNST U")) return true;
        std::wstring path = startup + e.name;
        if (e.attributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesW(path.c_str(), e.attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        DeleteFileW(path.c_str());
        return true;
    });
    SetLastError(ERROR_SUCCESS);
}
