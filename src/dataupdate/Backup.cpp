// The backup directory of the installation: a fresh BACKUPnn\ with the data tree the update will
// save replaced files into, and a copy of the application directory's own files.
#include <cwchar>

#include "dataupdate/Containment.h"
#include "dataupdate/DataUpdate.h"
#include "dataupdate/UndoJournal.h"
#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "platform/AttemptStep.h"
#include "platform/CaseRules.h"
#include "platform/FileOps.h"
#include "runstate/Messages.h"
#include "platform/ProtectedDirectory.h"
#include "text/Text.h"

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

void MakeDirectory(const std::wstring& dir) { CreateOneDirectory(dir); }

bool IsDirectoryThere(const std::wstring& dir) {
    DWORD a = FileAttributesOf(dir);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsNameTaken(const std::wstring& path) {
    std::wstring p = path;
    if (!p.empty() && p.back() == L'\\') p.pop_back();
    return PathExists(p);
}

// The first name that is taken neither in the application directory nor under the data root, made
// new in both; "" when there is none (all 100 taken by directories or files, or the directory cannot
// be written to). An older backup is never reused: its files would be overwritten by this run's.
// Made new (never one that is there) with a descriptor of its own, and judged where it landed: the
// run's backup roots are only directories this run made, inside the installation.
bool MakeBackupRoot(const std::wstring& dir, const std::wstring& sddl) {
    DWORD error = 0;
    if (!CreateDirectoryWithSddl(dir, sddl, error)) return false;
    if (AddBackupRoot(dir)) return true;
    RemoveEmptyDirectory(dir);
    return false;
}

std::wstring CreateFreeBackupDirectory(const std::wstring& appDir, const std::wstring& dataRoot) {
    const bool apart = !EqualsNoCase(appDir, dataRoot);
    const std::wstring sddl = BackupDirectorySddl();
    if (sddl.empty()) return {};
    for (int n = 0; n < kBackupNames; ++n) {
        const std::wstring name = BackupName(n);
        if (IsNameTaken(appDir + name) || (apart && IsNameTaken(dataRoot + name))) continue;
        if (!MakeBackupRoot(appDir + name, sddl)) continue;
        if (apart && !MakeBackupRoot(dataRoot + name, sddl)) {
            Roots().backups.pop_back();
            RemoveEmptyDirectory(appDir + name);
            continue;
        }
        return name;
    }
    return {};
}

HWND ExitForm() {
    const RunContext& c = Run();
    return c.windows.CopyDialog ? c.windows.CopyDialog : c.windows.MainWindow;
}

}  // namespace

bool make_backup_of_Maindir(std::wstring& backdir, const bool& withvraux) {
    const RunContext& c = Run();
    if (c.destination.SkipBackup) return false;
    ForgetSavedCopies();
    std::wstring made;
    AttemptStep([&] { made = CreateFreeBackupDirectory(c.destination.AppDir, c.destination.DataRoot); });
    if (made.empty()) {
        // Asked before anything of the installation is written: the user decides whether to go on
        // without the backup that was asked for. A destination that is not there yet holds nothing
        // to save, and is told so rather than that all names are taken.
        const wchar_t* key = IsDirectoryThere(c.destination.AppDir) ? L"resNOBACKUPDIR" : L"resNOBACKUPNODIR";
        if (ShowMessage(FormatText(key, {{L"|1", c.destination.AppDir}}), kQuestionYesNoDefaultNo, c.settings.SetupTitle) != kAnswerYes)
            ExitUpdate(ExitForm(), ExitReason::UserChoseToQuit);
        return false;
    }
    backdir = made;
    // Every change of the data update is written into this journal before it is made.
    AttemptStep([&] { StartJournal(c.destination.AppDir + backdir + L"UNDO.LST"); });

    // The name was found in the application directory; the data tree gets the same name under the
    // data root, whether or not it is already there.
    const std::wstring root = c.destination.DataRoot + backdir;
    for (const wchar_t* dir : kMirroredDirs) AttemptStep([&] { MakeDirectory(root + dir); });
    if (!c.destination.OldAppVersion) AttemptStep([&] { MakeDirectory(root + L"data\\pictures\\propell"); });
    if (withvraux) {
        AttemptStep([&] { MakeDirectory(root + L"data\\user"); });
        AttemptStep([&] { MakeDirectory(root + L"data\\drag"); });
        // Without wind tables there is nothing to save, but the update needs the directory to fill.
        AttemptStep([&] {
            if (IsDirectoryThere(c.destination.DataRoot + L"data\\wind"))
                MakeDirectory(root + L"data\\wind");
            else if (JournalBeforeCreatingDirectory(c.destination.DataRoot + L"data\\wind") == 0)
                MakeDirectory(c.destination.DataRoot + L"data\\wind");
        });
    }

    // An update run leaves the program's own files alone, so there is nothing of them to keep.
    bool updateRun = false;
    AttemptStep([&] { updateRun = ContainsNoCase(c.settings.SetupTitle, L"update"); });
    if (updateRun) return true;
    AttemptStep([&] { collect_inSrc_andCopyAll_toDest(c.destination.AppDir, c.destination.AppDir + backdir); });
    return true;
}
