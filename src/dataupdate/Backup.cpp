// The backup directory of the installation: a fresh BACKUPnn\ with the data tree the update will
// save replaced files into, and a copy of the application directory's own files.
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "core/DataTypes.h"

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

// The wind tables' directory: without wind tables there is nothing to save, but the update needs the
// directory to fill, so it is made in the installation (journalled) rather than in the backup.
constexpr const wchar_t* kWindDir = L"data\\wind";

// The directories of the data tree, relative to the data root, parents first and without a closing
// backslash, that the data types this run installs go into (core/DataTypes.h is the one list of them).
std::vector<std::wstring> DataTreeOfTheRun(bool oldAppVersion, bool withSiblingTool) {
    std::vector<std::wstring> dirs;
    for (const DataType& type : kDataTypes) {
        const std::wstring subdir = type.Subdir;
        if (subdir.empty() || (type.NeedsNewerApp && oldAppVersion) || (type.NeedsSiblingTool && !withSiblingTool))
            continue;
        for (size_t end = subdir.find(L'\\'); end != std::wstring::npos; end = subdir.find(L'\\', end + 1)) {
            std::wstring dir = subdir.substr(0, end);
            if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
        }
    }
    return dirs;
}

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


}  // namespace

bool make_backup_of_Maindir(const UpdatePlaces& places, std::wstring& backdir) {
    if (!places.backup) return false;
    const std::wstring& appDir = places.appDir;
    const std::wstring& dataRoot = places.dataRoot;
    const RunSettings& settings = Run().settings;
    ForgetSavedCopies();
    std::wstring made;
    AttemptStep([&] { made = CreateFreeBackupDirectory(appDir, dataRoot); });
    if (made.empty()) {
        // Asked before anything of the installation is written: the user decides whether to go on
        // without the backup that was asked for. A destination that is not there yet holds nothing
        // to save, and is told so rather than that all names are taken.
        const wchar_t* key = IsDirectoryThere(appDir) ? L"resNOBACKUPDIR" : L"resNOBACKUPNODIR";
        if (ShowMessage(FormatText(key, {{L"|1", appDir}}), kQuestionYesNoDefaultNo, settings.SetupTitle) != kAnswerYes)
            ExitUpdate(ExitWindow(), ExitReason::UserChoseToQuit);
        return false;
    }
    backdir = made;
    // Every change of the data update is written into this journal before it is made.
    AttemptStep([&] { StartJournal(appDir + backdir + L"UNDO.LST"); });

    // The name was found in the application directory; the data tree gets the same name under the
    // data root, whether or not it is already there.
    const std::wstring root = dataRoot + backdir;
    AttemptStep([&] { MakeDirectory(root); });
    for (const std::wstring& dir : DataTreeOfTheRun(places.oldApp, places.sibling)) {
        AttemptStep([&] {
            if (dir != kWindDir || IsDirectoryThere(dataRoot + dir))
                MakeDirectory(root + dir);
            else if (JournalBeforeCreatingDirectory(dataRoot + dir) == 0)
                MakeDirectory(dataRoot + dir);
        });
    }

    // An update run leaves the program's own files alone, so there is nothing of them to keep.
    bool updateRun = false;
    AttemptStep([&] { updateRun = ContainsNoCase(settings.SetupTitle, L"update"); });
    if (updateRun) return true;
    AttemptStep([&] { collect_inSrc_andCopyAll_toDest(appDir, appDir + backdir); });
    return true;
}
