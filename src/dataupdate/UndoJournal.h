#pragma once
// The journal of the data update, written ahead into the run's backup directory (UNDO.LST): every
// change the update makes to the installation is on the disk before it is made, so that the run can be
// undone from the saved copies, also after a run that was cut off by a crash or a power cut.
//
// The backup directory lies where a standard user can write (the data root in the documents, an
// installation outside Program Files), and the undo runs with administrator rights. So the file is made
// new by the run and held open for it (nobody else may write, rename or delete it), read back through
// the same handle, and every line is bound to the run: its last field is an HMAC-SHA256 of the rest of
// the line under a key of 32 random bytes that the run makes once and keeps in memory only. A line
// without it, or whose HMAC does not match (another writer, another run's journal, a byte changed), is
// not acted on.
//
// UTF-8, one line per entry, fields separated by a tab (a character no path can hold), CR LF at the end:
//   REPLACED <installed path> <path of the saved copy> <its size> <its SHA-256 ("-": none, which
//            matches no file)> <HMAC>
//   CREATED <installed path> <HMAC>      a file the run is about to make where there was none
//   INSTALLED <installed path> <size> <SHA-256> <HMAC>
//                                        what the run has put in place of a file it created
//   CREATEDDIR <directory> <HMAC>        a directory the run is about to make
//   FINISHED <HMAC>                      the run reached its success message
//   UNDONE <HMAC>                        the run was undone completely (also at a later start)
//   DECLINED <HMAC>                      a later start offered the undo of the unfinished run and the
//                                        user chose to keep the files as they are
//
// The key is also written into UNDO.KEY beside the journal (only the administrators and SYSTEM may
// read it, see KeyFile.h), so that a start after a crash can check the lines of the run that was cut off.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class JournalKind { Replaced, Created, CreatedDir, Finished, Undone, Installed, Declined };

struct JournalEntry {
    JournalKind kind = JournalKind::Finished;
    std::wstring path;    // the installed file, or the directory
    std::wstring saved;   // Replaced: the saved copy in the backup
    uint64_t size = 0;    // Replaced: the saved copy's size; Installed: the installed file's
    std::string sha256;   // Replaced, Installed: 64 lower-case hex digits
};

// The key the lines of this run are bound with: 32 bytes from the system's random generator, made at
// the first call; "" when the generator failed (the run then writes no journal).
const std::string& JournalKey();

// The entry as its line bound with `key`, ended by CR LF.
std::string JournalLine(const JournalEntry& entry, const std::string& key);

enum class LineVerdict {
    Entry,     // an entry bound with the key
    Foreign,   // an entry in form, but not bound with the key (no HMAC, or another one)
    NotEntry,  // not an entry at all
};
// One line without its line end (CR LF or LF).
LineVerdict ParseJournalLine(const std::string& line, const std::string& key, JournalEntry& entry);

struct JournalContents {
    std::vector<JournalEntry> entries;
    // Reading stopped at a line that is cut off or not an entry: its change never began, since every
    // line is on the disk before its change, and nothing after it can be trusted.
    bool cut = false;
    bool finished = false;
    bool undone = false;
    bool declined = false;
    size_t foreign = 0;  // lines in the form of entries that the key did not bind, passed over
};
JournalContents ParseJournal(const std::string& bytes, const std::string& key);

// ---- The run's journal (RunContext::UndoJournalPath; without one these do nothing and return 0) ----

// Right after the backup directory is made: names the journal (RunContext::UndoJournalPath, the name the
// user is shown) and makes it there as a new file, inside one of the run's backup roots. 0, or the
// platform error (ERROR_FILE_EXISTS for anything already under the name, a link too); the journal is
// then not there, and every change that should be written into it is refused with that error.
// The key goes into a new UNDO.KEY beside it; a key file that cannot be made is a journal that cannot be.
DWORD StartJournal(const std::wstring& path);
// The name of the key file of the journal at `journal`.
std::wstring JournalKeyPath(const std::wstring& journal);
// The length of a key; a key file of another length holds no key of a run.
constexpr size_t kJournalKeyBytes = 32;

// Before the installed file is replaced: it and its saved copy, with the copy's size and hash as the
// backup computed them while copying. A second change of the same file in the run (a second medium file
// of its base name) adds a second line; the reader keeps the first, the file's state before the run. 0,
// or the platform error (ERROR_INVALID_NAME for a path the journal cannot hold as it is); the line is on
// the disk when it returns 0.
DWORD JournalBeforeReplacing(const std::wstring& installed, const std::wstring& saved, uint64_t length,
                             const std::string& sha256);
// The same for a saved copy this run made earlier, which is read (through a checked handle, inside a
// backup root) to be measured and hashed.
DWORD JournalBeforeReplacing(const std::wstring& installed, const std::wstring& saved);
// Before a file is made where there was none, with the directories above it that the install will make.
DWORD JournalBeforeCreating(const std::wstring& installed);
// Group commit. On a real disk the flush of the journal costs more than the change it is written
// ahead of, so a run saves a few files, writes their lines, flushes once and only then changes them.
// From HoldJournalLines on, the lines of JournalBeforeReplacing and JournalBeforeCreating are written
// into the journal (an undo reads them) but not flushed; none of their changes may be made before
// CommitJournalLines has returned 0. A change that is interrupted before it is made is still undone
// rightly: its saved copy equals the installed file, and a file journaled as created is not there.
void HoldJournalLines();
// The lines written since HoldJournalLines, in the order they were written; the holding ends.
size_t HeldJournalEntries();
// Flushes the held lines and ends the holding: 0, each of them is on the disk. Else the platform
// error: the journal is cut back to before them, and each held entry must be written once more
// (RewriteHeldEntry, with its flush) before its change is made, or given up (GiveUpHeldEntry).
DWORD CommitJournalLines();
DWORD RewriteHeldEntry(size_t index);
void GiveUpHeldEntry(size_t index);
// After an install of a file this run journaled as created (also a later install over it): its size and
// hash, read through a checked handle. The undo deletes the file only when it still is exactly this.
// Does nothing (0) for a file the run did not create.
DWORD JournalAfterCreating(const std::wstring& installed);
DWORD JournalBeforeCreatingDirectory(const std::wstring& dir);
// The last lines of a run: it ended with success, or it was undone completely.
void JournalRunFinished();
void JournalRunUndone();
// The lines for files (REPLACED, CREATED) this run has written into its journal: what an undo must
// find there again. The lines themselves are on the disk only; the run keeps no list of its changes.
size_t JournaledFileLines();
// Every line of the run's journal from its start, through the handle the run holds. False when the run
// has no journal open or it could not be read.
bool ReadJournalLines(const std::function<bool(const std::string& line, bool ended)>& line);
// At an end of the run before anything was written into the journal: the empty file is removed, so the
// backup holds nothing a run that changed nothing made.
void DiscardEmptyJournal();
// A new run (or test) starts with nothing journaled and no journal held.
void ForgetJournal();
