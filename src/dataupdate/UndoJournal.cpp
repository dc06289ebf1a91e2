#include "dataupdate/UndoJournal.h"

#include <set>

#include "driver/RunContext.h"
#include "platform/CaseRules.h"
#include "platform/FileHash.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"

namespace {

const char* const kKindNames[] = {"REPLACED", "CREATED", "CREATEDDIR", "FINISHED", "UNDONE"};
// The number of fields after the kind.
const size_t kKindFields[] = {4, 1, 1, 0, 0};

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

bool ParseHash(const std::string& field, std::string& sha256) {
    if (field == "-") {
        sha256.clear();
        return true;
    }
    if (field.size() != 64) return false;
    for (char ch : field)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
    sha256 = field;
    return true;
}

}  // namespace

bool ParseJournalLine(const std::string& line, JournalEntry& entry) {
    const std::vector<std::string> fields = SplitTabs(line);
    for (int k = 0; k <= static_cast<int>(JournalKind::Undone); ++k) {
        if (fields[0] != kKindNames[k]) continue;
        if (fields.size() != kKindFields[k] + 1) return false;
        entry = JournalEntry{};
        entry.kind = static_cast<JournalKind>(k);
        switch (entry.kind) {
        case JournalKind::Replaced:
            return ParsePath(fields[1], entry.path) && ParsePath(fields[2], entry.saved) &&
                   ParseSize(fields[3], entry.size) && ParseHash(fields[4], entry.sha256);
        case JournalKind::Created:
        case JournalKind::CreatedDir: return ParsePath(fields[1], entry.path);
        default: return true;
        }
    }
    return false;
}

namespace {

// What this run has written into its journal; started afresh for every journal. The directories are
// the few of the data tree; the files are only counted.
struct RunJournal {
    std::wstring path;
    std::set<std::wstring> dirs;  // lower case
    size_t fileLines = 0;
};

RunJournal& Journal() {
    static RunJournal journal;
    const std::wstring& path = Ctx().UndoJournalPath;
    if (!EqualsNoCase(journal.path, path)) journal = RunJournal{path, {}, 0};
    return journal;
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
    std::vector<std::wstring> missing;
    for (std::wstring d = dir; IsFullPath(d) && !IsDirectoryPresent(d); d = ParentOf(d)) {
        if (j.dirs.count(ToLower(d))) break;
        missing.push_back(d);
    }
    std::string lines;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        lines += JournalLine({JournalKind::CreatedDir, *it, {}, 0, {}});
        added.push_back(*it);
    }
    return lines;
}

}  // namespace

std::string JournalLine(const JournalEntry& e) {
    std::string line = KindName(e.kind);
    switch (e.kind) {
    case JournalKind::Replaced:
        line += "\t" + ToUtf8Bytes(e.path) + "\t" + ToUtf8Bytes(e.saved) + "\t" + std::to_string(e.size) + "\t" +
                (e.sha256.empty() ? std::string("-") : e.sha256);
        break;
    case JournalKind::Created:
    case JournalKind::CreatedDir: line += "\t" + ToUtf8Bytes(e.path); break;
    default: break;
    }
    return line + "\r\n";
}

JournalContents ParseJournal(const std::string& bytes) {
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
        if (!ParseJournalLine(line, entry)) {
            contents.cut = true;
            break;
        }
        if (entry.kind == JournalKind::Finished) contents.finished = true;
        else if (entry.kind == JournalKind::Undone) contents.undone = true;
        else contents.entries.push_back(entry);
    }
    return contents;
}

DWORD JournalBeforeReplacing(const std::wstring& installed, const std::wstring& saved) {
    RunJournal& j = Journal();
    if (j.path.empty()) return 0;
    if (!JournalCanHold(installed) || !JournalCanHold(saved)) return ERROR_INVALID_NAME;
    JournalEntry e{JournalKind::Replaced, installed, saved, 0, {}};
    const int64_t length = FileLengthOf(saved);
    if (length < 0) return ERROR_FILE_NOT_FOUND;
    e.size = static_cast<uint64_t>(length);
    const FileHashResult hash = HashFileSha256(saved, e.size, {});
    if (hash.outcome != FileHashResult::Outcome::Hashed) return ERROR_READ_FAULT;
    e.sha256 = hash.sha256;
    if (DWORD error = AppendFlushed(j.path, JournalLine(e))) return error;
    ++j.fileLines;
    return 0;
}

DWORD JournalBeforeCreating(const std::wstring& installed) {
    RunJournal& j = Journal();
    if (j.path.empty()) return 0;
    if (!JournalCanHold(installed)) return ERROR_INVALID_NAME;
    std::vector<std::wstring> dirs;
    std::string lines = MissingDirectoryLines(j, ParentOf(installed), dirs);
    lines += JournalLine({JournalKind::Created, installed, {}, 0, {}});
    if (DWORD error = AppendFlushed(j.path, lines)) return error;
    for (const std::wstring& d : dirs) j.dirs.insert(ToLower(d));
    ++j.fileLines;
    return 0;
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
    if (DWORD error = AppendFlushed(j.path, lines)) return error;
    for (const std::wstring& added : dirs) j.dirs.insert(ToLower(added));
    return 0;
}

void JournalRunFinished() {
    RunJournal& j = Journal();
    if (!j.path.empty()) AppendFlushed(j.path, JournalLine({JournalKind::Finished, {}, {}, 0, {}}));
}

void JournalRunUndone() {
    RunJournal& j = Journal();
    if (!j.path.empty()) AppendFlushed(j.path, JournalLine({JournalKind::Undone, {}, {}, 0, {}}));
}

size_t JournaledFileLines() { return Journal().fileLines; }

void ForgetJournal() {
    RunJournal& j = Journal();
    j = RunJournal{j.path, {}, 0};
}
