// The update sequence: locate, choose the destination, search, back up, agree, update, end.
#include <shlobj.h>

#include "actions/Actions.h"
#include "dataupdate/Containment.h"
#include "dataupdate/DataUpdate.h"
#include "dataupdate/Recovery.h"
#include "wizard/Dialogs.h"
#include "sequence/Driver.h"
#include "sequence/MainWindow.h"
#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "sequence/VersionMath.h"
#include "install/CopyInstall.h"
#include "core/DataTypes.h"
#include "install/DestDirs.h"
#include "install/DiskSpace.h"
#include "install/MediumCheck.h"
#include "install/PathRoom.h"
#include "platform/AttemptStep.h"
#include "platform/CaseRules.h"
#include "platform/DirList.h"
#include "platform/FileOps.h"
#include "platform/FileVersion.h"
#include "runstate/Messages.h"
#include "platform/EndProgram.h"
#include "platform/FolderLookup.h"
#include "platform/Paths.h"
#include "platform/Scoped.h"
#include "shell/Shell.h"
#include "text/Text.h"

namespace {

// Whether this run installs files of the type: the application's version and the sibling tool decide.
bool TypeApplies(const DataType& type) {
    if (type.NeedsNewerApp && Ctx().OldAppVersion) return false;
    if (type.NeedsSiblingTool && !Ctx().SiblingInstalled) return false;
    return true;
}

// A normal file of exactly that name (letter case aside) in the directory.
bool HasNormalFile(const std::wstring& dir, const std::wstring& name) {
    bool found = false;
    ForEachEntry(dir, name, [&](const DirEntry& e) {
        found = !e.IsDirectory() && EqualsNoCase(e.name, name);
        return !found;
    });
    return found;
}

// Reads the installed version of the main executable in dir; sets OldAppVersion and tells about an
// installation too old for this update. Returns the version (all zero when unreadable).
InstalledVersionInfo ReadAndJudgeVersion(const std::wstring& dir) {
    RunContext& c = Ctx();
    VS_FIXEDFILEINFO record{};
    InstalledVersionInfo v{};
    c.OldAppVersion = false;
    if (ReadFileVersion(dir + L"\\" + c.AppExe, record)) {
        v = ReadInstalledVersion(record);
        if (v.value <= 3.6f) c.OldAppVersion = true;
        if (v.value < 3.0f)
            ShowMessage(FormatText(L"resLOG_UPDATEOUT", {{L"|1", FormatSingle(v.value)}}), kStyleOK, c.SetupTitle);
    } else {
        v = ReadInstalledVersion(record);
    }
    return v;
}

// Where the application keeps its data: a documents folder holding its settings file, else the
// application directory itself.
void SettleDataRoot() {
    RunContext& c = Ctx();
    AttemptStep([&c] {
        EnsureTrailingSeparator(c.InstallDir);
        // Only the file in the installation itself: through a link it would be another one.
        DeleteFileWithin(c.InstallDir + L"update.log", c.InstallDir);
    });
    std::wstring q;
    AttemptStep([&c, &q] { q = LocateInDocuments(c.MainWindow, c.AppFolderName + L"\\kstrvfw.set"); });
    AttemptStep([&c, &q] {
        if (q.empty() || !IsDirectoryPresent(q)) {
            c.DataRoot = c.AppDir;
        } else {
            c.DataRoot = q + c.AppFolderName + L"\\";
            LocateInAppData(c.MainWindow, c.AppFolderName + L"\\lan\\english.cnv");
        }
        EnsureTrailingSeparator(c.DataRoot);
    });
}

// When the destination has moved away from the first-guessed application directory (the user chose
// another one, or the search found the application elsewhere), the whole update follows it: the
// agreement, the backup and the data files all land in the one installation the user picked.
void FollowMovedInstallation() {
    RunContext& c = Ctx();
    if (EqualsNoCase(c.InstallDir, c.AppDir)) return;
    c.AppDir = c.InstallDir;
    c.AppFolderName = LastPathElement(c.AppDir);
    InstalledVersionInfo v = ReadAndJudgeVersion(c.InstallDir);
    SetMainWindowCaption(c.SetupTitle + VersionCaption(FormatText(L"resINSTTO"), v));
    SettleDataRoot();
}

// The data root the run will use for an application directory, found as SettleDataRoot finds it but
// without changing anything.
std::wstring DataRootFor(const std::wstring& appDir) {
    RunContext& c = Ctx();
    if (EqualsNoCase(appDir, c.AppDir)) return c.DataRoot;
    std::wstring q = LocateInDocuments(c.MainWindow, LastPathElement(appDir) + L"\\kstrvfw.set");
    if (q.empty() || !IsDirectoryPresent(q)) return appDir;
    return q + LastPathElement(appDir) + L"\\";
}

// Checked before anything is written: a destination too long for the platform's services would have
// the run fail half-way, with stray temporary files in the installation. The user may choose another
// destination (unless the medium fixes it) or end the run.
bool DestinationPathsFit() {
    RunContext& c = Ctx();
    RunDestinations d;
    d.sourceDir = c.SourceDir;
    d.installDir = c.InstallDir;
    EnsureTrailingSeparator(d.installDir);
    d.appDir = d.installDir;
    d.dataRoot = DataRootFor(d.installDir);
    EnsureTrailingSeparator(d.dataRoot);
    d.backup = !c.SkipBackup;
    const std::vector<WrittenDir> dirs = DirectoriesWritten(d);
    if (ExceededPathLimit(dirs) == 0) return true;

    // The user is told how long a destination may be, not the platform's path limit, which says
    // nothing about the destination typed.
    const size_t longest = LongestFittingDestination(dirs, d.installDir);
    std::wstring text = FormatText(L"resDESTTOOLONG", {{L"|1", d.installDir}, {L"|2", std::to_wstring(longest)}});
    if (c.ForceUseDefDir) {
        ShowMessage(text, kIconStop, c.MessageTitle);
        ExitUpdate(c.MainWindow, ExitReason::Failed);
    }
    if (ShowMessage(text + c.LFLF + FormatText(L"resDESTTOOLONGASK"), kStyleYesNo + kIconExclamation, c.MessageTitle) !=
        kAnswerYes)
        ExitUpdate(c.MainWindow, ExitReason::UserChoseToQuit);
    return false;
}

}  // namespace

[[noreturn]] void UpdateSequence() {
    RunContext& c = Ctx();
    HWND main = c.MainWindow;
    InstalledVersionInfo version{};

    // Locate the installation.
    std::wstring p;
    RunStep([&] { p = LookupAppPath(c.AppExe); });
    RunStep([&] {
        c.AppDir = p.empty() ? GetShellFolderPath(c.MainWindow, CSIDL_PROGRAM_FILES) + L"\\Kestroval" : DirectoryOfPath(p);
    });
    RunStep([&] {
        c.AppFolderName = LastPathElement(c.AppDir);
        c.InstallDir = c.AppDir;
        EnsureTrailingSeparator(c.AppDir);
        EnsureTrailingSeparator(c.InstallDir);
    });
    RunStep([&] { version = ReadAndJudgeVersion(c.InstallDir); });
    RunStep([&] { SetMainWindowCaption(MainWindowCaption() + VersionCaption(FormatText(L"resINSTTO"), version)); });
    SettleDataRoot();

    // After a search the steps up to the agreement carry on past failures; otherwise they run under
    // the error handler.
    bool found = false;
    auto step = [&found](const std::function<void()>& s) {
        if (found) RunStep(s);
        else AttemptStep(s);
    };
    // The destination: chosen until the disk-space check passes and the paths fit, then the application
    // is looked for; a search that lands in a directory too long for the run goes back to the choice.
    for (;;) {
        for (;;) {
            RunStep([] { ShowBeginDialog(); });
            bool fits = true;
            RunStep([&] { fits = DestinationPathsFit(); });
            if (!fits) continue;
            RunStep([] { PrepareDiskSpaceTable(); });
            {
                ScopedHourglass busy;
                RunStep([] { ShowWaitMessage(FormatText(L"resDISKSPACE")); });
                // The destination's drives too, with what the update will write there: a drive too small
                // is met here, before the backup and the agreement, not file by file half-way through.
                RunStep([&] {
                    UpdatePlaces places;
                    places.sourceDir = c.SourceDir;
                    places.appDir = c.InstallDir;
                    EnsureTrailingSeparator(places.appDir);
                    places.dataRoot = DataRootFor(places.appDir);
                    EnsureTrailingSeparator(places.dataRoot);
                    places.backup = !c.SkipBackup;
                    places.oldApp = c.OldAppVersion;
                    places.sibling = HasNormalFile(places.appDir, L"VR_AUX.EXE");
                    AddUpdateSpace(places);
                });
                int32_t addSizes = 0;
                RunStep([&] { addSizes = ParseAddSizes(c.AddSizes); });
                RunStep([&] {
                    ComputeProgressBase(addSizes, c.SkipBackup, c.OldAppVersion, c.BytesExpected, c.BytesDone);
                });
                RunStep([] { CloseWaitMessage(); });
            }
            bool enough = true;
            RunStep([&] { enough = CheckDiskSpace(AcceptDiskSpaceShortage); });
            if (enough) break;
        }

        // Find the application when it is not where it was expected.
        found = false;
        RunStep([&] { found = HasNormalFile(c.InstallDir, c.AppExe); });
        if (!found) {
            RunStep([] {
                DefaultBeep();
                ShowWaitMessage(FormatText(L"resKESTROVAL"));
            });
            // Every hourglass of the run has ended by now, so the search opens under the arrow, as the
            // agreement does later.
            std::wstring hit;
            step([&] {
                hit = ShowSearchDialog(L"KSTRVFW.EXE");
                CloseWaitMessage();
            });
            bool moved = false;
            step([&] {
                if (!hit.empty()) {
                    c.InstallDir = DirectoryOfPath(hit);
                    EnsureTrailingSeparator(c.InstallDir);
                    moved = true;
                }
            });
            // A search that found nothing (or was stopped) leaves a destination the program may not be
            // in: filling a folder without it with a data tree is not what anyone asked for unasked.
            step([&] {
                if (hit.empty() && !HasNormalFile(c.InstallDir, c.AppExe) &&
                    ShowMessage(FormatText(L"resNOAPPFOUND", {{L"|1", c.InstallDir}}),
                                kStyleYesNo + kIconQuestion + kDefaultButton2, c.SetupTitle) != kAnswerYes)
                    ExitUpdate(main, ExitReason::UserChoseToQuit);
            });
            bool fits = true;
            if (moved) step([&] { fits = DestinationPathsFit(); });
            if (!fits) continue;
        }
        break;
    }
    step([] { FollowMovedInstallation(); });

    // Backup.
    std::wstring backupName;
    step([&] { c.SiblingInstalled = HasNormalFile(c.InstallDir, L"VR_AUX.EXE"); });
    step([&] {
        ShowCopyDialog();
        UpdateStatusBar(CopyDialogStatusPicture(), 0, true);
        UpdateStatusBar(CopyDialogStatusPicture(), SequenceProgressFraction(c.BytesDone, c.BytesExpected));
    });
    // The medium proves itself against its list before the installation is touched.
    step([] { CheckMediumBeforeUpdate(); });
    // Nothing planted where the user can write may aim the run elsewhere: the places it will change are
    // judged where they really lead before the first of them changes.
    step([] { CheckPlacesBeforeUpdate(); });
    // A run cut off before it ended is dealt with before this one writes anything: a new backup first
    // would split the user's originals between two backups, and the state before the cut-off run could
    // never come back.
    step([] { RecoverUnfinishedUpdates(); });
    step([&] { make_backup_of_Maindir(backupName, c.SiblingInstalled); });

    // The agreement, installed as NOTE.TXT and read before anything else changes.
    step([&] { BeginLogAction(L"PrivateFile", L"\"" + c.InstallDir + L"NOTE.TXT\""); });
    bool copied = false;
    step([&] { copied = CopyInstallFile(c.SourceDir + L"lan\\", c.InstallDir, c.AgreementFileName, L"NOTE.TXT"); });
    if (!copied) {
        ShowMessage(FormatText(L"resCANTCOPYLOG", {{L"|1", c.SourceDir + L"lan\\" + c.AgreementFileName}}), kIconStop,
                    c.MessageTitle);
        ExitUpdate(main, ExitReason::Failed);
    }
    bool loaded = false;
    step([&] { loaded = LoadAgreementText(c.InstallDir + L"note.txt"); });
    if (!loaded) {
        ShowMessage(FormatText(L"resCANTOPEN") + c.InstallDir + c.AgreementFileName, kIconStop, c.MessageTitle);
        ExitUpdate(main, ExitReason::Failed);
    }
    AgreementAnswer agreement = AgreementAnswer::None;
    step([&] { agreement = ShowAgreementDialog(); });
    // Declining is the user's answer, not a failure: message I says the run can be made again.
    if (agreement == AgreementAnswer::Declined) ExitUpdate(main, ExitReason::UserChoseToQuit);

    // The data update.
    {
        ScopedHourglass busy;
        for (const DataType& r : kDataTypes) {
            if (!TypeApplies(r)) continue;
            RunStep([&] {
                std::wstring s = r.Subdir;
                if (s.empty())
                    collect_inSrc_andCopy_toDest(c.SourceDir, c.AppDir, c.AppDir + backupName, r.InstalledExt,
                                                 r.MediumExt);
                else
                    collect_inSrc_andCopy_toDest(c.SourceDir + s, c.DataRoot + s, c.DataRoot + backupName + s,
                                                 r.InstalledExt, r.MediumExt);
            });
        }
        RunStep([] {
            UpdateStatusBar(CopyDialogStatusPicture(), 1, true);
            CloseCopyDialog();
        });
    }

    // End.
    RunStep([] {
        ShowWaitMessage(FormatText(L"resPROGMAN"));
        CloseWaitMessage();
    });
    RunStep([] { ActivateProgramManager(); });
    RunStep([&] {
        if (IsWithinLogAction()) {
            ShowMessage(FormatText(L"resSTILLWITHINACTION"), kIconExclamation, c.SetupTitle);
            ExitUpdate(main, ExitReason::Failed);
        }
    });
    ExitUpdate(main, ExitReason::Succeeded);
    EndProgram(6);
}
