#include "dataupdate/Undo.h"

#include <algorithm>
#include <map>

#include "dataupdate/UndoJournal.h"
#include "dataupdate/Containment.h"
#include "runstate/RunContext.h"
#include "platform/CaseRules.h"
#include "platform/FileOps.h"
#include "platform/HeldFileOps.h"
#include "runstate/Messages.h"
#include "platform/NameDigest.h"
#include "platform/Paths.h"
#include "platform/PathGuard.h"
#include "platform/Scoped.h"
#include "text/Text.h"

namespace {

std::wstring DirectoryOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\') + 1); }

// The file as it was opened holds exactly these bytes (a hash "" matches nothing).
bool HoldsExactly(const OpenedObject& o, uint64_t size, const std::string& sha256) {
    if (sha256.empty() || o.size != size) return false;
    uint64_t length = 0;
    std::string hash;
    return HashThroughHandle(o.handle.Get(), length, hash) == 0 && length == size && hash == sha256;
}

// The root of the installation that the installed file's directory really lies under, held so that it
// keeps its place while the file in it is put back or deleted; "" when the directory leads out of the
// installation (re-pointed since the change: nothing is written or deleted through it) or is not there.
struct HeldDirectory {
    OpenedObject dir;
    std::wstring root;
    bool Usable() const { return !root.empty(); }
};
HeldDirectory HoldDirectoryOf(const std::wstring& installed) {
    HeldDirectory h;
    h.dir = OpenObject(DirectoryOf(installed), OpenFor::Directory);
    if (!h.dir.Valid()) return h;
    const std::wstring root = Roots().InstalledRootOf(h.dir.finalPath);
    if (!root.empty() && JudgeOpened(h.dir, root) == PlaceVerdict::Inside) h.root = root;
    return h;
}

// The installed file is what the journal saved, once more, read through a handle judged under the root.
bool InstalledMatches(const std::wstring& installed, const std::wstring& root, const JournalEntry& e) {
    OpenedObject o = OpenObject(installed, OpenFor::Reading);
    return JudgeOpened(o, root) == PlaceVerdict::Inside && HoldsExactly(o, e.size, e.sha256);
}

bool PutBack(const JournalEntry& e) {
    const HeldDirectory held = HoldDirectoryOf(e.path);
    if (!held.Usable()) return false;
    {
        OpenedObject installed = OpenObject(e.path, OpenFor::Reading);
        const PlaceVerdict verdict = JudgeOpened(installed, held.root);
        // A link or a second name of a file is never written through; a file held by another program
        // cannot be looked at.
        if (verdict == PlaceVerdict::LeadsOut || verdict == PlaceVerdict::Unknown) return false;
        // Kept as it was (the installed file was newer, or the run stopped before it): nothing to write.
        if (verdict == PlaceVerdict::Inside && HoldsExactly(installed, e.size, e.sha256)) return true;
    }
    // The saved copy only from a backup directory of this run, read through the handle that was judged;
    // a copy that is not the one journaled would put something back that never was.
    OpenedObject saved = OpenObject(e.saved, OpenFor::Reading);
    const std::wstring backupRoot = saved.Valid() ? Roots().BackupRootOf(saved.finalPath) : std::wstring();
    if (backupRoot.empty() || JudgeOpened(saved, backupRoot) != PlaceVerdict::Inside) return false;
    if (e.sha256.empty() || saved.size != e.size) return false;
    const DWORD error = ReplaceFromHandle(saved.handle.Get(), e.path, held.root, [&](uint64_t length, const std::string& sha256) {
        return length == e.size && sha256 == e.sha256;
    });
    return error == 0 && InstalledMatches(e.path, held.root, e);
}

// A file the run made, and what it installed there as its INSTALLED line says.
struct CreatedFile {
    std::wstring path;
    bool installed = false;
    uint64_t size = 0;
    std::string sha256;
};

// Deleted only while it still is what the run installed, through the handle it was checked on. Not
// there any more (nor anything the run could have left): undone as well.
bool DeleteCreated(const CreatedFile& f) {
    const HeldDirectory held = HoldDirectoryOf(f.path);
    if (!held.Usable()) return held.dir.Missing();
    OpenedObject o = OpenObject(f.path, OpenFor::ReadingToDelete);
    const PlaceVerdict verdict = JudgeOpened(o, held.root);
    if (verdict == PlaceVerdict::Missing) return true;
    if (verdict != PlaceVerdict::Inside || !f.installed) return false;
    return HoldsExactly(o, f.size, f.sha256) && DeleteThroughHandle(o.handle.Get());
}

std::wstring DirectoryOfJournal(const std::wstring& journal) {
    return journal.substr(0, journal.find_last_of(L'\\') + 1);
}

}  // namespace

UndoResult UndoRunJournal() { return UndoJournal(ReadJournalLines, JournalKey()); }

UndoResult UndoJournal(const JournalReader& read, const std::string& key) {
    UndoResult result;
    // The first entry of a file is its state before the run; later ones came from the run itself.
    NameDigestSet seen;
    std::vector<std::wstring> dirs;
    std::vector<CreatedFile> created;
    std::map<std::wstring, size_t> createdAt;  // lower case
    result.journalRead = read([&](std::string line, bool ended) {
        // A line cut off or not an entry: its change never began, since every line is on the disk
        // before its change, and nothing after it can be trusted.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        JournalEntry e;
        if (!ended) return false;
        const LineVerdict verdict = ParseJournalLine(line, key, e);
        if (verdict == LineVerdict::NotEntry) return false;
        // Not written by this run: whatever it names is left alone.
        if (verdict == LineVerdict::Foreign) {
            ++result.foreign;
            return true;
        }
        if (e.kind == JournalKind::CreatedDir) dirs.push_back(e.path);
        if (e.kind == JournalKind::Installed) {
            auto at = createdAt.find(ToLower(e.path));
            if (at != createdAt.end()) {
                CreatedFile& f = created[at->second];
                f.installed = true;
                f.size = e.size;
                f.sha256 = e.sha256;
            }
            return true;
        }
        if (e.kind != JournalKind::Replaced && e.kind != JournalKind::Created) return true;
        ++result.fileLines;
        if (!seen.Insert(NameDigest(e.path))) return true;
        if (e.kind == JournalKind::Created) {
            // Deleted once the whole journal is read: a later install over it has its own INSTALLED line.
            createdAt.emplace(ToLower(e.path), created.size());
            created.push_back({e.path, false, 0, {}});
        } else if (!PutBack(e)) {
            result.notRestored.push_back(e.path);
        }
        return true;
    });
    for (const CreatedFile& f : created)
        if (!DeleteCreated(f)) result.notRestored.push_back(f.path);
    // Innermost first; one that still holds something (a file not deleted, one of the user's) stays.
    for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) RemoveEmptyDirectory(*it);
    return result;
}

UnfinishedNote UnfinishedRunNote() {
    const RunContext& c = Run();
    UnfinishedNote note;
    if (c.progress.DataFilesChanged <= 0) {
        DiscardEmptyJournal();
        return note;
    }
    const std::wstring count = std::to_wstring(c.progress.DataFilesChanged);
    if (c.progress.UndoJournalPath.empty()) {
        note.outcome = UnfinishedNote::Outcome::Partial;
        note.text = FormatText(L"resPARTIAL", {{L"|1", count}});
        return note;
    }

    if (ShowMessage(FormatText(L"resUNDO", {{L"|1", count}}), kStyleYesNo + kIconQuestion, c.settings.SetupTitle) != kAnswerYes) {
        note.outcome = UnfinishedNote::Outcome::Kept;
        return note;
    }
    ScopedHourglass busy;
    UndoResult undo = UndoRunJournal();
    // Whatever the run journaled and the journal on the disk no longer holds (damaged or cut short
    // since) was not put back either; its names are gone with those lines, so it is counted.
    const size_t written = JournaledFileLines();
    const size_t lost = undo.journalRead ? (written > undo.fileLines ? written - undo.fileLines : 0) : written;
    const std::wstring backup = DirectoryOfJournal(c.progress.UndoJournalPath);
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
    // Lines another writer put into the journal are no failure of the undo, but the user hears of them.
    if (undo.foreign > 0) note.text += c.settings.LF + FormatText(L"resUNDOFOREIGN", {{L"|1", std::to_wstring(undo.foreign)}});
    // Asked once: a second end of the run has nothing left to undo.
    ProgressToWrite().UndoJournalPath.clear();
    ProgressToWrite().DataFilesChanged = 0;
    return note;
}
