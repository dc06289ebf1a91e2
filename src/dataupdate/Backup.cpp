// The backup directory of the installation: a fresh BACKUPnn\ with the data tree the update will
// save replaced files into, and a copy of the application directory's own files.
#include <windows.h>

#include <cwchar>

#include "dataupdate/AttemptStep.h"
#include "dataupdate/DataUpdate.h"
#include "driver/RunContext.h"
#include "platform/Utils.h"

namespace {

constexpr int kBackupNames = 100;  // BACKUP00 to BACKUP99

// Relative to the backup directory, in the order they are made; "" is the backup directory itself.
const wchar_t* const kMirroredDirs[] = {
    L"",
    L"data",
    L"data\\calibers",
    L"data\\powders",
    L"data\\bullets",
    L"data\\weapons",
    L"data\\targets",
    L"data\\pictures",
};

std::wstring BackupName(int n) {
    wchar_t name[16];
    swprintf(name, 16, L"BACKUP%02d\\", n);
    return name;
}

// A name is taken when a file or directory of that name is there, or when it may not be created:
// both answers mean "try the next one".
bool IsTakenNameError(DWORD error) {
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS || error == ERROR_ACCESS_DENIED;
}

void MakeDirectory(const std::wstring& dir) { CreateDirectoryW(dir.c_str(), nullptr); }

bool IsDirectoryThere(const std::wstring& dir) {
    DWORD a = GetFileAttributesW(dir.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The first name under appDir that can be created. When all are taken the oldest, BACKUP00\, is
// used again; any other failure (no application directory at all) keeps the name being tried.
std::wstring CreateFreeBackupDirectory(const std::wstring& appDir) {
    std::wstring name = BackupName(0);
    for (int n = 1;; ++n) {
        if (CreateDirectoryW((appDir + name).c_str(), nullptr)) return name;
        if (!IsTakenNameError(GetLastError())) return name;
        if (n >= kBackupNames) return BackupName(0);
        name = BackupName(n);
    }
}

}  // namespace

void make_backup_of_Maindir(std::wstring& backdir, const bool& withvraux) {
    RunContext& c = Ctx();
    if (c.SkipBackup) return;
    backdir = BackupName(0);
    AttemptStep([&] { backdir = CreateFreeBackupDirectory(c.AppDir); });

    // The name was found in the application directory; the data tree gets the same name under the
    // data root, whether or not it is already there.
    const std::wstring root = c.DataRoot + backdir;
    for (const wchar_t* dir : kMirroredDirs) AttemptStep([&] { MakeDirectory(root + dir); });
    if (!c.OldAppVersion) AttemptStep([&] { MakeDirectory(root + L"data\\pictures\\propell"); });
    if (withvraux) {
        AttemptStep([&] { MakeDirectory(root + L"data\\user"); });
        AttemptStep([&] { MakeDirectory(root + L"data\\drag"); });
        // Without wind tables there is nothing to save, but the update needs the directory to fill.
        AttemptStep([&] {
            if (IsDirectoryThere(c.DataRoot + L"data\\wind"))
                MakeDirectory(root + L"data\\wind");
            else
                MakeDirectory(c.DataRoot + L"data\\wind");
        });
    }

    // An update run leaves the program's own files alone, so there is nothing of them to keep.
    bool updateRun = false;
    AttemptStep([&] { updateRun = ContainsNoCase(c.SetupTitle, L"update"); });
    if (updateRun) return;
    AttemptStep([&] { collect_inSrc_andCopyAll_toDest(c.AppDir, c.AppDir + backdir); });
}
