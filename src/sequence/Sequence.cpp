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
#include "platform/StepTimes.h"
#include "shell/Shell.h"
#include "text/Text.h"

namespace {

// Whether this run installs files of the type: the application's version and the sibling tool decide.
bool TypeApplies(const DataType& type, const UpdatePlaces& places) {
    if (type.NeedsNewerApp && places.oldApp) return false;
    if (type.NeedsSiblingTool && !places.sibling) return false;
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
    const RunSettings& settings = Run().settings;
    RunDestination& d = DestinationToWrite();
    VS_FIXEDFILEINFO record{};
    InstalledVersionInfo v{};
    d.OldAppVersion = false;
    if (ReadFileVersion(dir + L"\\" + settings.AppExe, record)) {
        v = ReadInstalledVersion(record);
        if (v.value <= 3.6f) d.OldAppVersion = true;
        if (v.value < 3.0f)
            ShowMessage(FormatText(L"resLOG_UPDATEOUT", {{L"|1", FormatSingle(v.value)}}), kStyleOK, settings.SetupTitle);
    } else {
        v = ReadInstalledVersion(record);
    }
    return v;
}

// Where the application keeps its data: a documents folder holding its settings file, else the
// application directory itself.
void SettleDataRoot() {
    const HWND main = Run().windows.MainWindow;
    RunDestination& d = DestinationToWrite();
    AttemptStep([&d] {
        EnsureTrailingSeparator(d.InstallDir);
        // Only the file in the installation itself: through a link it would be another one.
        DeleteFileWithin(d.InstallDir + L"update.log", d.InstallDir);
    });
    std::wstring q;
    AttemptStep([&] { q = LocateInDocuments(main, d.AppFolderName + L"\\kstrvfw.set"); });
    AttemptStep([&] {
        if (q.empty() || !IsDirectoryPresent(q)) {
            d.DataRoot = d.AppDir;
        } else {
            d.DataRoot = q + d.AppFolderName + L"\\";
            LocateInAppData(main, d.AppFolderName + L"\\lan\\english.cnv");
        }
        EnsureTrailingSeparator(d.DataRoot);
    });
}

// When the destination has moved away from the first-guessed application directory (the user chose
// another one, or the search found the application elsewhere), the whole update follows it: the
// agreement, the backup and the data files all land in the one installation the user picked.
void FollowMovedInstallation() {
    RunDestination& d = DestinationToWrite();
    if (EqualsNoCase(d.InstallDir, d.AppDir)) return;
    d.AppDir = d.InstallDir;
    d.AppFolderName = LastPathElement(d.AppDir);
    InstalledVersionInfo v = ReadAndJudgeVersion(d.InstallDir);
    SetMainWindowCaption(Run().settings.SetupTitle + VersionCaption(FormatText(L"resINSTTO"), v));
    SettleDataRoot();
}

// The data root the run will use for an application directory, found as SettleDataRoot finds it but
// without changing anything.
std::wstring DataRootFor(const std::wstring& appDir) {
    const RunContext& c = Run();
    if (EqualsNoCase(appDir, c.destination.AppDir)) return c.destination.DataRoot;
    std::wstring q = LocateInDocuments(c.windows.MainWindow, LastPathElement(appDir) + L"\\kstrvfw.set");
    if (q.empty() || !IsDirectoryPresent(q)) return appDir;
    return q + LastPathElement(appDir) + L"\\";
}

// Checked before anything is written: a destination too long for the platform's services would have
// the run fail half-way, with stray temporary files in the installation. The user may choose another
// destination (unless the medium fixes it) or end the run.
bool DestinationPathsFit() {
    const RunContext& c = Run();
    RunDestinations d;
    d.sourceDir = c.settings.SourceDir;
    d.installDir = c.destination.InstallDir;
    EnsureTrailingSeparator(d.installDir);
    d.appDir = d.installDir;
    d.dataRoot = DataRootFor(d.installDir);
    EnsureTrailingSeparator(d.dataRoot);
    d.backup = !c.destination.SkipBackup;
    const std::vector<WrittenDir> dirs = DirectoriesWritten(d);
    if (ExceededPathLimit(dirs) == 0) return true;

    // The user is told how long a destination may be, not the platform's path limit, which says
    // nothing about the destination typed.
    const size_t longest = LongestFittingDestination(dirs, d.installDir);
    std::wstring text = FormatText(L"resDESTTOOLONG", {{L"|1", d.installDir}, {L"|2", std::to_wstring(longest)}});
    if (c.settings.ForceUseDefDir) {
        ShowMessage(text, kIconStop, c.settings.MessageTitle);
        ExitUpdate(c.windows.MainWindow, ExitReason::Failed);
    }
    if (ShowMessage(text + c.settings.LFLF + FormatText(L"resDESTTOOLONGASK"), kStyleYesNo + kIconExclamation,
                    c.settings.MessageTitle) != kAnswerYes)
        ExitUpdate(c.windows.MainWindow, ExitReason::UserChoseToQuit);
    return false;
}

// ---- The phases of the sequence, in order ----

// How a step between the destination and the agreement meets a failure. When the application was
// found where the destination points, under the error handler (Retry, or Cancel and the quit
// question); after a search for it, carried past, so that a search the user stopped never ends in a
// message about a step it made pointless.
enum class StepPolicy { Handled, CarriedPast };

void Step(StepPolicy policy, const std::function<void()>& s) {
    if (policy == StepPolicy::Handled) RunStep(s);
    else AttemptStep(s);
}

// Where the installation is expected: the path the system knows for the application, else the usual
// folder under the program files. Every step runs under the error handler.
void LocateInstallation() {
    const RunContext& c = Run();
    RunDestination& d = DestinationToWrite();
    InstalledVersionInfo version{};
    std::wstring p;
    RunStep([&] { p = LookupAppPath(c.settings.AppExe); });
    RunStep([&] {
        d.AppDir = p.empty() ? GetShellFolderPath(c.windows.MainWindow, CSIDL_PROGRAM_FILES) + L"\\Kestroval"
                             : DirectoryOfPath(p);
    });
    RunStep([&] {
        d.AppFolderName = LastPathElement(d.AppDir);
        d.InstallDir = d.AppDir;
        EnsureTrailingSeparator(d.AppDir);
        EnsureTrailingSeparator(d.InstallDir);
    });
    RunStep([&] { version = ReadAndJudgeVersion(d.InstallDir); });
    RunStep([&] { SetMainWindowCaption(MainWindowCaption() + VersionCaption(FormatText(L"resINSTTO"), version)); });
    SettleDataRoot();
}

// The begin dialog until the paths fit and the disk-space check passes. Every step runs under the
// error handler; a destination too long goes back to the dialog (or ends the run, DestinationPathsFit).
void ChooseDestinationWithRoom() {
    const RunContext& c = Run();
    RunDestination& d = DestinationToWrite();
    for (;;) {
        RunStep([&] {
            const BeginChoice begun = ShowBeginDialog();
            d.InstallDir = begun.installDir;
            d.SkipBackup = begun.skipBackup;
        });
        bool fits = true;
        KU_MEMORY_MARK("destination chosen");
        RunStep([&] { fits = DestinationPathsFit(); });
        KU_MEMORY_MARK("destination paths fit");
        if (!fits) continue;
        RunStep([] { PrepareDiskSpaceTable(); });
        {
            ScopedHourglass busy;
            RunStep([] { ShowWaitMessage(FormatText(L"resDISKSPACE")); });
            // The destination's drives too, with what the update will write there: a drive too small
            // is met here, before the backup and the agreement, not file by file half-way through.
            RunStep([&] {
                UpdatePlaces places;
                places.sourceDir = c.settings.SourceDir;
                places.appDir = c.destination.InstallDir;
                EnsureTrailingSeparator(places.appDir);
                places.dataRoot = DataRootFor(places.appDir);
                EnsureTrailingSeparator(places.dataRoot);
                places.backup = !c.destination.SkipBackup;
                places.oldApp = c.destination.OldAppVersion;
                places.sibling = HasNormalFile(places.appDir, L"VR_AUX.EXE");
                AddUpdateSpace(places);
            });
            KU_MEMORY_MARK("update space added");
            int32_t addSizes = 0;
            RunStep([&] { addSizes = ParseAddSizes(c.settings.AddSizes); });
            RunStep([&] {
                RunProgress& progress = ProgressToWrite();
                ComputeProgressBase(addSizes, c.destination.SkipBackup, c.destination.OldAppVersion,
                                    progress.BytesExpected, progress.BytesDone);
            });
            RunStep([] { CloseWaitMessage(); });
        }
        bool enough = true;
        RunStep([&] { enough = CheckDiskSpace(AcceptDiskSpaceShortage); });
        if (enough) return;
    }
}

// The application looked for when it is not where the destination points. Returns how the steps up to
// the agreement meet a failure, and false in `fits` when a hit lands in a directory too long for the
// run (the choice is then made again).
StepPolicy FindApplication(bool& fits) {
    const RunContext& c = Run();
    RunDestination& d = DestinationToWrite();
    fits = true;
    bool found = false;
    RunStep([&] { found = HasNormalFile(c.destination.InstallDir, c.settings.AppExe); });
    if (found) return StepPolicy::Handled;
    const StepPolicy policy = StepPolicy::CarriedPast;
    RunStep([] {
        DefaultBeep();
        ShowWaitMessage(FormatText(L"resKESTROVAL"));
    });
    // Every hourglass of the run has ended by now, so the search opens under the arrow, as the
    // agreement does later.
    std::wstring hit;
    Step(policy, [&] {
        hit = ShowSearchDialog(L"KSTRVFW.EXE");
        CloseWaitMessage();
    });
    bool moved = false;
    Step(policy, [&] {
        if (!hit.empty()) {
            d.InstallDir = DirectoryOfPath(hit);
            EnsureTrailingSeparator(d.InstallDir);
            moved = true;
        }
    });
    // A search that found nothing (or was stopped) leaves a destination the program may not be
    // in: filling a folder without it with a data tree is not what anyone asked for unasked.
    Step(policy, [&] {
        if (hit.empty() && !HasNormalFile(c.destination.InstallDir, c.settings.AppExe) &&
            ShowMessage(FormatText(L"resNOAPPFOUND", {{L"|1", c.destination.InstallDir}}),
                        kStyleYesNo + kIconQuestion + kDefaultButton2, c.settings.SetupTitle) != kAnswerYes)
            ExitUpdate(c.windows.MainWindow, ExitReason::UserChoseToQuit);
    });
    if (moved) Step(policy, [&] { fits = DestinationPathsFit(); });
    return policy;
}

// The places of the update, final once the installation has been followed and the sibling tool looked
// for: read from the record here, once, and handed down to every step after. Failures as `policy` says.
UpdatePlaces SettlePlaces(StepPolicy policy) {
    Step(policy, [] { DestinationToWrite().SiblingInstalled = HasNormalFile(Run().destination.InstallDir, L"VR_AUX.EXE"); });
    return PlacesOfTheRun(Run());
}

// The medium proves itself, the places are judged, an unfinished run is dealt with, and the backup is
// made. Returns the backup directory's name, empty when there is none (and then `places` keeps no
// backup). Failures as `policy` says.
std::wstring CheckMediumAndBackUp(StepPolicy policy, UpdatePlaces& places) {
    const RunContext& c = Run();
    std::wstring backupName;
    Step(policy, [&] {
        ShowCopyDialog();
        UpdateStatusBar(CopyDialogStatusPicture(), 0, true);
        UpdateStatusBar(CopyDialogStatusPicture(), SequenceProgressFraction(c.progress.BytesDone, c.progress.BytesExpected));
    });
    KU_MEMORY_MARK("copy dialog shown");
    // The medium proves itself against its list before the installation is touched.
    Step(policy, [] { CheckMediumBeforeUpdate(); });
    KU_MEMORY_MARK("medium checked");
    // Nothing planted where the user can write may aim the run elsewhere: the places it will change are
    // judged where they really lead before the first of them changes.
    Step(policy, [&] { CheckPlacesBeforeUpdate(places); });
    // A run cut off before it ended is dealt with before this one writes anything: a new backup first
    // would split the user's originals between two backups, and the state before the cut-off run could
    // never come back.
    Step(policy, [&] { RecoverUnfinishedUpdates(places); });
    Step(policy, [&] {
        if (!make_backup_of_Maindir(places, backupName)) {
            DestinationToWrite().SkipBackup = true;
            places.backup = false;
        }
    });
    KU_MEMORY_MARK("backup made");
    return backupName;
}

// The agreement, installed as NOTE.TXT and read before anything else changes. Steps fail as `policy`
// says; an agreement that cannot be installed or read ends the run as failed, and declining it ends
// the run as the user's choice.
void AgreeToLicence(StepPolicy policy) {
    const RunContext& c = Run();
    const HWND main = c.windows.MainWindow;
    const std::wstring& installDir = c.destination.InstallDir;
    Step(policy, [&] { BeginLogAction(L"PrivateFile", L"\"" + installDir + L"NOTE.TXT\""); });
    bool copied = false;
    Step(policy, [&] {
        copied = CopyInstallFile(c.settings.SourceDir + L"lan\\", installDir, c.settings.AgreementFileName, L"NOTE.TXT");
    });
    if (!copied) {
        ShowMessage(FormatText(L"resCANTCOPYLOG", {{L"|1", c.settings.SourceDir + L"lan\\" + c.settings.AgreementFileName}}),
                    kIconStop, c.settings.MessageTitle);
        ExitUpdate(main, ExitReason::Failed);
    }
    bool loaded = false;
    Step(policy, [&] { loaded = LoadAgreementText(installDir + L"note.txt"); });
    if (!loaded) {
        ShowMessage(FormatText(L"resCANTOPEN") + installDir + c.settings.AgreementFileName, kIconStop,
                    c.settings.MessageTitle);
        ExitUpdate(main, ExitReason::Failed);
    }
    AgreementAnswer agreement = AgreementAnswer::None;
    Step(policy, [&] { agreement = ShowAgreementDialog(); });
    // Declining is the user's answer, not a failure: message I says the run can be made again.
    if (agreement == AgreementAnswer::Declined) ExitUpdate(main, ExitReason::UserChoseToQuit);
    KU_MEMORY_MARK("agreement answered");
}

// The data files type by type, each type under the error handler; a file's own failures are met
// inside (the Abort/Retry/Ignore question). Without a backup no type has a backup directory.
void UpdateData(const UpdatePlaces& places, const std::wstring& backupName) {
    const std::wstring& source = places.sourceDir;
    const std::wstring& appDir = places.appDir;
    const std::wstring& dataRoot = places.dataRoot;
    auto backupOf = [&](const std::wstring& root, const std::wstring& sub) {
        return places.backup ? root + backupName + sub : std::wstring();
    };
    ScopedHourglass busy;
    for (const DataType& r : kDataTypes) {
        if (!TypeApplies(r, places)) continue;
        RunStep([&] {
            std::wstring s = r.Subdir;
            if (s.empty())
                collect_inSrc_andCopy_toDest(source, appDir, backupOf(appDir, s), r.InstalledExt, r.MediumExt);
            else
                collect_inSrc_andCopy_toDest(source + s, dataRoot + s, backupOf(dataRoot, s), r.InstalledExt, r.MediumExt);
        });
    }
    RunStep([] {
        UpdateStatusBar(CopyDialogStatusPicture(), 1, true);
        CloseCopyDialog();
    });
}

// The end: the program manager is brought up, and an action still open fails the run; else it has
// succeeded. Every step runs under the error handler.
[[noreturn]] void EndRun() {
    const RunContext& c = Run();
    const HWND main = c.windows.MainWindow;
    RunStep([] {
        ShowWaitMessage(FormatText(L"resPROGMAN"));
        CloseWaitMessage();
    });
    RunStep([] { ActivateProgramManager(); });
    RunStep([&] {
        if (IsWithinLogAction()) {
            ShowMessage(FormatText(L"resSTILLWITHINACTION"), kIconExclamation, c.settings.SetupTitle);
            ExitUpdate(main, ExitReason::Failed);
        }
    });
    ExitUpdate(main, ExitReason::Succeeded);
    EndProgram(6);
}

}  // namespace

[[noreturn]] void UpdateSequence() {
    LocateInstallation();
    // The destination: chosen until the disk-space check passes and the paths fit, then the
    // application is looked for; a search that lands in a directory too long goes back to the choice.
    StepPolicy policy = StepPolicy::Handled;
    for (;;) {
        ChooseDestinationWithRoom();
        bool fits = true;
        policy = FindApplication(fits);
        if (fits) break;
    }
    Step(policy, [] { FollowMovedInstallation(); });
    UpdatePlaces places = SettlePlaces(policy);
    const std::wstring backupName = CheckMediumAndBackUp(policy, places);
    AgreeToLicence(policy);
    UpdateData(places, backupName);
    EndRun();
}
