// The end-of-run contact with the shell: its Programs folder, its window, and the Startup clean-up.
#include "shell/Shell.h"

#include "platform/CaseRules.h"
#include "platform/DirList.h"
#include "platform/FileOps.h"
#include "platform/FolderLookup.h"
#include "platform/OsFamily.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/WindowOps.h"
#include "text/Text.h"

std::wstring GetProgramsFolder() {
    std::wstring folder;
    if (HasExplorerShell())
        folder = StripAtNul(ReadRegStringAt(
            HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", L"Programs"));
    if (!folder.empty()) EnsureTrailingSeparator(folder);
    return folder;
}

void ActivateProgramManager() {
    HWND window = FindTopWindowByCaption(FormatText(L"resPROGRAMMANAGER"));
    if (!window) window = FindTopWindowByCaption(L"Program Manager");
    if (window) BringToForeground(window);
    ClearLastError();
}

// A start-up entry that an earlier, interrupted setup may have left behind to run at the next logon.
// Only files directly in the user's Startup folder are considered, never anything relative to the
// current directory.
void RemoveStartupLeftover() {
    std::wstring programs = GetProgramsFolder();
    if (programs.empty()) {
        ClearLastError();
        return;
    }
    std::wstring startup = programs + L"Startup\\";
    ForEachEntry(startup, L"*", [&](const DirEntry& e) {
        if (e.IsDirectory() || !ContainsNoCase(e.name, L"ST5UNST U")) return true;
        DeleteFileEvenReadOnly(startup + e.name);
        return true;
    });
    ClearLastError();
}
