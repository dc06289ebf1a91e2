#include "dataupdate/UndoJournal.h"

#include <iterator>
#include <set>

#include "dataupdate/Containment.h"
#include "runstate/RunContext.h"
#include "platform/CaseRules.h"
#include "platform/FileOps.h"
#include "platform/HeldFileOps.h"
#include "platform/JournalFile.h"
#include "platform/KeyFile.h"
#include "platform/NameDigest.h"
#include "platform/PathGuard.h"
#include "platform/Paths.h"
#include "platform/RandomBytes.h"
#include "core/Sha256.h"

namespace {

const char* const kKindNames[] = {"REPLACED", "CREATED", "CREATEDDIR", "FINISHED", "UNDONE", "INSTALLED", "DECLINED"};
// The number of fields after the kind, without the HMAC.
const size_t kKindFields[] = {4, 1, 1, 0, 0, 3, 0};
constexpr int kKinds = static_cast<int>(std::size(kKindNames));

const char* KindName(JournalKind kind) { return kKindNames[static_cast<int>(kind)]; }

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// A full path of the installation: a drive and a backslash, or a network share.
bool IsFullPath(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return true;
    return path.size() >= 5 && path.compare(0, 2, L"\\\\") == 0;
}

bool ParsePath(const std::string& field, std::wstring& path) {
    bool valid = false;
    path = FromUtf8Bytes(field, &valid);
    return valid && IsFullPath(path) && path.find(L'\0') == std::wstring::npos;
}

bool ParseSize(const std::string& field, uint64_t& size) {
    if (field.empty() || field.size() > 19) return false;
    size = 0;
    for (char ch : field) {
        if (ch < '0' || ch > '9') return false;
        size = size * 10 + static_cast<uint64_t>(ch - '0');
    }
    return true;
}

bool IsHexDigest(const std::string& field) {
    if (field.size() != 64) return false;
    for (char ch : field)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
    return true;
}

bool ParseHash(const std::string& field, std::string& sha256) {
    if (field == "-") {
        sha256.clear();
        return true;
    }
    if (!IsHexDigest(field)) return false;
    sha256 = field;
    return true;
}

bool ParseFields(const std::vector<std::string>& fields, JournalEntry& entry) {
    switch (entry.kind) {
    case JournalKind::Replaced:
        return ParsePath(fields[1], entry.path) && ParsePath(fields[2], entry.saved) && ParseSize(fields[3], entry.size) &&
               ParseHash(fields[4], entry.sha256);
    case JournalKind::Installed:
        return ParsePath(fields[1], entry.path) && ParseSize(fields[2], entry.size) && ParseHash(fields[3], entry.sha256);
    case JournalKind::Created:
    case JournalKind::CreatedDir: return ParsePath(fields[1], entry.path);
    default: return true;
    }
}

std::string MacOf(const std::string& body, const std::string& key) {
    return HmacSha256Hex(key.data(), key.size(), body.data(), body.size());
}

// Compared in full whatever the first difference: how long a comparison takes tells nothing of the MAC.
bool SameMac(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

const std::string& JournalKey() {
    static const std::string key = [] {
        std::string bytes(kJournalKeyBytes, '\0');
        return SystemRandomBytes(&bytes[0], bytes.size()) ? bytes : std::string();
    }();
    return key;
}

LineVerdict ParseJournalLine(const std::string& line, const std::string& key, JournalEntry& entry) {
    const std::vector<std::string> fields = SplitTabs(line);
    for (int k = 0; k < kKinds; ++k) {
        if (fields[0] != kKindNames[k]) continue;
        const size_t expected = kKindFields[k] + 1;
        // Without its HMAC (the form of a journal before lines were bound) or with one: either is an
        // entry in form, which only the key can make the run's own.
        const bool bound = fields.size() == expected + 1;
        if (!bound && fields.size() != expected) return LineVerdict::NotEntry;
        if (bound && !IsHexDigest(fields.back())) return LineVerdict::NotEntry;
        entry = JournalEntry{};
        entry.kind = static_cast<JournalKind>(k);
        if (!ParseFields(fields, entry)) return LineVerdict::NotEntry;
        if (!bound || key.empty()) return LineVerdict::Foreign;
        const std::string body = line.substr(0, line.size() - fields.back().size() - 1);
        return SameMac(MacOf(body, key), fields.back()) ? LineVerdict::Entry : LineVerdict::Foreign;
    }
    return LineVerdict::NotEntry;
}

namespace {

// What this run has written into its journal, and the file it holds; started afresh for every journal.
// The directories are the few of the data tree; the created files are kept as digests of their paths (a
// few bytes a file), the others only counted.
struct RunJournal {
    std::wstring path;
    JournalFile file;
    ScopedFile keyFile;
    DWORD error = ERROR_INVALID_HANDLE;  // why there is no file to write into
    std::set<std::wstring> dirs;         // lower case
    // The directory the last created file went into, found there: asked once for all of its files, not
    // listed again for each (a directory removed and made again meanwhile is at worst left by an undo).
    std::wstring presentDir;
    NameDigestSet created;
    size_t fileLines = 0;
    bool written = false;  // anything appended
    // The lines written ahead of changes that wait for one flush (HoldJournalLines), each with what it
    // adds to the run's account of its journal once it is on the disk.
    struct HeldEntry {
        std::string bytes;
        std::wstring created;            // a CREATED line's file
        std::vector<std::wstring> dirs;  // the CREATEDDIR lines in front of it
        bool settled = false;  // on the disk, or given up
    };
    bool holding = false;
    uint64_t heldFrom = 0;  // where the journal ended before the held lines
    std::vector<HeldEntry> held;

    void Reset(const std::wstring& name) {
        file.Close();
        keyFile.Close();
        path = name;
        error = ERROR_INVALID_HANDLE;
        dirs.clear();
        presentDir.clear();
        created.Clear();
        fileLines = 0;
        written = false;
        holding = false;
        held.clear();
    }
};

RunJournal& Journal() {
    RunJournal& journal = PerRun<RunJournal>();
    const std::wstring& path = Run().progress.UndoJournalPath;
    if (!EqualsNoCase(journal.path, path)) journal.Reset(path);
    return journal;
}

DWORD Append(RunJournal& j, const std::string& lines) {
    if (!j.file.IsOpen()) return j.error;
    // Even a failed append may have left part of its bytes.
    j.written = true;
    return j.file.Append(lines);
}

// The lines of one file's change: written and held when the run holds its flushes, else appended.
// Counted (and a created file noted) once they are on the disk.
DWORD AppendFileLines(RunJournal& j, const std::string& lines, const std::wstring& created,
                      const std::vector<std::wstring>& dirs) {
    if (!j.file.IsOpen()) return j.error;
    j.written = true;
    if (DWORD error = j.holding ? j.file.Write(lines) : j.file.Append(lines)) return error;
    for (const std::wstring& d : dirs) j.dirs.insert(ToLower(d));
    if (j.holding) {
        j.held.push_back({lines, created, dirs, false});
        return 0;
    }
    if (!created.empty()) j.created.Insert(NameDigest(created));
    ++j.fileLines;
    return 0;
}

void CountCommitted(RunJournal& j, RunJournal::HeldEntry& e) {
    if (e.settled) return;
    e.settled = true;
    if (!e.created.empty()) j.created.Insert(NameDigest(e.created));
    ++j.fileLines;
}

// A path its line would not give back as it is: half of a surrogate pair has no UTF-8 form (it would
// come back as another character), and a control character would end its field or its line. An undo
// could not find such a file, so it is not changed.
bool JournalCanHold(const std::wstring& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        const wchar_t ch = path[i];
        if (ch < 0x20) return false;
        if (ch >= 0xD800 && ch <= 0xDBFF) {
            if (i + 1 == path.size() || path[i + 1] < 0xDC00 || path[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (ch >= 0xDC00 && ch <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

std::wstring ParentOf(const std::wstring& path) {
    std::wstring p = path;
    while (!p.empty() && p.back() == L'\\') p.pop_back();
    size_t slash = p.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : p.substr(0, slash + 1);
}

// CREATEDDIR lines for the directories of `dir` and above that are not there, outermost first.
std::string MissingDirectoryLines(RunJournal& j, const std::wstring& dir, std::vector<std::wstring>& added) {
    if (!dir.empty() && dir == j.presentDir) return {};
    std::vector<std::wstring> missing;
    for (std::wstring d = dir; IsFullPath(d) && !IsDirectoryPresent(d); d = ParentOf(d)) {
        if (j.dirs.count(ToLower(d))) break;
        missing.push_back(d);
    }
    if (missing.empty()) j.presentDir = dir;
    std::string lines;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        lines += JournalLine({JournalKind::CreatedDir, *it, {}, 0, {}}, JournalKey());
        added.push_back(*it);
    }
    return lines;
}

// The whole of a file opened where its name leads and judged under the root it must lie in (the root
// of the installation or of the backup that `rootOf` names for its final path).
DWORD HashJudged(const std::wstring& path, std::wstring (RunRoots::*rootOf)(const std::wstring&) const,
                 uint64_t& length, std::string& sha256) {
    OpenedObject o = OpenObject(path, OpenFor::Reading);
    if (!o.Valid()) return o.error ? o.error : ERROR_OPEN_FAILED;
    const std::wstring root = (Roots().*rootOf)(o.finalPath);
    if (root.empty() || JudgeOpened(o, root) != PlaceVerdict::Inside) return ERROR_BAD_PATHNAME;
    return HashThroughHandle(o.handle.Get(), length, sha256);
}

}  // namespace

DWORD StartJournal(const std::wstring& path) {
    ProgressToWrite().UndoJournalPath = path;
    RunJournal& j = Journal();
    j.Reset(path);
    if (JournalKey().empty()) return j.error = ERROR_GEN_FAILURE;
    // Only inside a backup directory this run made: the journal is trusted for as long as the run holds it.
    const std::wstring dirFinal = FinalPathOf(ParentOf(path));
    if (dirFinal.empty()) return j.error = ERROR_PATH_NOT_FOUND;
    const std::wstring root = Roots().BackupRootOf(dirFinal);
    if (root.empty()) return j.error = ERROR_BAD_PATHNAME;
    j.error = j.file.Create(path, root);
    if (j.error) return j.error;
    // Without the key beside it, the journal of a run cut off could never be checked, so never undone.
    if (DWORD error = WriteNewKeyFile(JournalKeyPath(path), root, JournalKey(), j.keyFile)) {
        j.file.Discard();
        return j.error = error;
    }
    return 0;
}

std::wstring JournalKeyPath(const std::wstring& journal) { return ParentOf(journal) + L"UNDO.KEY"; }

std::string JournalLine(const JournalEntry& e, const std::string& key) {
    std::string line = KindName(e.kind);
    switch (e.kind) {
    case JournalKind::Replaced:
        line += "\t" + ToUtf8Bytes(e.path) + "\t" + ToUtf8Bytes(e.saved) + "\t" + std::to_string(e.size) + "\t" +
                (e.sha256.empty() ? std::string("-") : e.sha256);
        break;
    case JournalKind::Installed:
        line += "\t" + ToUtf8Bytes(e.path) + "\t" + std::to_string(e.size) + "\t" +
                (e.sha256.empty() ? std::string("-") : e.sha256);
        break;
    case JournalKind::Created:
    case JournalKind::CreatedDir: line += "\t" + ToUtf8Bytes(e.path); break;
    default: break;
    }
    return line + "\t" + MacOf(line, key) + "\r\n";
}

JournalContents ParseJournal(const std::string& bytes, const std::string& key) {
    JournalContents contents;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            // The last line never got its end: written when the machine stopped.
            contents.cut = true;
            break;
        }
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        JournalEntry entry;
        const LineVerdict verdict = ParseJournalLine(line, key, entry);
        if (verdict == LineVerdict::NotEntry) {
            contents.cut = true;
            break;
        }
        if (verdict == LineVerdict::Foreign) ++contents.foreign;
        else if (entry.kind == JournalKind::Finished) contents.finished = true;
        else if (entry.kind == JournalKind::Undone) contents.undone = true;
        else if (entry.kind == JournalKind::Declined) contents.declined = true;
        else contents.entries.push_back(entry);
    }
    return contents;
}

DWORD JournalBeforeReplacing(const std::wstring& installed, const std::wstring& saved, uint64_t length,
                             const std::string& sha256) {
    RunJournal& j = Journal();
    if (j.path.empty()) return 0;
    if (!JournalCanHold(installed) || !JournalCanHold(saved)) return ERROR_INVALID_NAME;
    if (!IsHexDigest(sha256)) return ERROR_INVALID_DATA;
    return AppendFileLines(j, JournalLine({JournalKind::Replaced, installed, saved, length, sha256}, JournalKey()), {}, {});
}

DWORD JournalBeforeReplacing(const std::wstring& installed, const std::wstring& saved) {
    RunJournal& j = Journal();
    if (j.path.empty()) return 0;
    if (!JournalCanHold(installed) || !JournalCanHold(saved)) return ERROR_INVALID_NAME;
    uint64_t length = 0;
    std::string sha256;
    if (DWORD error = HashJudged(saved, &RunRoots::BackupRootOf, length, sha256)) return error;
    return JournalBeforeReplacing(installed, saved, length, sha256);
}

DWORD JournalBeforeCreating(const std::wstring& installed) {
    RunJournal& j = Journal();
    if (j.path.empty()) return 0;
    if (!JournalCanHold(installed)) return ERROR_INVALID_NAME;
    std::vector<std::wstring> dirs;
    std::string lines = MissingDirectoryLines(j, ParentOf(installed), dirs);
    lines += JournalLine({JournalKind::Created, installed, {}, 0, {}}, JournalKey());
    return AppendFileLines(j, lines, installed, dirs);
}

void HoldJournalLines() {
    RunJournal& j = Journal();
    j.held.clear();
    j.holding = j.file.IsOpen();
    if (j.holding) j.heldFrom = j.file.End();
}

size_t HeldJournalEntries() { return Journal().held.size(); }

DWORD CommitJournalLines() {
    RunJournal& j = Journal();
    if (!j.holding) return 0;
    j.holding = false;
    if (j.held.empty()) return 0;
    if (DWORD error = j.file.Flush(j.heldFrom)) return error;
    for (RunJournal::HeldEntry& e : j.held) CountCommitted(j, e);
    return 0;
}

DWORD RewriteHeldEntry(size_t index) {
    RunJournal& j = Journal();
    if (index >= j.held.size()) return ERROR_INVALID_PARAMETER;
    RunJournal::HeldEntry& e = j.held[index];
    if (e.settled) return 0;
    if (DWORD error = Append(j, e.bytes)) return error;
    CountCommitted(j, e);
    return 0;
}

void GiveUpHeldEntry(size_t index) {
    RunJournal& j = Journal();
    if (index >= j.held.size() || j.held[index].settled) return;
    // Its directories are not in the journal: a later file in them writes their lines again.
    for (const std::wstring& d : j.held[index].dirs) j.dirs.erase(ToLower(d));
    j.held[index].settled = true;
}

DWORD JournalAfterCreating(const std::wstring& installed) {
    RunJournal& j = Journal();
    if (j.path.empty() || !j.created.Contains(NameDigest(installed))) return 0;
    uint64_t length = 0;
    std::string sha256;
    if (DWORD error = HashJudged(installed, &RunRoots::InstalledRootOf, length, sha256)) return error;
    return Append(j, JournalLine({JournalKind::Installed, installed, {}, length, sha256}, JournalKey()));
}

DWORD JournalBeforeCreatingDirectory(const std::wstring& dir) {
    RunJournal& j = Journal();
    if (j.path.empty()) return 0;
    if (!JournalCanHold(dir)) return ERROR_INVALID_NAME;
    std::wstring d = dir;
    EnsureTrailingSeparator(d);
    std::vector<std::wstring> dirs;
    const std::string lines = MissingDirectoryLines(j, d, dirs);
    if (lines.empty()) return 0;
    if (DWORD error = Append(j, lines)) return error;
    for (const std::wstring& added : dirs) j.dirs.insert(ToLower(added));
    return 0;
}

void JournalRunFinished() {
    RunJournal& j = Journal();
    if (!j.path.empty()) Append(j, JournalLine({JournalKind::Finished, {}, {}, 0, {}}, JournalKey()));
}

void JournalRunUndone() {
    RunJournal& j = Journal();
    if (!j.path.empty()) Append(j, JournalLine({JournalKind::Undone, {}, {}, 0, {}}, JournalKey()));
}

size_t JournaledFileLines() { return Journal().fileLines; }

bool ReadJournalLines(const std::function<bool(const std::string& line, bool ended)>& line) {
    RunJournal& j = Journal();
    return j.file.IsOpen() && j.file.ReadLines(line);
}

void DiscardEmptyJournal() {
    RunJournal& j = Journal();
    if (j.file.IsOpen() && !j.written) {
        j.file.Discard();
        if (j.keyFile.Valid()) DeleteThroughHandle(j.keyFile.Get());
        j.keyFile.Close();
    }
}

void ForgetJournal() { Journal().Reset({}); }
