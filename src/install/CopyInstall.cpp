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

CopyOutcome CopyInstallFileOutcome(const std::wstring& srcDir, const std::wstring& destDirGiven,
                                   const std::wstring& srcName, const std::wstring& destName) {
    const RunContext& c = Run();
    // Taken first, so that a note never outlives the install it was made for.
    std::wstring justRead;
    std::swap(justRead, InstalledFileJustRead());
    if (!WaitForSourceFile(srcDir + srcName)) {
        AbortLogAction();
        return CopyOutcome::NotInstalled;
    }
    if (!IsPathLengthValid(destDirGiven + destName)) {
        AbortLogAction();
        ShowMessage(FormatText(L"resCANTCOPYPATHTOOLONG") + c.settings.LFLF + FormatText(L"resCHOOSENEWDEST") + c.settings.LFLF +
                        destDirGiven + destName,
                    kStyleOK, c.settings.MessageTitle);
        ExitUpdate(ExitWindow(), ExitReason::Failed);
        return CopyOutcome::NotInstalled;
    }
    HeldSource held;
    if (!HoldMatchingSource(srcDir + srcName, held)) {
        AbortLogAction();
        return CopyOutcome::NotInstalled;
    }
    const SourceOffer offer(srcDir + srcName, held);
    EnsureDestDirectory(destDirGiven);
    std::wstring destDir = destDirGiven;
    // Every file of a data type goes into the same directory; its long form is asked for once.
    static std::wstring lastGiven, lastLong;
    if (!lastLong.empty() && destDirGiven == lastGiven) {
        destDir = lastLong;
    } else {
        try {
            destDir = ToLongPath(destDirGiven);
            lastGiven = destDirGiven;
            lastLong = destDir;
        } catch (const RunError&) {
        }
    }

    ProgressToWrite().InstallTempName.assign(kTempNameChars, L'\0');
    ProgressToWrite().InstallTempDir = destDir;
    UINT bufferLength = kTempNameChars;
    bool force = false;
    DWORD flags = 0;
    CopyState state = CopyState::Undecided;
    const std::wstring destPath = destDir + destName;

    bool madePlaceholder = false;
    // The first attempt need not ask whether a file can be read that has just been read.
    bool knownPresent = !justRead.empty() && EqualsNoCase(justRead, destDirGiven + destName);
    while (state == CopyState::Undecided) {
        Names names{srcDir, srcName, destDir, destName};
        if (!knownPresent && !IsFilePresent(destPath) && CreatePlaceholder(destPath)) madePlaceholder = true;
        knownPresent = false;
        if (!IsWinNTFamily()) {
            try {
                names = ShortNames(names);
            } catch (const RunError& e) {
                ShowMessage(e.text + c.settings.LFLF + FormatText(L"resUNEXPECTED"), kIconExclamation, c.settings.SetupTitle);
                ExitUpdate(ExitWindow(), ExitReason::Failed);
                return CopyOutcome::NotInstalled;
            }
        }
        try {
            flags = ActiveVersionInstaller().Install(force ? VIFF_FORCEINSTALL : 0, names.srcName, names.destName,
                                                     names.srcDir, names.destDir, ProgressToWrite().InstallTempName, bufferLength);
        } catch (const ProgramEnded&) {
            throw;
        } catch (...) {
            ExitUpdate(ExitWindow(), ExitReason::Failed);
            return CopyOutcome::NotInstalled;
        }

        state = TreatResult(flags, force, destDir, names.destName, destName);
    }

    if (flags & VIF_TEMPFILE) {
        std::wstring temp = StripAtNul(ProgressToWrite().InstallTempName);
        if (!temp.empty() && temp.front() == L'\\') temp.erase(0, 1);
        if (!temp.empty()) DeleteFileAsIs(destDir + temp);
    }
    // A file that was not installed leaves nothing in the installation that was not there before.
    if (state == CopyState::Skipped && madePlaceholder) DeleteFileIfEmpty(destPath);
    ProgressToWrite().InstallPlaceholder.clear();
    CloseLogAction(state);
    switch (state) {
    case CopyState::Installed: return CopyOutcome::Installed;
    case CopyState::KeptInstalled: return CopyOutcome::UpToDate;
    default: return CopyOutcome::NotInstalled;
    }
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
