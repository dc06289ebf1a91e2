// One file type of one data directory brought up to date from the medium, and the directory walks
// the backup shares with it.
#include <algorithm>
#include <optional>
#include <cstdint>
#include <functional>
#include <limits>

#include "actions/Actions.h"
#include "dataupdate/Containment.h"
#include "dataupdate/DataUpdate.h"
#include "dataupdate/Recovery.h"
#include "dataupdate/UndoJournal.h"
#include "runstate/Progress.h"
#include "runstate/RunContext.h"
#include "install/CopyInstall.h"
#include "install/MediumCheck.h"
#include "install/VersionInstall.h"
#include "platform/AttemptStep.h"
#include "platform/CaseRules.h"
#include "platform/DirList.h"
#include "platform/Events.h"
#include "platform/FileOps.h"
#include "core/MediumNames.h"
#include "runstate/Messages.h"
#include "platform/NameDigest.h"
#include "platform/PathGuard.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/StepTimes.h"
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
// must not save the file the first one has just installed over the saved original, nor a data file of
// the application directory one the backup of that directory saved. Kept as digests of the paths, a
// few bytes a file. The file system alone cannot tell: the backup directory is new for the run, but
// another program may put a file where a copy goes, and taking that for the saved original would lose
// the original. The copies of a data type are kept apart, by the type, for as long as it is updated:
// no two types install into the same directory under the same extension, so no other type asks.
struct SavedCopies {
    NameDigestSet saved;
};
NameDigestSet& SavedThisRun() { return PerRun<SavedCopies>().saved; }

// The files named among those not updated, as digests beside the list.
struct NamedNotUpdated {
    NameDigestSet named;
};

// What a backup copy made of the installed file: its length and SHA-256, for the journal.
struct SavedCopy {
    uint64_t length = 0;
    std::string sha256;
};

// The whole installed file into `out`, hashed as it is written: 0, else the platform error, a copy that
// came out short (a disk that fills up) taken for a full disk.
DWORD CopyWhole(const OpenedObject& from, HANDLE out, SavedCopy& copy) {
    KU_STEP("save: contents copied and hashed");
    const DWORD error = CopyHandleContents(from.handle.Get(), out, copy.length, copy.sha256);
    return !error && copy.length != from.size ? ERROR_DISK_FULL : error;
}

// 0 when `to`, a new file in the backup, holds all of the installed file, else the platform error.
// The copy is read through the handle that was checked and written into a file this call makes (never
// one that was there, link or not, and never one that landed outside the backup); a copy that failed
// or came out short (a disk that fills up) is removed again, so no backup is ever a damaged one.
//
// The copy is written under a temporary name of its own (kub*.tmp, in its backup root: a directory of
// a few names, where a new name costs no read of a directory of thousands) and takes its real name only
// when it is whole, never over a name that is taken: a run cut off in the
// middle of a copy leaves no short file under the name of a saved copy, which restored by hand would
// empty a good file. What it leaves, a start after it removes (Recovery.h).
DWORD SavingCopy(const OpenedObject& from, const std::wstring& to, const std::wstring& backupRoot, SavedCopy& copy) {
    if (!from.Valid()) return from.error ? from.error : ERROR_OPEN_FAILED;
    // Whether the name is free is not asked first: the rename below never takes a name that is taken (a
    // link too, or a second name of a file) and fails as a taken name, ERROR_FILE_EXISTS, and a directory
    // that is not there as ERROR_PATH_NOT_FOUND. Asked first, it was one more name that is not there in a
    // backup directory of thousands, a read of the whole directory under Wine, for every file. The
    // temporary name, made new at once, goes into the run's BACKUPnn itself for the same reason.
    KU_STEP("save: copy");
    std::wstring tempRoot = Roots().BackupRootOf(backupRoot);
    if (tempRoot.empty()) tempRoot = backupRoot;
    DWORD error = ERROR_FILE_EXISTS;
    ScopedFile out;
    for (int attempt = 0; attempt < 64 && error == ERROR_FILE_EXISTS; ++attempt) {
        const std::wstring temp = TemporaryFileNameIn(tempRoot, kSavingCopyPrefix);
        out = CreateNewFileWithin(temp, tempRoot, error);
        if (error == ERROR_ALREADY_EXISTS) error = ERROR_FILE_EXISTS;
    }
    if (!out.Valid()) return error ? error : ERROR_FILE_EXISTS;
    error = CopyWhole(from, out.Get(), copy);
    if (!error) {
        error = RenameNewWithin(out.Get(), to, backupRoot);
        // Removed through the handle by the rename when it landed outside.
        if (error == ERROR_BAD_PATHNAME) return error;
    }
    if (error) {
        DeleteThroughHandle(out.Get());
        return error;
    }
    return 0;
}

// The same copy made straight under its name in `backupDir`, the held and judged backup directory of the
// file's type: made relative to the handle it lands there whatever became of the path, and marked for
// deletion until it is whole, a run cut off in the middle leaves nothing under the name (the temporary
// file and its rename cost a new name in a small directory and a look-up in one of thousands, for every
// file). 0 or the platform error, as the copy by name gives them.
DWORD SavingCopyIn(const OpenedObject& from, const OpenedObject& backupDir, const std::wstring& to, SavedCopy& copy) {
    KU_STEP("save: copy");
    if (!from.Valid()) return from.error ? from.error : ERROR_OPEN_FAILED;
    DWORD error = 0;
    ScopedFile out;
    {
        KU_STEP("save: file made");
        out = CreatePendingFileIn(backupDir.handle.Get(), to.substr(to.find_last_of(L'\\') + 1), error);
    }
    if (!out.Valid()) return error ? error : ERROR_FILE_EXISTS;
    error = CopyWhole(from, out.Get(), copy);
    if (!error) error = KeepNewFile(out.Get());
    // Closed while still marked, a copy that failed goes with its handle.
    return error;
}

// A plain copy of an application directory file into the backup, by the same rules.
DWORD SavingCopy(const std::wstring& from, const std::wstring& to, const std::wstring& backupRoot) {
    InstalledFile installed = OpenInstalledFile(from, true);
    if (installed.verdict == PlaceVerdict::LeadsOut) return ERROR_BAD_PATHNAME;
    SavedCopy copy;
    const DWORD error = SavingCopy(installed.object, to, backupRoot, copy);
    if (!error) SavedThisRun().Insert(NameDigest(to));
    return error;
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
    return reason + Run().settings.LFLF + FormatText(L"resBACKUPCOPYFAILED", {{L"|1", saved}});
}

// What the question says when the journal could not take the change: without its line the change
// could not be undone, so it is not made.
std::wstring JournalFailureText(DWORD error) {
    return SystemErrorText(error) + Run().settings.LFLF + FormatText(L"resUNDOLISTFAILED", {{L"|1", Run().progress.UndoJournalPath}});
}

// The final path of the backup directory of one data type, under one of the run's backup roots; "" when
// it is not there or leads elsewhere.
std::wstring BackupRootFor(const std::wstring& backdir) {
    const std::wstring final = FinalPathOf(backdir);
    return final.empty() || Roots().BackupRootOf(final).empty() ? std::wstring() : final;
}

// Saves the installed file before it is replaced, and writes the change into the run's journal before
// it is made. True when the file may be changed; false when the user chose to skip the file, which
// must then stay as it is, or when it turned out to lead elsewhere.
// `readThrough`: the copy has just opened the installed file for reading and read it through.
// `backupDir`: the directory of `saved`, held and judged for the type; when it is not, the copy goes by name.
// `savedOfType`: the copies made for the type so far, which takes this one's too.
bool SaveBeforeReplacing(const std::wstring& installed, const std::wstring& saved, const std::wstring& backupRoot,
                         const OpenedObject* backupDir, NameDigestSet& savedOfType, InstalledFile& file,
                         bool& readThrough, const std::function<void()>& beforeAsking) {
    for (bool first = true;; first = false) {
        if (!first) {
            file = OpenInstalledFile(installed, true);
            if (file.verdict == PlaceVerdict::LeadsOut) {
                ReportRedirected(installed);
                return false;
            }
        }
        DWORD error = 0;
        bool journalFailed = false;
        // Whether it can be opened or not: a file another program holds is no file the run creates,
        // and without its saved copy it must not be replaced.
        if (file.verdict != PlaceVerdict::Missing) {
            SavedCopy copy;
            bool made = false;
            const uint64_t savedName = NameDigest(saved);
            if (!SavedThisRun().Contains(savedName) && !savedOfType.Contains(savedName)) {
                error = backupRoot.empty() ? ERROR_PATH_NOT_FOUND
                        : backupDir        ? SavingCopyIn(file.object, *backupDir, saved, copy)
                                           : SavingCopy(file.object, saved, backupRoot, copy);
                // The backup tree was made before the update; a directory that went missing comes back.
                // Asked only when the copy says so: listing a backup directory of thousands of files
                // for every one of them would cost more than the copy.
                if (error == ERROR_PATH_NOT_FOUND) {
                    CreateDirectoryPath(saved.substr(0, saved.find_last_of(L'\\') + 1));
                    const std::wstring root = BackupRootFor(saved.substr(0, saved.find_last_of(L'\\') + 1));
                    error = root.empty() ? ERROR_BAD_PATHNAME : SavingCopy(file.object, saved, root, copy);
                }
                if (error == 0) {
                    savedOfType.Insert(savedName);
                    made = true;
                    readThrough = true;
                }
            }
            KU_STEP("journal line");
            if (error == 0)
                journalFailed = (error = made ? JournalBeforeReplacing(installed, saved, copy.length, copy.sha256)
                                              : JournalBeforeReplacing(installed, saved)) != 0;
        } else {
            journalFailed = (error = JournalBeforeCreating(installed)) != 0;
        }
        if (error == 0) return true;
        const std::wstring reason = journalFailed ? JournalFailureText(error) : BackupFailureText(error, saved);
        // The installed file is let go while the user decides: another program may need it.
        file.object.handle.Close();
        beforeAsking();
        if (AskAboutFile(installed + Run().settings.LFLF + reason) == FileAnswer::Skip) return false;
    }
}

// A file saved and journaled that waits for the one flush of its batch's lines before it is installed.
struct WaitingFile {
    std::wstring base;
    std::wstring installed;
    size_t heldEntry = 0;
    bool journaled = false;   // it wrote lines among the journal's held ones (heldEntry)
    bool readThrough = false;  // its saved copy read the installed file through, and is offered to the install
};

// How many files are saved and journaled ahead of their installs, and for how long at most: one flush
// of the journal per batch instead of one per file. Measured on an ext4 disk under Wine (README, Speed):
// a flush costs about 1.5 ms there, half a file's two required calls; at 64 files it is 1 % of the update.
constexpr size_t kBatchFiles = 64;
constexpr unsigned long kBatchMilliseconds = 200;

// After a flush that failed, the file's lines once more with a flush of their own; false when the user
// chose to skip the file, which then stays as it is.
bool JournalAgain(const WaitingFile& w) {
    for (;;) {
        const DWORD error = RewriteHeldEntry(w.heldEntry);
        if (error == 0) return true;
        if (AskAboutFile(w.installed + Run().settings.LFLF + JournalFailureText(error)) == FileAnswer::Skip) {
            GiveUpHeldEntry(w.heldEntry);
            return false;
        }
    }
}

// A file is named once however often it failed. The digests stand in for a search of the list, which
// for a medium of 50,000 files taken away would cost more than the update.
void NoteNotUpdated(const std::wstring& installed) {
    NameDigestSet& named = PerRun<NamedNotUpdated>().named;
    std::vector<std::wstring>& list = ProgressToWrite().NotUpdated;
    if (named.Size() != list.size()) {
        named.Clear();
        for (const std::wstring& p : list) named.Insert(NameDigest(p));
    }
    if (named.Insert(NameDigest(installed))) list.push_back(installed);
}

// Lists the type's medium directory. One that the medium held at the check but that cannot be listed
// now (the medium taken away) is asked about as a missing medium file is, never passed over in silence;
// false when the user chose Ignore.
bool ListSource(std::wstring& srcDir, const std::wstring& filter, const MediumTypeFiles* held) {
    if (getfiles(srcDir, filter, held)) return true;
    if (!held || !held->expected || IsMediumDirectoryIgnored(srcDir)) return false;
    if (WaitForSourceDirectory(srcDir, [&] { return getfiles(srcDir, filter, held); })) return true;
    NoteMediumDirectoryIgnored(srcDir);
    return false;
}

// The files the medium held for the type that the update never reached (their directory could not be
// listed, or they vanished from it) count among the files not updated, as those that failed do.
void NoteUnreached(const MediumTypeFiles& held, const NameDigestSet& reached, const std::wstring& destDir,
                   const std::wstring& filext) {
    held.ForEachName([&](const std::wstring& name) {
        if (!reached.Contains(NameDigest(name))) NoteNotUpdated(destDir + BaseName(name) + filext);
    });
}

// The progress count is a signed 32-bit number: a file that does not fit, or a sum that would leave
// the range, leaves the count as it was.
void AddToBytesDone(int64_t length) {
    if (length > std::numeric_limits<int32_t>::max()) return;
    int64_t sum = static_cast<int64_t>(Run().progress.BytesDone) + (length < 0 ? -1 : length);
    if (sum > std::numeric_limits<int32_t>::max() || sum < std::numeric_limits<int32_t>::min()) return;
    ProgressToWrite().BytesDone = static_cast<int32_t>(sum);
}

// The yields to pending events at most this often: Cancel and a repaint are still answered within it
// plus one file. The label, the bar and the dialog's place less often: each showing paints the label and
// the bar at once, about 0.7 ms under Wine, and twenty a second are more than anyone can read; shown for
// every file they cost more than the file's own two calls (README, Speed).
constexpr unsigned long kYieldEveryMilliseconds = 15;
constexpr unsigned long kShowEveryMilliseconds = 50;

struct ShownTicks {
    unsigned long shown = 0;
    unsigned long yielded = 0;
};
unsigned long& LastShown() { return PerRun<ShownTicks>().shown; }
unsigned long& LastYield() { return PerRun<ShownTicks>().yielded; }

bool Due(unsigned long& last, unsigned long every) {
    const unsigned long now = TickMilliseconds();
    if (now - last < every) return false;
    last = now;
    return true;
}

// The yield of the loops, when one is due: to what the user does and what needs painting; the
// timers run with the showing of the progress, at its pace.
void YieldWhenDue() {
    if (Due(LastYield(), kYieldEveryMilliseconds)) YieldToWaitingEvents();
}

// The data update's error policy, one per job: a job that fails outright (a call that throws) is given
// up where it stands with the answer its call site names, and the update goes on with the next job and
// the next file. Only the end of the program passes through. A job's own questions (Retry, Ignore,
// Abort) are asked inside it, as before.
template <typename Answer, typename Job>
Answer OrElse(Answer fallback, Job&& job) {
    Answer answer = fallback;
    AttemptStep([&] { answer = job(); });
    return answer;
}

// Progress of one file done: counted always, shown when it is due or `always` (the last file of a
// directory, so that the dialog never stays on a file of one before). One job: a failure gives up the
// showing until the next file, never the update.
void ShowProgress(const std::wstring& installed, bool always) {
    KU_STEP("progress");
    AttemptStep([&] {
        ProgressDisplay().NoteFile(installed);
        if (!always && !Due(LastShown(), kShowEveryMilliseconds)) {
            {
                KU_STEP("progress: length counted");
                AddToBytesDone(FileLength(installed));
            }
            KU_STEP("progress: yield");
            YieldWhenDue();
            return;
        }
        LastShown() = TickMilliseconds();
        KU_MEMORY_MARK("file shown");
        KU_STEP("progress: shown");
        myStatusUpdate(installed);
        LastYield() = LastShown();
    });
}

// What the look at an installed file found before anything is done to it.
enum class Judged {
    Refused,   // the medium's list does not vouch for it, or its name is a device's: it stays off
    LeadsOut,  // through a link or a second name it is another file: it stays as it is
    Fits,      // it may be saved and replaced (or made)
};

// One file type of one data directory on its way from the medium into the installation: the medium
// directory listed, each file judged where it lies, saved with its journal lines, and installed in
// batches once those lines are on the disk.
class TypeUpdate {
public:
    TypeUpdate(const std::wstring& srcDir, const std::wstring& destDir, const std::wstring& backdir,
               const std::wstring& filext, const std::wstring& filex_)
        : srcDir_(srcDir), destDir_(destDir), backdir_(backdir), filext_(filext), filex_(filex_),
          backup_(!backdir.empty()) {
        if (srcDir_.empty() || srcDir_.back() != L'\\') srcDir_.push_back(L'\\');
    }

    void UpdateAll() {
        KU_STEP("file type");
        held_ = MediumFilesOf(srcDir_, filex_);
        // Job: listing the medium directory. A listing that fails leaves the names found so far.
        AttemptStep([&] {
            KU_STEP("medium directory listed");
            ListSource(srcDir_, L"*" + filex_, held_);
        });
        KU_MEMORY_MARK("type listed");
        NameDigestSet reached;
        // Of the files the check found for the type: a list's names are read back only when some of them
        // were not reached.
        size_t heldReached = 0;
        if (held_) {
            reached.Reserve(FileList().size());
            for (size_t i = 1; i < FileList().size(); ++i) {
                reached.Insert(NameDigest(FileList()[i]));
                if (held_->listed && MediumListAllows(srcDir_, FileList()[i])) ++heldReached;
            }
        }
        // Room for a copy of every listed file from the start: grown copy by copy, the set would leave
        // each of its smaller arrays behind in the heap.
        if (backup_) savedOfType_.Reserve(FileList().size());
        // Held for the whole type: while the run writes into them, neither directory can be renamed away
        // and replaced by a link.
        const OpenedObject destHeld = OpenObject(destDir_, OpenFor::Directory);
        destHeld_ = &destHeld;
        const OpenedObject backupHeld = backup_ ? OpenObject(backdir_, OpenFor::Directory) : OpenedObject{};
        backupRoot_ = backup_ ? BackupRootFor(backdir_) : std::wstring();
        // The saved copies are made relative to the held directory when it is the one judged.
        backupHeld_ = backupHeld.Valid() && !backupRoot_.empty() && EqualsNoCase(backupHeld.finalPath, backupRoot_)
                          ? &backupHeld
                          : nullptr;
        // Job: judging the destination directory. One re-pointed since the check before the update
        // takes nothing of the type; a judgement that fails takes it for one that is not.
        destLeadsOut_ = OrElse(false, [&] { return DirectoryLeadsOut(destDir_, destHeld); });
        if (destLeadsOut_ && FileList().size() > 1) AttemptStep([&] { ReportRedirected(destDir_); });
        // By index and re-checked every time: the list belongs to the whole program.
        for (size_t i = 1; i < FileList().size(); ++i) UpdateFile(FileList()[i], i + 1 == FileList().size());
        lastOfDirectory_ = true;
        InstallWaiting();
        // Job: telling of the files never reached.
        if (held_ && (!held_->listed || heldReached < held_->count))
            AttemptStep([&] { NoteUnreached(*held_, reached, destDir_, filext_); });
        destHeld_ = nullptr;
        backupHeld_ = nullptr;
        KU_MEMORY_MARK("type done");
    }

private:
    void UpdateFile(const std::wstring& mediumName, bool last) {
        KU_STEP("file");
        WaitingFile w;
        InstalledFile file;
        // Job: opening and judging the installed file. One that cannot be judged is not touched.
        const Judged judged = OrElse(Judged::LeadsOut, [&] { return Judge(mediumName, w, file); });
        if (judged == Judged::Refused) {
            AttemptStep([&] { NoteNotUpdated(w.installed); });
            return;
        }
        // Whatever the run tells or asks about a file comes after what it has to tell about the files
        // before it, as when each file was installed at once.
        if (judged == Judged::LeadsOut) {
            InstallWaiting();
            AttemptStep([&] {
                NoteNotUpdated(w.installed);
                if (!destLeadsOut_) ReportRedirected(w.installed);
            });
            ShowProgress(w.installed, last);
            return;
        }
        AttemptStep([&] { ProgressDisplay().NoteFile(w.installed); });
        // Job: saving it. The user asked for a backup: a file that cannot be saved first is not replaced.
        const bool saved = !backup_ || OrElse(false, [&] { return Save(w, file); });
        // The platform's install replaces the file by its name and must be able to.
        {
            KU_STEP("installed file closed");
            file.object.handle.Close();
        }
        if (saved) {
            waiting_.push_back(std::move(w));
        } else {
            InstallWaiting();
            TellNotUpdated(w);
            ShowProgress(w.installed, last);
        }
        lastOfDirectory_ = last;
        // Without a backup nothing is journaled, and each file is installed at once.
        if (!backup_ || last || waiting_.size() >= kBatchFiles || TickMilliseconds() - batchStarted_ >= kBatchMilliseconds)
            InstallWaiting();
        else
            YieldWhenDue();
    }

    // Where the installed file really is, before anything is done to it: through a link or a second
    // name the run would save, replace or delete a file elsewhere.
    Judged Judge(const std::wstring& mediumName, WaitingFile& w, InstalledFile& file) {
        KU_STEP("judge");
        w.base = BaseName(mediumName);
        w.installed = destDir_ + w.base + filext_;
        // A file the medium's list does not name was never proven sound: it stays off the installation.
        // Nor does a device name (COM1.txt opens the serial port, and its read would hold the run), with
        // or without a list.
        if (IsReservedDeviceName(w.base + filex_) || !MediumListAllows(srcDir_, w.base + filex_)) return Judged::Refused;
        if (destLeadsOut_) return Judged::LeadsOut;
        KU_STEP("judge: installed file opened");
        file = OpenInstalledFile(w.installed, backup_, destHeld_);
        return file.verdict == PlaceVerdict::LeadsOut ? Judged::LeadsOut : Judged::Fits;
    }

    // The saved copy and the journal lines, held for the batch. False when the file must stay as it is.
    bool Save(WaitingFile& w, InstalledFile& file) {
        KU_STEP("save");
        if (waiting_.empty()) {
            HoldJournalLines();
            batchStarted_ = TickMilliseconds();
        }
        const size_t entries = HeldJournalEntries();
        const bool saved = SaveBeforeReplacing(w.installed, backdir_ + w.base + filext_, backupRoot_, backupHeld_, savedOfType_,
                                               file, w.readThrough, [this] { InstallWaiting(); });
        w.journaled = HeldJournalEntries() > entries;
        w.heldEntry = entries;
        return saved;
    }

    // Job: installing the batch, once its journal lines are on the disk. A flush that fails outright is
    // taken for one that failed: no file is changed before its lines are written.
    void InstallWaiting() {
        if (waiting_.empty()) return;
        const DWORD committed = OrElse<DWORD>(ERROR_WRITE_FAULT, [] {
            KU_STEP("journal flushed");
            return CommitJournalLines();
        });
        for (const WaitingFile& w : waiting_) {
            // A copy that failed outright is as good as one that reported failure: the user hears of it.
            bool copied = false;
            AttemptStep([&] { Install(w, committed, copied); });
            if (!copied) TellNotUpdated(w);
            ShowProgress(w.installed, &w == &waiting_.back() && lastOfDirectory_);
        }
        waiting_.clear();
    }

    void Install(const WaitingFile& w, DWORD committed, bool& copied) {
        KU_STEP("install");
        if (committed != 0 && w.journaled && !JournalAgain(w)) return;
        // The log is bookkeeping: the copy goes ahead without it.
        AttemptStep([&] {
            KU_STEP("install: log action");
            BeginLogAction(L"PrivateFile", L"\"" + w.installed + L"\"");
        });
        ProgressDisplay().NoteFile(w.installed);
        // The copy is offered right before its own install: offered when it was made, only the last of a
        // batch was still on offer, and the install made a copy of its own of every other.
        if (w.readThrough) {
            NoteInstalledFileRead(w.installed);
            OfferSavedCopy(w.installed, backdir_ + w.base + filext_);
        }
        const CopyOutcome outcome = CopyInstallFileOutcome(srcDir_, destDir_, w.base + filex_, w.base + filext_,
                                                           destHeld_ && destHeld_->Valid());
        copied = outcome != CopyOutcome::NotInstalled;
        if (outcome == CopyOutcome::Installed) {
            ++ProgressToWrite().DataFilesChanged;
            KU_STEP("install: journal of a new file");
            JournalAfterCreating(w.installed);
        }
    }

    // Job: telling of a file not updated. The end message's list and the box are each attempted on
    // their own: the list must not lose a file because the box could not be shown.
    void TellNotUpdated(const WaitingFile& w) {
        AttemptStep([&] { NoteNotUpdated(w.installed); });
        // Once the user chose to skip failing files without being asked, the end message lists them.
        if (!Run().progress.SkipFailedFiles)
            AttemptStep([&] {
                ShowPlainMessageBox(FormatText(L"resCANTWRITE") + L" " + w.base + filext_, kIconExclamation, kProgramTitle);
            });
    }

    std::wstring srcDir_;
    const std::wstring destDir_, backdir_, filext_, filex_;
    // The destination directory, held for the whole type (UpdateAll): a file not there yet is judged by it.
    const OpenedObject* destHeld_ = nullptr;
    // The type's backup directory, held for the whole type when it is the judged one.
    const OpenedObject* backupHeld_ = nullptr;
    const bool backup_;
    const MediumTypeFiles* held_ = nullptr;
    std::wstring backupRoot_;
    // The copies made for this type (SavedThisRun).
    NameDigestSet savedOfType_;
    bool destLeadsOut_ = false;
    // The installs of the files saved so far, once their journal lines are on the disk.
    std::vector<WaitingFile> waiting_;
    unsigned long batchStarted_ = 0;
    bool lastOfDirectory_ = false;
};

}  // namespace

void ForgetSavedCopies() { SavedThisRun().Clear(); }

NameList& FileList() {
    static NameList names;
    return names;
}

bool getfiles(std::wstring& curDirPath, const std::wstring& MyFilter, const MediumTypeFiles* expected) {
    if (curDirPath.empty() || curDirPath.back() != L'\\') curDirPath.push_back(L'\\');
    NameList& list = FileList();
    list.Clear();
    // Grown name by name, the buffers would leave each of their smaller copies behind in the heap. The
    // list's UTF-8 with its line ends has at least as many bytes as the names have UTF-16 characters.
    if (expected) list.Reserve(expected->count, expected->nameBytes);
    uint32_t error = 0;
    try {
        error = ForEachEntry(curDirPath, MyFilter, [&](const DirEntry& e) {
            if (!e.IsNormalFile()) return true;
            YieldWhenDue();
            list.Add(e.name);
            return true;
        });
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        // The names found so far stay.
        error = ERROR_READ_FAULT;
    }
    // Nothing that matches is an answer only from a directory that is there.
    return error == 0 || ((error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) && IsDirectoryPresent(curDirPath));
}

void collect_inSrc_andCopy_toDest(const std::wstring& SrcDir, const std::wstring& DestDir, const std::wstring& backdir,
                                  std::wstring filext, std::wstring filex_) {
    TypeUpdate(SrcDir, DestDir, backdir, filext, filex_).UpdateAll();
    // The next type lists its own directory: the names of this one are not kept meanwhile.
    FileList().Clear();
    KU_WRITE_STEP_TIMES();
}

void collect_inSrc_andCopyAll_toDest(const std::wstring& FromDir, const std::wstring& ToDir) {
    std::wstring fromDir = FromDir;
    AttemptStep([&] { getfiles(fromDir, L"*.*"); });
    const std::wstring backupRoot = BackupRootFor(ToDir);
    if (backupRoot.empty()) return;
    for (size_t i = 1; i < FileList().size(); ++i)
        AttemptStep([&] { SavingCopy(fromDir + FileList()[i], ToDir + FileList()[i], backupRoot); });
}

void myStatusUpdate(const std::wstring& fullfil_N_path) {
    const RunProgress& p = Run().progress;
    ProgressView& view = ProgressDisplay();
    // One job, counted first: a view that fails shows less, and the count and the yield stay right.
    AttemptStep([&] { AddToBytesDone(FileLength(fullfil_N_path)); });
    AttemptStep([&] {
        {
            KU_STEP("progress: shown: file");
            view.ShowFile(fullfil_N_path);
        }
        {
            KU_STEP("progress: shown: bar");
            // Nothing expected gives no fraction; the bar then keeps what it shows rather than nonsense.
            if (std::optional<float> fraction = ProgressFraction(p.BytesDone, p.BytesExpected)) view.ShowFraction(*fraction);
        }
        KU_STEP("progress: shown: in front");
        view.BringToFront();
    });
    AttemptStep([] {
        KU_STEP("progress: shown: events");
        YieldToEvents();
    });
}
