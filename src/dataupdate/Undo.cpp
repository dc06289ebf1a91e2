#include "dataupdate/Undo.h"

#include "dataupdate/UndoJournal.h"
#include "driver/RunContext.h"
#include "platform/FileHash.h"
#include "platform/FileOps.h"
#include "platform/Messages.h"
#include "platform/NameDigest.h"
#include "platform/Paths.h"
#include "platform/Scoped.h"
#include "text/Text.h"

namespace {

// The file holds exactly the journaled bytes: its size and its SHA-256 (an entry without one matches
// nothing).
bool MatchesJournal(const std::wstring& path, const JournalEntry& e) {
    if (FileLengthOf(path) != static_cast<int64_t>(e.size)) return false;
    const FileHashResult hash = HashFileSha256(path, e.size, {});
    return hash.outcome == FileHashResult::Outcome::Hashed && hash.sha256 == e.sha256;
}

bool PutBack(const JournalEntry& e) {
    // A copy that is not the one journaled would put something back that never was.
    if (!MatchesJournal(e.saved, e)) return false;
    // Kept as it was (the installed file was newer, or the run stopped before it): nothing to write.
    if (MatchesJournal(e.path, e)) return true;
    if (ReplaceWithCopyOf(e.saved, e.path) != 0) return false;
    return MatchesJournal(e.path, e);
}

std::wstring DirectoryOfJournal(const std::wstring& journal) {
    return journal.substr(0, journal.find_last_of(L'\\') + 1);
}

}  // namespace

UndoResult UndoFromJournal(const std::wstring& journalPath) {
    UndoResult result;
    // The first entry of a file is its state before the run; later ones came from the run itself.
    NameDigestSet seen;
    std::vector<std::wstring> dirs;
    // The journal is the run's own, written beside the backup: its lines have no limit of their own.
    const WholeFileRead read = ReadFileLines(journalPath, SIZE_MAX, [&](std::string line, bool ended) {
        // A line cut off or not an entry: its change never began, since every line is on the disk
        // before its change, and nothing after it can be trusted.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        JournalEntry e;
        if (!ended || !ParseJournalLine(line, e)) return false;
        if (e.kind == JournalKind::CreatedDir) dirs.push_back(e.path);
        if (e.kind != JournalKind::Replaced && e.kind != JournalKind::Created) return true;
        ++result.fileLines;
        if (!seen.Insert(NameDigest(e.path))) return true;
        const bool back = e.kind == JournalKind::Replaced ? PutBack(e) : DeleteFileEvenReadOnly(e.path) == 0;
        if (!back) result.notRestored.push_back(e.path);
        return true;
    });
    result.journalRead = read == WholeFileRead::Read;
    // Innermost first; one that still holds something (a file not deleted, one of the user's) stays.
    for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) RemoveEmptyDirectory(*it);
    return result;
}

UnfinishedNote UnfinishedRunNote() {
    RunContext& c = Ctx();
    UnfinishedNote note;
    if (c.DataFilesChanged <= 0) return note;
    const std::wstring count = std::to_wstring(c.DataFilesChanged);
    if (c.UndoJournalPath.empty()) {
        note.outcome = UnfinishedNote::Outcome::Partial;
        note.text = FormatText(L"resPARTIAL", {{L"|1", count}});
        return note;
    }

    if (ShowMessage(FormatText(L"resUNDO", {{L"|1", count}}), kStyleYesNo + kIconQuestion, c.SetupTitle) != kAnswerYes) {
        note.outcome = UnfinishedNote::Outcome::Kept;
        return note;
    }
    ScopedHourglass busy;
    UndoResult undo = UndoFromJournal(c.UndoJournalPath);
    // Whatever the run journaled and the journal on the disk no longer holds (damaged or cut short
    // since) was not put back either; its names are gone with those lines, so it is counted.
    const size_t written = JournaledFileLines();
    const size_t lost = undo.journalRead ? (written > undo.fileLines ? written - undo.fileLines : 0) : written;
    const std::wstring backup = DirectoryOfJournal(c.UndoJournalPath);
    if (undo.journalRead && undo.notRestored.empty() && lost == 0) {
        JournalRunUndone();
        note.outcome = UnfinishedNote::Outcome::Undone;
        note.text = FormatText(L"resUNDONE", {{L"|1", backup}});
    } else {
        note.outcome = UnfinishedNote::Outcome::UndoIncomplete;
        note.text = FormatText(L"resUNDOINCOMPLETE", {{L"|1", backup}});
        note.list = std::move(undo.notRestored);
        if (lost > 0) note.list.push_back(FormatText(L"resNOTUPDATEDMORE", {{L"|1", std::to_wstring(lost)}}));
        note.after = FormatText(L"resUNDOLEFT");
    }
    // Asked once: a second end of the run has nothing left to undo.
    c.UndoJournalPath.clear();
    c.DataFilesChanged = 0;
    return note;
}
