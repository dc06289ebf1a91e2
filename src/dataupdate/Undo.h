#pragma once
// Undoing a data update that did not finish: the installation put back as it was before the run, from
// the saved copies its journal names.
#include <functional>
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
    // Lines in the form of entries that this run did not write (no HMAC of its key): not acted on.
    size_t foreign = 0;
};

// Puts back every replaced file from its saved copy after checking the copy against the journal,
// deletes every file the run made while it still is what the run installed, then the directories it
// made while they are empty, and checks every file put back. Only the run's own lines count, read
// through the handle the run holds, and only inside the run's roots: an installed file and its
// directory under the application directory or the data root as the file system resolves them, a saved
// copy under one of the run's backup directories. The first entry of a file counts: it is the file's
// state before the run. Replaced files are acted on as their lines are read; only the files the run
// created are kept until the end, where their last INSTALLED line says what they must be.
UndoResult UndoRunJournal();

// The same for any journal: its lines as `read` gives them (false when it could not), bound with `key`.
// The saved copies must lie in a backup directory among the run's roots.
using JournalReader = std::function<bool(const std::function<bool(const std::string& line, bool ended)>& line)>;
UndoResult UndoJournal(const JournalReader& read, const std::string& key);

// What the end of an unfinished run has to say about the data files before its closing words.
struct UnfinishedNote {
    enum class Outcome {
        Nothing,         // no data file changed: nothing to say
        Partial,         // changed without a backup: `text` is resPARTIAL with the count
        Kept,            // the user did not want the undo: the files stay as the run left them
        Undone,          // `text` is resUNDONE
        UndoIncomplete,  // `text` is resUNDOINCOMPLETE, `list` the files not put back, `after` what to do
    };
    Outcome outcome = Outcome::Nothing;
    std::wstring text;
    // Every file not put back; the lines the journal lost, which have no names, are counted last.
    std::vector<std::wstring> list;
    std::wstring after;
};

// At an end of the run before its success: when data files have changed, asks whether to undo (with
// the backup on) and does so, and says how it went. A complete undo closes the journal with its UNDONE
// line; one that left files out leaves it unfinished.
UnfinishedNote UnfinishedRunNote();
