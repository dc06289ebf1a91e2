#pragma once
// The journal of the data update, written ahead into the run's backup directory (UNDO.LST): every
// change the update makes to the installation is on the disk before it is made, so that the run can be
// undone from the saved copies, also after a run that was cut off by a crash or a power cut.
//
// UTF-8, one line per entry, fields separated by a tab (a character no path can hold), CR LF at the end:
//   REPLACED <installed path> <path of the saved copy> <its size> <its SHA-256 ("-": none, which
//            matches no file)>
//   CREATED <installed path>           a file the run is about to make where there was none
//   CREATEDDIR <directory>             a directory the run is about to make
//   FINISHED                           the run reached its success message
//   UNDONE                             the run was undone completely
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

enum class JournalKind { Replaced, Created, CreatedDir, Finished, Undone };

struct JournalEntry {
    JournalKind kind = JournalKind::Finished;
    std::wstring path;    // the installed file, or the directory
    std::wstring saved;   // Replaced: the saved copy in the backup
    uint64_t size = 0;    // Replaced: the saved copy's size
    std::string sha256;   // Replaced: 64 lower-case hex digits
};

// The entry as its line, ended by CR LF.
std::string JournalLine(const JournalEntry& entry);
// One line without its line end (CR LF or LF); false when it is not an entry.
bool ParseJournalLine(const std::string& line, JournalEntry& entry);

struct JournalContents {
    std::vector<JournalEntry> entries;
    // Reading stopped at a line that is cut off or not an entry: its change never began, since every
    // line is on the disk before its change, and nothing after it can be trusted.
    bool cut = false;
    bool finished = false;
    bool undone = false;
};
JournalContents ParseJournal(const std::string& bytes);

// ---- The run's journal (RunContext::UndoJournalPath; without one these do nothing and return 0) ----

// Before the installed file is replaced: it and its saved copy, with the copy's size and hash. A second
// change of the same file in the run (a second medium file of its base name) adds a second line; the
// reader keeps the first, the file's state before the run. 0, or the platform error (ERROR_INVALID_NAME
// for a path the journal cannot hold as it is); the line is on the disk when it returns 0.
DWORD JournalBeforeReplacing(const std::wstring& installed, const std::wstring& saved);
// Before a file is made where there was none, with the directories above it that the install will make.
DWORD JournalBeforeCreating(const std::wstring& installed);
DWORD JournalBeforeCreatingDirectory(const std::wstring& dir);
// The last lines of a run: it ended with success, or it was undone completely.
void JournalRunFinished();
void JournalRunUndone();
// The lines for files (REPLACED, CREATED) this run has written into its journal: what an undo must
// find there again. The lines themselves are on the disk only; the run keeps no list of its changes.
size_t JournaledFileLines();
// A new run (or test) starts with nothing journaled.
void ForgetJournal();
