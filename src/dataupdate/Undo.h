#pragma once
// Undoing a data update that did not finish: the installation put back as it was before the run, from
// the saved copies its journal names.
#include <string>
#include <vector>

struct UndoResult {
    bool journalRead = false;
    // The journal's lines for files (REPLACED, CREATED) up to its end or to the first line that is
    // not an entry.
    size_t fileLines = 0;
    // The installed files that could not be put back as they were (the saved copy missing or not the
    // one journaled, or the file could not be written or deleted).
    std::vector<std::wstring> notRestored;
};

// Puts back every replaced file from its saved copy after checking the copy against the journal,
// deletes every file the run made and then the directories it made while they are empty, and checks
// every file put back. The first entry of a file counts: it is the file's state before the run. The
// journal is read from the disk line by line and acted on as it is read, never held whole.
UndoResult UndoFromJournal(const std::wstring& journalPath);

// At an end of the run before its success: when data files have changed, asks whether to undo (with
// the backup on) and does so. Returns what the closing message says first: the outcome of the undo, or
// without a backup how many files were already changed; "" when there is nothing to say. A complete
// undo closes the journal with its UNDONE line; one that left files out leaves it unfinished.
std::wstring UnfinishedRunNote();
