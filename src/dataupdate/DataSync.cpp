// One file type of one data directory brought up to date from the medium, and the directory walks
// the backup shares with it.
#include <cstdint>
#include <limits>

#include "actions/Actions.h"
#include "dataupdate/DataUpdate.h"
#include "dataupdate/UndoJournal.h"
#include "dialogs/Dialogs.h"
#include "driver/RunContext.h"
#include "install/CopyInstall.h"
#include "install/MediumCheck.h"
#include "install/VersionInstall.h"
#include "platform/AttemptStep.h"
#include "platform/CaseRules.h"
#include "platform/DirList.h"
#include "platform/Events.h"
#include "platform/FileOps.h"
#include "platform/MediumNames.h"
#include "platform/Messages.h"
#include "platform/NameDigest.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "text/Text.h"

namespace {

// The caption of the one box this module shows directly instead of through ShowMessage. It is the
// program's own title, fixed like a compiled-in project title, so it stays the same whatever the
// executable on the medium was renamed to.
const wchar_t kProgramTitle[] = L"KUPDATE";

// abc.pr_ and abc.b.pr_ both belong to abc.
std::wstring BaseName(const std::wstring& name) { return name.substr(0, name.find(L'.')); }

int64_t FileLength(const std::wstring& path) { return FileLengthOf(path); }

// The backup copies this run has made: a second medium file of the same base name (a.pr_ and a.b.pr_)
// must not save the file the first one has just installed over the saved original. Kept as digests of
// the paths, a few bytes a file. The file system alone cannot tell: the backup directory is new for
// the run, but another program may put a file where a copy goes, and taking that for the saved
// original would lose the original.
NameDigestSet& SavedThisRun() {
    static NameDigestSet saved;
    return saved;
}

// 0 when `to` holds all of `from`, else the platform error; a copy that failed or came out short
// (a disk that fills up leaves a short or empty file) is removed, so no backup is ever a damaged one.
// `length` receives the copy's length.
DWORD SavingCopy(const std::wstring& from, const std::wstring& to, int64_t* length = nullptr) {
    if (DWORD error = CopyFileTo(from, to, true)) {
        // The target may be a part-written copy, or a file held by another program.
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION && error != ERROR_ACCESS_DENIED)
            DeleteFileAsIs(to);
        return error;
    }
    const int64_t copied = FileLength(to);
    if (copied != FileLength(from)) {
        DeleteFileEvenReadOnly(to);
        return ERROR_DISK_FULL;
    }
    if (length) *length = copied;
    SavedThisRun().Insert(NameDigest(to));
    return 0;
}

// What the question says about a backup copy that could not be made: the reason, in the words the
// file copy uses for the same faults where it has them, and what it means for the file.
std::wstring BackupFailureText(DWORD error, const std::wstring& saved) {
    std::wstring reason;
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: reason = OutOfSpaceText(saved); break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: reason = FormatText(L"resSHARINGVIOLATION"); break;
    case ERROR_ACCESS_DENIED: reason = FormatText(L"resACCESSVIOLATION"); break;
    default: reason = SystemErrorText(error); break;
    }
    return reason + Ctx().LFLF + FormatText(L"resBACKUPCOPYFAILED", {{L"|1", saved}});
}

// What the question says when the journal could not take the change: without its line the change
// could not be undone, so it is not made.
std::wstring JournalFailureText(DWORD error) {
    return SystemErrorText(error) + Ctx().LFLF + FormatText(L"resUNDOLISTFAILED", {{L"|1", Ctx().UndoJournalPath}});
}

// Saves the installed file before it is replaced, and writes the change into the run's journal before
// it is made. True when the file may be changed; false when the user chose to skip the file, which
// must then stay as it is.
bool SaveBeforeReplacing(const std::wstring& installed, const std::wstring& saved) {
    for (;;) {
        DWORD error = 0;
        bool journalFailed = false;
        int64_t savedLength = -1;  // known when this attempt made the copy
        // Whether it can be opened or not: a file another program holds is no file the run creates,
        // and without its saved copy it must not be replaced.
        if (PathExists(installed)) {
            if (!SavedThisRun().Contains(NameDigest(saved))) {
                error = SavingCopy(installed, saved, &savedLength);
                // The backup tree was made before the update; a directory that went missing comes back.
                // Asked only when the copy says so: listing a backup directory of thousands of files
                // for every one of them would cost more than the copy.
                if (error == ERROR_PATH_NOT_FOUND) {
                    CreateDirectoryPath(saved.substr(0, saved.find_last_of(L'\\') + 1));
                    error = SavingCopy(installed, saved, &savedLength);
                }
                if (error == 0) {
                    OfferSavedCopy(installed, saved);
                    // The copy has just opened the installed file for reading and read it through.
                    NoteInstalledFileRead(installed);
                }
            }
            if (error == 0) journalFailed = (error = JournalBeforeReplacing(installed, saved, savedLength)) != 0;
        } else {
            journalFailed = (error = JournalBeforeCreating(installed)) != 0;
        }
        if (error == 0) return true;
        const std::wstring reason = journalFailed ? JournalFailureText(error) : BackupFailureText(error, saved);
        if (AskAboutFile(installed + Ctx().LFLF + reason) == FileAnswer::Skip) return false;
    }
}

void NoteNotUpdated(const std::wstring& installed) {
    std::vector<std::wstring>& list = Ctx().NotUpdated;
    for (const std::wstring& p : list)
        if (EqualsNoCase(p, installed)) return;
    list.push_back(installed);
}

// The progress count is a signed 32-bit number: a file that does not fit, or a sum that would leave
// the range, leaves the count as it was.
void AddToBytesDone(int64_t length) {
    if (length > std::numeric_limits<int32_t>::max()) return;
    int64_t sum = static_cast<int64_t>(Ctx().BytesDone) + (length < 0 ? -1 : length);
    if (sum > std::numeric_limits<int32_t>::max() || sum < std::numeric_limits<int32_t>::min()) return;
    Ctx().BytesDone = static_cast<int32_t>(sum);
}

}  // namespace

void ForgetSavedCopies() { SavedThisRun().Clear(); }

std::vector<std::wstring>& FileList() {
    static std::vector<std::wstring> names(1);
    return names;
}

void getfiles(std::wstring& curDirPath, const std::wstring& MyFilter) {
    if (curDirPath.empty() || curDirPath.back() != L'\\') curDirPath.push_back(L'\\');
    std::vector<std::wstring>& list = FileList();
    list.assign(1, std::wstring());
    try {
        ForEachEntry(curDirPath, MyFilter, [&](const DirEntry& e) {
            if (!e.IsNormalFile()) return true;
            YieldToEvents();
            list.emplace_back(e.name);
            return true;
        });
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        // The names found so far stay.
    }
}

void collect_inSrc_andCopy_toDest(const std::wstring& SrcDir, const std::wstring& DestDir, const std::wstring& backdir,
                                  std::wstring filext, std::wstring filex_) {
    std::wstring srcDir = SrcDir;
    AttemptStep([&] { getfiles(srcDir, L"*" + filex_); });
    // By index and re-checked every time: the list belongs to the whole program.
    for (size_t i = 1; i < FileList().size(); ++i) {
        std::wstring base;
        std::wstring installed;
        AttemptStep([&] {
            base = BaseName(FileList()[i]);
            installed = DestDir + base + filext;
        });
        // A file the medium's list does not name was never proven sound: it stays off the installation.
        // Nor does a device name (COM1.txt opens the serial port, and its read would hold the run), with
        // or without a list.
        bool allowed = true;
        AttemptStep([&] { allowed = !IsReservedDeviceName(base + filex_) && MediumListAllows(srcDir, base + filex_); });
        if (!allowed) {
            AttemptStep([&] { NoteNotUpdated(installed); });
            continue;
        }
        // The user asked for a backup: a file that cannot be saved first is not replaced.
        bool saved = true;
        if (!Ctx().SkipBackup) {
            saved = false;
            AttemptStep([&] { saved = SaveBeforeReplacing(installed, backdir + base + filext); });
        }
        bool copied = false;
        if (saved) {
            AttemptStep([&] { BeginLogAction(L"PrivateFile", L"\"" + installed + L"\""); });
            // A copy that failed outright is as good as one that reported failure: the user hears of it.
            AttemptStep([&] {
                const CopyOutcome outcome = CopyInstallFileOutcome(srcDir, DestDir, base + filex_, base + filext);
                copied = outcome != CopyOutcome::NotInstalled;
                if (outcome == CopyOutcome::Installed) ++Ctx().DataFilesChanged;
            });
        }
        if (!copied) {
            AttemptStep([&] { NoteNotUpdated(installed); });
            // Once the user chose to skip failing files without being asked, the end message lists them.
            if (!Ctx().SkipFailedFiles)
                AttemptStep([&] {
                    ShowPlainMessageBox(FormatText(L"resCANTWRITE") + L" " + base + filext, kIconExclamation,
                                        kProgramTitle);
                });
        }
        AttemptStep([&] { myStatusUpdate(installed); });
        AttemptStep([] { YieldToEvents(); });
    }
}

void collect_inSrc_andCopyAll_toDest(const std::wstring& FromDir, const std::wstring& ToDir) {
    std::wstring fromDir = FromDir;
    AttemptStep([&] { getfiles(fromDir, L"*.*"); });
    for (size_t i = 1; i < FileList().size(); ++i)
        AttemptStep([&] { SavingCopy(fromDir + FileList()[i], ToDir + FileList()[i]); });
}

void myStatusUpdate(const std::wstring& fullfil_N_path) {
    RunContext& c = Ctx();
    AttemptStep([&] { AddToBytesDone(FileLength(fullfil_N_path)); });
    AttemptStep([&] { SetCopyDialogFile(fullfil_N_path); });
    AttemptStep([&c] {
        // Nothing expected gives a quotient that is no number (or infinite); the bar then keeps what
        // it shows rather than printing nonsense.
        if (c.BytesExpected == 0) return;
        float fraction = static_cast<float>(static_cast<double>(c.BytesDone) / static_cast<double>(c.BytesExpected));
        UpdateStatusBar(CopyDialogStatusPicture(), fraction);
    });
    AttemptStep([] { BringCopyDialogToFront(); });
    AttemptStep([] { YieldToEvents(); });
}
