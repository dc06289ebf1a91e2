// Installs one medium file through the version-checked install: waits for the source, prepares the
// destination, reads the result flags, retries forced where that helps and asks the user otherwise.
#include "install/CopyInstall.h"

#include "actions/Actions.h"
#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "install/DestDirs.h"
#include "install/MediumCheck.h"
#include "install/VersionInstall.h"
#include "platform/AttemptStep.h"
#include "platform/CaseRules.h"
#include "platform/EndProgram.h"
#include "platform/FileOps.h"
#include "platform/HeldSource.h"
#include "runstate/Messages.h"
#include "platform/OsFamily.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/StepTimes.h"
#include "text/Text.h"

namespace {

enum class CopyState { Undecided, Installed, Skipped, KeptInstalled };

constexpr UINT kTempNameChars = 255;

struct FileJustRead {
    std::wstring path;
};
std::wstring& InstalledFileJustRead() { return PerRun<FileJustRead>().path; }

// An empty file under the final name, so that the 8.3 form of the name exists. Never opened over an
// existing file: one that could not be opened for reading may still hold data. Returns whether this
// call made it; the exit path removes it too when the run ends while the file is undecided.
bool CreatePlaceholder(const std::wstring& path) {
    const bool made = CreateNewEmptyFile(path);
    if (made) ProgressToWrite().InstallPlaceholder = path;
    ClearLastError();
    return made;
}

struct Names {
    std::wstring srcDir, srcName, destDir, destName;
};

// The Windows 95 family's service takes 8.3 names only.
Names ShortNames(const Names& n) {
    return {ToShortPath(n.srcDir), FileNameOfPath(ToShortPath(n.srcDir + n.srcName)), ToShortPath(n.destDir),
            FileNameOfPath(ToShortPath(n.destDir + n.destName))};
}

CopyState ToCopyState(FileAnswer answer) {
    return answer == FileAnswer::Skip ? CopyState::Skipped : CopyState::Undecided;
}
// One attempt's result by the flag table; sets forcing for the attempts after it.
CopyState TreatResult(DWORD flags, bool& force, const std::wstring& destDir, const std::wstring& installedName,
                      const std::wstring& destName) {
    const RunContext& c = Run();
    const std::wstring destPath = destDir + destName;
    FlagTreatment row = TreatInstallFlags(flags);
    if (row.force) force = true;
    switch (row.action) {
    case FlagAction::Installed:
        // The Windows 95 family's service put the file under its 8.3 name; on the NT family both
        // names are the same and there is nothing to rename.
        if (installedName != destName) MoveFileTo(destDir + installedName, destPath, false);
        return CopyState::Installed;
    case FlagAction::KeepInstalled: return CopyState::KeptInstalled;
    case FlagAction::RetryForced: return CopyState::Undecided;
    case FlagAction::Ask: {
        std::wstring reason = row.appendDrive ? OutOfSpaceText(destDir) : FormatText(row.key);
        return ToCopyState(AskAboutFile(destPath + c.settings.LFLF + reason));
    }
    case FlagAction::Fatal: break;
    }
    // The user has chosen to skip the files that cannot be installed without being asked again.
    if (ProgressToWrite().SkipFailedFiles) return CopyState::Skipped;
    std::wstring text = row.key ? FormatText(row.key) + FormatText(L"resNOINSTALL") : FormatText(L"resNOINSTALL");
    ShowMessage(text, kIconExclamation, c.settings.SetupTitle);
    return CopyState::Skipped;
}

void CloseLogAction(CopyState state) {
    if (state == CopyState::Installed || state == CopyState::KeptInstalled) {
        AddLogNote(FormatText(state == CopyState::Installed ? L"resLOG_FILECOPIED" : L"resLOG_FILEUPTODATE"));
        CommitLogAction();
    } else {
        AbortLogAction();
    }
}

// Reads the medium file once more, now, and keeps it open with read sharing only until it is installed,
// so that what the platform installs is what was compared with the medium's list. A file that differs
// from the list is reported as the damaged medium is (Retry reads it again, Cancel ends the run); false
// when it is not to be installed. One that cannot be opened or read is left to the install to report.
bool HoldMatchingSource(const std::wstring& path, HeldSource& held) {
    const RunContext& c = Run();
    for (;;) {
        held = HoldSource(path, !path.empty() && path.back() == L'_');
        if (!held.Valid() || MediumFileMatchesList(path, held.size, held.sha256)) return true;
        held.handle.Close();
        if (ProgressToWrite().SkipFailedFiles) return false;
        const bool onMedium = path.size() > c.settings.SourceDir.size() && EqualsNoCase(path.substr(0, c.settings.SourceDir.size()), c.settings.SourceDir);
        const std::wstring message = onMedium ? MediumDamagedMessage(c.settings.SourceDir, {path.substr(c.settings.SourceDir.size())})
                                              : MediumDamagedMessage(L"", {path});
        if (ShowMessage(message, kExclamationRetryCancel, c.settings.MessageTitle) != kAnswerRetry)
            ExitUpdate(ExitWindow(), ExitReason::UserChoseToQuit);
    }
}

// The guard goes by the verdict of the held read for as long as the file is held.
struct SourceOffer {
    SourceOffer(const std::wstring& path, const HeldSource& held) {
        OfferCheckedSource(path, held.Valid() ? held.verdict : SourceCheck::Unreadable);
    }
    ~SourceOffer() { WithdrawCheckedSource(); }
    SourceOffer(const SourceOffer&) = delete;
    SourceOffer& operator=(const SourceOffer&) = delete;
};

}  // namespace

std::wstring OutOfSpaceText(const std::wstring& path) {
    std::wstring text = FormatText(L"resOUTOFSPACE");
    if (!text.empty() && text.back() != L' ') text += L' ';
    return text + path.substr(0, 2);
}

FileAnswer AskAboutFile(const std::wstring& message) {
    const RunContext& c = Run();
    // The warning promised that later files would be skipped without asking.
    if (ProgressToWrite().SkipFailedFiles) return FileAnswer::Skip;
    int answer = ShowMessage(message, kExclamationAbortRetryIgnore, c.settings.SetupTitle);
    if (answer == kAnswerAbort) {
        ExitUpdate(ExitWindow(), ExitReason::FailedAskToQuit);  // returns only when the user does not want to quit
        return FileAnswer::Retry;
    }
    if (answer != kAnswerIgnore) return FileAnswer::Retry;
    if (ProgressToWrite().IgnoreWarningShown) return FileAnswer::Skip;
    ProgressToWrite().IgnoreWarningShown = true;
    if (ShowMessage(message + c.settings.LFLF + FormatText(L"resWARNIGNORE"), kQuestionYesNoDefaultNo, c.settings.SetupTitle) != kAnswerYes)
        return FileAnswer::Retry;
    ProgressToWrite().SkipFailedFiles = true;
    return FileAnswer::Skip;
}

bool WaitForSourceFile(const std::wstring& path) {
    const RunContext& c = Run();
    // Its attributes first (the hold that follows opens and reads it anyway); the open is asked only
    // when they do not find it, and the question is the same.
    while (!IsFileFoundByAttributes(path) && !IsFilePresent(path)) {
        int answer = ShowMessage(FormatText(L"resCANTOPEN") + c.settings.LFLF + path, kExclamationAbortRetryIgnore, c.settings.MessageTitle);
        if (answer == kAnswerIgnore) return false;
        if (answer == kAnswerAbort) ExitUpdate(ExitWindow(), ExitReason::FailedAskToQuit);
    }
    return true;
}

bool WaitForSourceDirectory(const std::wstring& dir, const std::function<bool()>& listed) {
    const RunContext& c = Run();
    while (!listed()) {
        int answer = ShowMessage(FormatText(L"resCANTOPEN") + c.settings.LFLF + dir, kExclamationAbortRetryIgnore, c.settings.MessageTitle);
        if (answer == kAnswerIgnore) return false;
        if (answer == kAnswerAbort) ExitUpdate(ExitWindow(), ExitReason::FailedAskToQuit);
    }
    return true;
}

void NoteInstalledFileRead(const std::wstring& path) { InstalledFileJustRead() = path; }

bool CopyInstallFile(const std::wstring& srcDir, const std::wstring& destDir, const std::wstring& srcName,
                     const std::wstring& destName) {
    return CopyInstallFileOutcome(srcDir, destDir, srcName, destName) != CopyOutcome::NotInstalled;
}

namespace {

// The checks of the names and paths before anything is held or written. A source that is not there is
// asked about (Ignore skips the file); a destination path too long for the platform ends the run, as
// every other file of the directory would fail the same way. False when the file is not installed,
// with its log action closed.
bool NamesFit(const std::wstring& srcPath, const std::wstring& destPath) {
    const RunSettings& s = Run().settings;
    if (!WaitForSourceFile(srcPath)) {
        AbortLogAction();
        return false;
    }
    if (IsPathLengthValid(destPath)) return true;
    // Closed before the end is told: the end finds no action of a file left open.
    AbortLogAction();
    ShowMessage(FormatText(L"resCANTCOPYPATHTOOLONG") + s.LFLF + FormatText(L"resCHOOSENEWDEST") + s.LFLF + destPath, kStyleOK,
                s.MessageTitle);
    ExitUpdate(ExitWindow(), ExitReason::Failed);
    return false;
}

// Every file of a data type goes into the same directory; its long form is asked for once. A directory
// whose long form cannot be had is used as given.
struct LongDirectory {
    std::wstring given, longForm;
};
std::wstring LongDestDirectory(const std::wstring& given) {
    LongDirectory& last = PerRun<LongDirectory>();
    if (!last.longForm.empty() && given == last.given) return last.longForm;
    try {
        const std::wstring longForm = ToLongPath(given);
        last = {given, longForm};
        return longForm;
    } catch (const RunError&) {
        return given;
    }
}

// What the install call and its retries came to.
struct Attempts {
    CopyState state = CopyState::Undecided;
    DWORD flags = 0;
    bool madePlaceholder = false;
    // The run was ended inside the attempts: nothing after them touches the installation.
    bool runEnded = false;
};

// The install call, once and again (forced, or after Retry) until the file is decided. Each result is
// treated by the flag table, which asks where the user can help; a failure of the platform's service
// itself, or of the 8.3 names it needs on the Windows 95 family, ends the run.
Attempts InstallWithRetries(const std::wstring& srcDir, const std::wstring& srcName, const std::wstring& destDir,
                            const std::wstring& destName, bool knownPresent) {
    const RunSettings& s = Run().settings;
    const std::wstring destPath = destDir + destName;
    RunProgress& progress = ProgressToWrite();
    progress.InstallTempName.assign(kTempNameChars, L'\0');
    progress.InstallTempDir = destDir;
    UINT bufferLength = kTempNameChars;
    bool force = false;
    Attempts a;
    while (a.state == CopyState::Undecided) {
        Names names{srcDir, srcName, destDir, destName};
        if (!knownPresent && !IsFilePresent(destPath) && CreatePlaceholder(destPath)) a.madePlaceholder = true;
        knownPresent = false;
        if (!IsWinNTFamily()) {
            try {
                names = ShortNames(names);
            } catch (const RunError& e) {
                ShowMessage(e.text + s.LFLF + FormatText(L"resUNEXPECTED"), kIconExclamation, s.SetupTitle);
                ExitUpdate(ExitWindow(), ExitReason::Failed);
                a.runEnded = true;
                return a;
            }
        }
        try {
            a.flags = ActiveVersionInstaller().Install(force ? VIFF_FORCEINSTALL : 0, names.srcName, names.destName,
                                                       names.srcDir, names.destDir, progress.InstallTempName, bufferLength);
        } catch (const ProgramEnded&) {
            throw;
        } catch (...) {
            ExitUpdate(ExitWindow(), ExitReason::Failed);
            a.runEnded = true;
            return a;
        }
        a.state = TreatResult(a.flags, force, destDir, names.destName, destName);
    }
    return a;
}

// The outcome: the service's temporary copy removed, a placeholder of a file not installed removed
// (nothing is left in the installation that was not there before), the log action closed.
CopyOutcome Outcome(const Attempts& a, const std::wstring& destDir, const std::wstring& destName) {
    if (a.runEnded) return CopyOutcome::NotInstalled;
    if (a.flags & VIF_TEMPFILE) {
        std::wstring temp = StripAtNul(ProgressToWrite().InstallTempName);
        if (!temp.empty() && temp.front() == L'\\') temp.erase(0, 1);
        if (!temp.empty()) DeleteFileAsIs(destDir + temp);
    }
    if (a.state == CopyState::Skipped && a.madePlaceholder) DeleteFileIfEmpty(destDir + destName);
    ProgressToWrite().InstallPlaceholder.clear();
    {
        KU_STEP("install: outcome: log action closed");
        CloseLogAction(a.state);
    }
    switch (a.state) {
    case CopyState::Installed: return CopyOutcome::Installed;
    case CopyState::KeptInstalled: return CopyOutcome::UpToDate;
    default: return CopyOutcome::NotInstalled;
    }
}

}  // namespace

CopyOutcome CopyInstallFileOutcome(const std::wstring& srcDir, const std::wstring& destDirGiven,
                                   const std::wstring& srcName, const std::wstring& destName, bool destinationHeld) {
    // Taken first, so that a note never outlives the install it was made for.
    std::wstring justRead;
    std::swap(justRead, InstalledFileJustRead());
    {
        KU_STEP("install: names fit, source there");
        if (!NamesFit(srcDir + srcName, destDirGiven + destName)) return CopyOutcome::NotInstalled;
    }
    HeldSource held;
    {
        KU_STEP("install: source held and hashed");
        if (!HoldMatchingSource(srcDir + srcName, held)) {
            AbortLogAction();
            return CopyOutcome::NotInstalled;
        }
    }
    const SourceOffer offer(srcDir + srcName, held);
    std::wstring destDir;
    {
        KU_STEP("install: destination directory");
        if (!destinationHeld) EnsureDestDirectory(destDirGiven);
        destDir = LongDestDirectory(destDirGiven);
    }
    // The first attempt need not ask whether a file can be read that has just been read.
    const bool knownPresent = !justRead.empty() && EqualsNoCase(justRead, destDirGiven + destName);
    const Attempts attempts = InstallWithRetries(srcDir, srcName, destDir, destName, knownPresent);
    KU_STEP("install: outcome");
    return Outcome(attempts, destDir, destName);
}

void RemoveCopyLeftovers() {
    AttemptStep([] {
        const RunProgress& p = Run().progress;
        std::wstring name = StripAtNul(p.InstallTempName);
        if (!name.empty() && name.front() == L'\\') name.erase(0, 1);
        // Only ever the service's own temporary copy: the buffer may hold anything after a call that
        // did not use it, and the installed file of the same directory must never be taken for it.
        if (IsVersionTempName(name)) {
            std::wstring dir = p.InstallTempDir;
            EnsureTrailingSeparator(dir);
            DeleteFileAsIs(dir + name);
        }
    });
    // The empty file of a copy that the end of the run interrupted was never the user's.
    AttemptStep([] {
        RunProgress& p = ProgressToWrite();
        DeleteFileIfEmpty(p.InstallPlaceholder);
        p.InstallPlaceholder.clear();
    });
}
