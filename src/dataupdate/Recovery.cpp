#include "dataupdate/Recovery.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <set>

#include "dataupdate/Containment.h"
#include "dataupdate/Undo.h"
#include "runstate/RunContext.h"
#include "platform/CaseRules.h"
#include "platform/DirList.h"
#include "platform/FileOps.h"
#include "platform/JournalFile.h"
#include "platform/KeyFile.h"
#include "runstate/Messages.h"
#include "platform/PathGuard.h"
#include "platform/Paths.h"
#include "platform/Scoped.h"
#include "text/Text.h"

namespace {

constexpr int kBackupNames = 100;

std::wstring DirectoryOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\') + 1); }

std::wstring WithSeparator(std::wstring dir) {
    if (!dir.empty() && dir.back() != L'\\') dir.push_back(L'\\');
    return dir;
}

// One journal found, with what is needed to act on it.
struct FoundJournal {
    std::wstring dir;        // the BACKUPnn directory as the run names it, with its backslash
    std::wstring dirFinal;   // its final path
    std::wstring dataDir;    // the BACKUPnn of the same name under the data root (when apart and there)
    std::wstring dataFinal;
    std::string key;
    FILETIME lastWrite{};
    int number = 0;
};

// The backup directory as a place a run of this kind made: a directory, not a link, directly under the
// root, as the file system resolves it.
bool JudgeBackupDirectory(const std::wstring& dir, const std::wstring& rootFinal, std::wstring& dirFinal) {
    if (IsReparsePointAt(dir)) return false;
    OpenedObject o = OpenObject(dir, OpenFor::Inspecting);
    if (!o.Valid() || !(o.attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (!IsPathWithin(o.finalPath, rootFinal) || EqualsNoCase(o.finalPath, rootFinal)) return false;
    if (!EqualsNoCase(DirectoryOf(o.finalPath), WithSeparator(rootFinal))) return false;
    dirFinal = o.finalPath;
    return true;
}

std::wstring BackupName(int n) {
    wchar_t name[16];
    swprintf(name, 16, L"BACKUP%02d\\", n);
    return name;
}

uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
bool Later(const FILETIME& a, const FILETIME& b) { return Ticks(a) > Ticks(b); }

std::vector<FoundJournal> FindJournals(const UpdatePlaces& places) {
    const RunRoots& r = Roots();
    std::vector<FoundJournal> found;
    const bool apart = !EqualsNoCase(places.appDir, places.dataRoot);
    struct Base {
        const std::wstring* name;
        const std::wstring* final;
    };
    const Base bases[] = {{&places.appDir, &r.appDir}, {&places.dataRoot, &r.dataRoot}};
    for (int b = 0; b < (apart ? 2 : 1); ++b) {
        if (bases[b].final->empty()) continue;
        for (int n = 0; n < kBackupNames; ++n) {
            FoundJournal f;
            f.number = n;
            f.dir = WithSeparator(*bases[b].name) + BackupName(n);
            if (!PathExists(f.dir + L"UNDO.LST")) continue;
            if (!JudgeBackupDirectory(f.dir, *bases[b].final, f.dirFinal)) continue;
            if (ReadKeyFile(JournalKeyPath(f.dir + L"UNDO.LST"), f.dirFinal, kJournalKeyBytes, f.key) != 0 ||
                f.key.size() != kJournalKeyBytes)
                continue;
            OpenedObject journal = OpenObject(f.dir + L"UNDO.LST", OpenFor::Inspecting);
            f.lastWrite = journal.lastWrite;
            // The saved copies of the data tree lie in the BACKUPnn of the same name under the other root.
            const std::wstring otherName = WithSeparator(*bases[apart ? 1 - b : b].name) + BackupName(n);
            if (apart && JudgeBackupDirectory(otherName, *bases[1 - b].final, f.dataFinal)) f.dataDir = otherName;
            found.push_back(std::move(f));
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const FoundJournal& a, const FoundJournal& b) {
        if (Later(a.lastWrite, b.lastWrite) || Later(b.lastWrite, a.lastWrite)) return Later(a.lastWrite, b.lastWrite);
        return a.number > b.number;
    });
    return found;
}

bool ReadWhole(JournalFile& file, std::string& bytes) {
    bytes.clear();
    return file.ReadLines([&](const std::string& line, bool ended) {
        bytes += line;
        if (ended) bytes += '\n';
        return true;
    });
}

// A file in `dir` whose name is of a leftover kind, deleted when it lies there as opened.
size_t RemoveMatching(const std::wstring& dir, const std::wstring& dirFinal, const std::vector<const wchar_t*>& prefixes) {
    std::vector<std::wstring> names;
    for (const wchar_t* prefix : prefixes)
        ForEachEntry(dir, std::wstring(prefix) + L"*.tmp", [&](const DirEntry& e) {
            if (!e.IsDirectory() && IsTemporaryName(e.name, prefix)) names.push_back(e.name);
            return true;
        });
    size_t removed = 0;
    for (const std::wstring& name : names) {
        OpenedObject o = OpenObject(dir + name, OpenFor::Deleting);
        if (o.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (JudgeOpened(o, dirFinal) != PlaceVerdict::Inside) continue;
        if (!EqualsNoCase(DirectoryOf(o.finalPath), WithSeparator(dirFinal))) continue;
        if (DeleteThroughHandle(o.handle.Get())) ++removed;
    }
    return removed;
}

void ShowRecoveryResult(const FoundJournal& f, const UndoResult& undo) {
    const RunContext& c = Run();
    std::wstring text;
    if (undo.journalRead && undo.notRestored.empty()) {
        text = FormatText(L"resUNDONE", {{L"|1", f.dir}});
        if (undo.foreign > 0) text += c.settings.LF + FormatText(L"resUNDOFOREIGN", {{L"|1", std::to_wstring(undo.foreign)}});
        ShowMessage(text, kIconInformation, c.settings.SetupTitle);
        return;
    }
    ResultBox box;
    box.text = FormatText(L"resUNDOINCOMPLETE", {{L"|1", f.dir}});
    if (undo.foreign > 0) box.text += c.settings.LF + FormatText(L"resUNDOFOREIGN", {{L"|1", std::to_wstring(undo.foreign)}});
    box.list = undo.notRestored;
    box.after = FormatText(L"resUNDOLEFT");
    box.icon = kIconExclamation;
    box.title = c.settings.SetupTitle;
    ShowResult(box);
}

void Recover(FoundJournal& f) {
    JournalFile journal;
    if (journal.OpenExisting(f.dir + L"UNDO.LST", f.dirFinal) != 0) return;
    std::string bytes;
    if (!ReadWhole(journal, bytes)) return;
    const JournalContents contents = ParseJournal(bytes, f.key);
    // Only the backup directories of that run count as places its saved copies may come from, and
    // only while its journal is dealt with.
    RunRoots& roots = Roots();
    const size_t before = roots.backups.size();
    roots.backups.push_back(f.dirFinal);
    if (!f.dataFinal.empty()) roots.backups.push_back(f.dataFinal);
    const std::vector<std::wstring> backups(roots.backups.begin() + static_cast<std::ptrdiff_t>(before), roots.backups.end());
    const RecoveryVerdict verdict = JudgeFoundJournal(contents);
    if (verdict == RecoveryVerdict::Offer) {
        const RunContext& c = Run();
        if (ShowMessage(FormatText(L"resUNFINISHED", {{L"|1", f.dir}}), kStyleYesNo + kIconQuestion, c.settings.SetupTitle) ==
            kAnswerYes) {
            UndoResult undo;
            {
                ScopedHourglass busy;
                undo = UndoJournal([&](const std::function<bool(const std::string&, bool)>& line) {
                    return journal.ReadLines(line);
                }, f.key);
            }
            // Only a complete undo closes the journal: one that left files out is offered again.
            if (undo.journalRead && undo.notRestored.empty())
                journal.Append(JournalLine({JournalKind::Undone, {}, {}, 0, {}}, f.key));
            ShowRecoveryResult(f, undo);
        } else {
            journal.Append(JournalLine({JournalKind::Declined, {}, {}, 0, {}}, f.key));
        }
    }
    if (verdict != RecoveryVerdict::Closed) RemoveLeftovers(contents, backups);
    roots.backups.resize(before);
}

}  // namespace

RecoveryVerdict JudgeFoundJournal(const JournalContents& contents) {
    if (contents.finished || contents.undone || contents.declined) return RecoveryVerdict::Closed;
    for (const JournalEntry& e : contents.entries)
        if (e.kind == JournalKind::Replaced || e.kind == JournalKind::Created || e.kind == JournalKind::CreatedDir)
            return RecoveryVerdict::Offer;
    return RecoveryVerdict::Nothing;
}

bool IsTemporaryName(const std::wstring& name, const wchar_t* prefix) {
    const size_t p = wcslen(prefix);
    if (name.size() < p + 5 || name.size() > p + 8) return false;
    const std::wstring lower = ToLower(name);
    if (lower.compare(0, p, ToLower(prefix)) != 0 || lower.compare(lower.size() - 4, 4, L".tmp") != 0) return false;
    for (size_t i = p; i < lower.size() - 4; ++i)
        if (!iswxdigit(lower[i])) return false;
    return true;
}

std::vector<std::wstring> DirectoriesNamed(const JournalContents& contents) {
    std::vector<std::wstring> dirs;
    std::set<std::wstring> seen;
    auto add = [&](const std::wstring& dir) {
        if (!dir.empty() && seen.insert(ToLower(dir)).second) dirs.push_back(dir);
    };
    for (const JournalEntry& e : contents.entries) {
        if (e.kind == JournalKind::CreatedDir) add(WithSeparator(e.path));
        else add(DirectoryOf(e.path));
        if (e.kind == JournalKind::Replaced) add(DirectoryOf(e.saved));
    }
    return dirs;
}

size_t RemoveLeftovers(const JournalContents& contents, const std::vector<std::wstring>& backups) {
    const RunRoots& r = Roots();
    size_t removed = 0;
    std::set<std::wstring> walked;
    auto inBackup = [&](const std::wstring& finalPath) {
        for (const std::wstring& b : backups)
            if (IsPathWithin(finalPath, b)) return true;
        return false;
    };
    auto visit = [&](const std::wstring& dir) {
        if (IsReparsePointAt(dir)) return;
        OpenedObject held = OpenObject(dir, OpenFor::Directory);
        if (!held.Valid() || !walked.insert(ToLower(held.finalPath)).second) return;
        if (inBackup(held.finalPath))
            removed += RemoveMatching(WithSeparator(dir), held.finalPath, {kSavingCopyPrefix, L"kuu"});
        else if (!r.InstalledRootOf(held.finalPath).empty())
            removed += RemoveMatching(WithSeparator(dir), held.finalPath, {L"kus", L"kud", L"ver", L"kuu"});
    };
    for (const std::wstring& dir : DirectoriesNamed(contents)) visit(dir);
    // A saved copy cut off before its journal line lies in a directory of the backup tree the journal
    // may not name yet; that tree is the run's own, made new by it.
    for (const std::wstring& b : backups) {
        std::vector<std::wstring> pending{WithSeparator(b)};
        for (size_t depth = 0; depth < 4 && !pending.empty(); ++depth) {
            std::vector<std::wstring> next;
            for (const std::wstring& dir : pending) {
                visit(dir);
                for (const std::wstring& sub : SubdirectoryNames(dir)) next.push_back(dir + sub + L"\\");
            }
            pending = std::move(next);
        }
    }
    return removed;
}

void RecoverUnfinishedUpdates(const UpdatePlaces& places) {
    if (places.appDir.empty()) return;
    std::vector<FoundJournal> found = FindJournals(places);
    for (FoundJournal& f : found) Recover(f);
}
