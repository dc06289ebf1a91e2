#include "dataupdate/Undo.h"

#include <algorithm>
#include <set>

#include "dataupdate/UndoJournal.h"
#include "driver/RunContext.h"
#include "platform/CaseRules.h"
#include "platform/FileHash.h"
#include "platform/FileOps.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Scoped.h"
#include "text/Text.h"

namespace {

// The file holds exactly the journaled bytes: its size and, where the platform can hash, its SHA-256.
bool MatchesJournal(const std::wstring& path, const JournalEntry& e) {
    if (FileLengthOf(path) != static_cast<int64_t>(e.size)) return false;
    const FileHashResult hash = HashFileSha256(path, e.size, {});
    if (hash.outcome == FileHashResult::Outcome::NoService) return e.sha256.empty();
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

// At most this many paths are listed; the others are counted, as in the success message's list.
constexpr size_t kListed = 20;

std::wstring ListOf(const std::vector<std::wstring>& paths) {
    RunContext& c = Ctx();
    std::wstring text;
    const size_t listed = std::min(paths.size(), kListed);
    for (size_t i = 0; i < listed; ++i) text += c.LF + paths[i];
    if (paths.size() > listed)
        text += c.LF + FormatText(L"resNOTUPDATEDMORE", {{L"|1", std::to_wstring(paths.size() - listed)}});
    return text;
}

std::wstring DirectoryOfJournal(const std::wstring& journal) {
    return journal.substr(0, journal.find_last_of(L'\\') + 1);
}

}  // namespace

UndoResult UndoFromJournal(const std::wstring& journalPath) {
    UndoResult result;
    std::string bytes;
    if (ReadWholeFile(journalPath, bytes) != WholeFileRead::Read) return result;
    result.journalRead = true;
    const JournalContents journal = ParseJournal(bytes);

    // The first entry of a file is its state before the run; later ones came from the run itself.
    std::set<std::wstring> seen;
    std::vector<std::wstring> dirs;
    for (const JournalEntry& e : journal.entries) {
        if (e.kind == JournalKind::CreatedDir) {
            dirs.push_back(e.path);
            continue;
        }
        if (!seen.insert(ToLower(e.path)).second) continue;
        result.accounted.push_back(e.path);
        const bool back = e.kind == JournalKind::Replaced ? PutBack(e) : DeleteFileEvenReadOnly(e.path) == 0;
        if (!back) result.notRestored.push_back(e.path);
    }
    // Innermost first; one that still holds something (a file not deleted, one of the user's) stays.
    for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) RemoveEmptyDirectory(*it);
    return result;
}

std::wstring UnfinishedRunNote() {
    RunContext& c = Ctx();
    if (c.DataFilesChanged <= 0) return {};
    const std::wstring count = std::to_wstring(c.DataFilesChanged);
    if (c.UndoJournalPath.empty()) return FormatText(L"resPARTIAL", {{L"|1", count}});

    if (ShowMessage(FormatText(L"resUNDO", {{L"|1", count}}), kStyleYesNo + kIconQuestion, c.SetupTitle) != kAnswerYes)
        return {};
    ScopedHourglass busy;
    UndoResult undo = UndoFromJournal(c.UndoJournalPath);
    // Whatever the run journaled and the journal on the disk no longer names was not put back either.
    std::set<std::wstring> accounted;
    for (const std::wstring& p : undo.accounted) accounted.insert(ToLower(p));
    for (const std::wstring& p : JournaledPaths())
        if (!accounted.count(ToLower(p))) undo.notRestored.push_back(p);
    const std::wstring backup = DirectoryOfJournal(c.UndoJournalPath);
    std::wstring note;
    if (undo.journalRead && undo.notRestored.empty()) {
        JournalRunUndone();
        note = FormatText(L"resUNDONE", {{L"|1", backup}});
    } else {
        note = FormatText(L"resUNDOINCOMPLETE", {{L"|1", backup}}) + ListOf(undo.notRestored);
    }
    // Asked once: a second end of the run has nothing left to undo.
    c.UndoJournalPath.clear();
    c.DataFilesChanged = 0;
    return note;
}
