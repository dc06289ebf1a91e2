#include "install/MediumCheck.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "runstate/Progress.h"
#include "core/DataTypes.h"
#include "platform/CaseRules.h"
#include "platform/DirList.h"
#include "platform/Events.h"
#include "platform/FileHash.h"
#include "platform/FileOps.h"
#include "core/MediumNames.h"
#include "core/MediumListHeader.h"
#include "core/Sha256.h"
#include "runstate/Messages.h"
#include "platform/Paths.h"
#include "text/Text.h"

namespace {

const wchar_t kManifestName[] = L"MEDIUM.SUM";
// The message names this many files; their count stands in its text, the rest are counted as the end
// message counts the files it does not list.
constexpr size_t kNamedAtMost = 20;
// The user's Cancel at the damaged-medium message is a quit already decided: no question, message I.
// (Reasons 3 and 4 would ask again; every reason without a row of its own ends with message I.)
// The copy dialog is brought up to date this often while the medium is read, not once per file:
// repainting its label for each of thousands of small files would cost more than reading them.
constexpr unsigned long kRefreshMs = 100;

// ---- Text ----

// Strict UTF-8 to UTF-16; false for bytes that are not UTF-8.
bool DecodeUtf8(const std::string& in, std::wstring& out) {
    out.clear();
    for (size_t i = 0; i < in.size();) {
        unsigned char b = static_cast<unsigned char>(in[i]);
        uint32_t cp;
        size_t n;
        if (b < 0x80) { cp = b; n = 1; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; n = 2; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; n = 3; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; n = 4; }
        else return false;
        if (i + n > in.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            unsigned char c = static_cast<unsigned char>(in[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(cp));
        }
        i += n;
    }
    return true;
}

// 64 hex digits (already checked) into the 32 bytes they write.
void HexToBytes(const std::string& hex, uint8_t out[32]) {
    auto value = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
    for (size_t i = 0; i < 32; ++i) out[i] = static_cast<uint8_t>((value(hex[2 * i]) << 4) | value(hex[2 * i + 1]));
}

bool IsLowerHex(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool ParseSize(const std::string& text, uint64_t& size) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    uint64_t value = 0;
    for (char c : text) {
        uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    size = value;
    return true;
}

// A path that stays on the medium and names a file there: relative, no drive, no empty, "." or ".."
// element, no "/", no device (aux.txt opens the serial port, not a file of the medium), and no longer
// than a path the platform opens.
bool IsMediumPath(const std::wstring& path) { return MediumPathProblem(path) == NameProblem::None; }

bool ParseLine(const std::string& line, ManifestEntry& entry) {
    size_t blank1 = line.find(' ');
    if (blank1 == std::string::npos) return false;
    size_t blank2 = line.find(' ', blank1 + 1);
    if (blank2 == std::string::npos) return false;
    entry.sha256 = line.substr(0, blank1);
    return IsLowerHex(entry.sha256) && ParseSize(line.substr(blank1 + 1, blank2 - blank1 - 1), entry.size) &&
           DecodeUtf8(line.substr(blank2 + 1), entry.path) && IsMediumPath(entry.path);
}

// ---- The run's list ----

struct MediumState {
    MediumList list;
    // A list was there once in this run: from then on its absence is damage (the medium taken away),
    // never a medium made before lists existed.
    bool listSeen = false;
    NameDigestSet ignoredDirs;
};

constexpr size_t kTypeCount = sizeof kDataTypes / sizeof kDataTypes[0];

bool EndsWithNoCase(const std::wstring& name, const std::wstring& ending) {
    return name.size() > ending.size() && EqualsNoCase(name.substr(name.size() - ending.size()), ending);
}

// The data type a medium path belongs to: its directory is the type's and its name ends in the type's
// medium extension, as the update's listing of "*" + extension finds it. kTypeCount for none.
size_t TypeOfPath(const std::wstring& relativePath) {
    const size_t slash = relativePath.find_last_of(L'\\');
    const std::wstring dir = slash == std::wstring::npos ? std::wstring() : relativePath.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? relativePath : relativePath.substr(slash + 1);
    for (size_t i = 0; i < kTypeCount; ++i)
        if (EqualsNoCase(dir, kDataTypes[i].Subdir) && EndsWithNoCase(name, kDataTypes[i].MediumExt)) return i;
    return kTypeCount;
}

void CountName(MediumTypeFiles& type, const std::wstring& name) {
    ++type.count;
    type.nameBytes += ToUtf8Bytes(name).size() + 1;
}

void AddName(MediumTypeFiles& type, const std::wstring& name) {
    CountName(type, name);
    type.names += ToUtf8Bytes(name);
    type.names += '\n';
}

// The types, each knowing its row.
std::vector<MediumTypeFiles> DataTypeFiles() {
    std::vector<MediumTypeFiles> types(kTypeCount);
    for (size_t i = 0; i < kTypeCount; ++i) types[i].row = i;
    return types;
}

// Without a list the directories themselves tell what the medium holds: each data type's directory
// that is there now, and its files.
std::vector<MediumTypeFiles> ListDataDirectories(const std::wstring& root) {
    std::vector<MediumTypeFiles> types = DataTypeFiles();
    for (size_t i = 0; i < kTypeCount; ++i) {
        const std::wstring dir = root + kDataTypes[i].Subdir;
        types[i].expected = IsDirectoryPresent(dir);
        if (!types[i].expected) continue;
        ForEachEntry(dir, std::wstring(L"*") + kDataTypes[i].MediumExt, [&](const DirEntry& e) {
            if (e.IsNormalFile()) AddName(types[i], e.name);
            return true;
        });
    }
    return types;
}

MediumState& State() { return PerRun<MediumState>(); }

std::wstring RelativeToSource(const std::wstring& path) {
    const std::wstring& root = Run().settings.SourceDir;
    if (path.size() < root.size() || !EqualsNoCase(path.substr(0, root.size()), root)) return {};
    return path.substr(root.size());
}

// The files the run reads for certain: a list that leaves one of them out does not describe this medium.
std::vector<std::wstring> FilesTheRunNeeds() {
    const RunContext& c = Run();
    std::vector<std::wstring> needed;
    for (const std::wstring& path : {c.settings.SetupListPath, c.settings.LanguageFilePath, c.settings.SourceDir + L"lan\\" + c.settings.AgreementFileName}) {
        std::wstring relative = RelativeToSource(path);
        if (!relative.empty()) needed.push_back(relative);
    }
    return needed;
}

// The progress view while the medium is read: the file and the share of all bytes read, a few times
// a second, with pending window events handled so that Cancel works.
class CheckDisplay {
public:
    CheckDisplay() { ProgressDisplay().ShowHeading(FormatText(L"resLBLCHECKFILE")); }
    void Show(const std::wstring& path, uint64_t done, uint64_t total) {
        unsigned long now = TickMilliseconds();
        if (shown_ && now - last_ < kRefreshMs && done < total) return;
        shown_ = true;
        last_ = now;
        if (!path.empty()) ProgressDisplay().ShowFile(path);
        if (std::optional<float> fraction = ProgressFraction(static_cast<int64_t>(done), static_cast<int64_t>(total)))
            ProgressDisplay().ShowFraction(*fraction);
        YieldToEvents();
    }
    // Back to what the update shows: its own heading, no file, the bar where the update starts it.
    // (Also on the way out of a run that ends here, where nothing may throw any more.)
    ~CheckDisplay() {
        try {
            Restore();
        } catch (...) {
        }
    }

private:
    void Restore() {
        const RunProgress& p = Run().progress;
        ProgressView& view = ProgressDisplay();
        view.ShowHeading(FormatText(L"resLBLDESTFILE"));
        view.ShowFile(L"");
        view.ShowFraction(0, true);
        if (std::optional<float> fraction = ProgressFraction(p.BytesDone, p.BytesExpected)) view.ShowFraction(*fraction);
    }

    bool shown_ = false;
    unsigned long last_ = 0;
};

// One pass over the medium: the list read and every file checked. Empty when the medium is whole.
// The display stays from the first pass to the last, so that the heading still says what was read
// while damage is reported; it comes up with the first file the list names.
std::vector<std::wstring> CheckOnce(MediumState& state, std::optional<CheckDisplay>& display) {
    const RunContext& c = Run();
    state.list = MediumList{};
    std::vector<std::wstring> damaged = FindDamagedFiles(
        c.settings.SourceDir, state.list, [&display](const std::wstring& path, uint64_t done, uint64_t total) {
            if (!display) display.emplace();
            display->Show(path, done, total);
        });
    if (!state.list.present) {
        // Gone since it was seen, or not to be found because the medium itself is away: Retry must not
        // let a swapped file through unchecked.
        if (state.listSeen || !IsDirectoryPresent(c.settings.SourceDir)) {
            state.list.present = true;
            return {kManifestName};
        }
        state.list.types = ListDataDirectories(c.settings.SourceDir);
        return damaged;
    }
    state.listSeen = true;
    if (!state.list.whole) return damaged;
    for (const std::wstring& needed : FilesTheRunNeeds())
        if (!state.list.Lists(needed)) damaged.push_back(needed);
    return damaged;
}

// One reading of the held list from its start, each entry handed on as it is read.
enum class ListReading { Whole, Missing, Unreadable, Malformed };

// `onEntry` is told each entry and where its line starts; `hash`, when given, takes every byte read.
ListReading ReadList(HANDLE list, Sha256* hash, const std::function<void(const ManifestEntry&, uint64_t at)>& onEntry) {
    ManifestReader reader(nullptr);
    bool malformed = false;
    ManifestEntry entry;
    uint64_t at = 0;
    const WholeFileRead read = ReadFileLinesOf(list, kMaxManifestLineBytes, [&](const std::string& line, bool ended) {
        const uint64_t start = at;
        at += line.size() + (ended ? 1 : 0);
        if (hash) {
            hash->Add(line.data(), line.size());
            if (ended) hash->Add("\n", 1);
        }
        // Where a line starts is kept in 32 bits: a list of more than 4 GB is no list of a medium.
        if (start > UINT32_MAX) {
            malformed = true;
            return false;
        }
        if (reader.TakeHeader(line)) return true;
        if (!reader.Take(line, entry)) {
            malformed = true;
            return false;
        }
        onEntry(entry, start);
        return true;
    });
    if (read == WholeFileRead::Missing) return ListReading::Missing;
    if (read == WholeFileRead::Failed) return ListReading::Unreadable;
    // A line longer than any entry can be is no entry, and is not read to its end.
    if (read == WholeFileRead::TooLarge || malformed || reader.LineNumber() == 0) return ListReading::Malformed;
    return ListReading::Whole;
}

// The entry on a line read back from the list: the BOM of its first line and a CR before the LF go, as
// at the check.
bool ParseListLine(std::string line, uint64_t at, ManifestEntry& entry) {
    if (at == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return ParseLine(line, entry);
}

}  // namespace

bool ManifestReader::Take(std::string line, ManifestEntry& entry) {
    ++number_;
    if (number_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxManifestLineBytes) return false;
    return ParseLine(line, entry) && (!paths_ || paths_->Insert(NameDigest(entry.path)));
}

bool ManifestReader::TakeHeader(std::string line) {
    if (number_ != 0) return false;
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    MediumListHeader header;
    if (!LooksLikeMediumListHeader(line) || !ParseMediumListHeader(line, header)) return false;
    ++number_;
    return true;
}

const ListedLine* MediumList::LineOf(const std::wstring& relativePath) const {
    if (!whole) return nullptr;
    const uint64_t digest = NameDigest(relativePath);
    auto it = std::lower_bound(files.begin(), files.end(), digest,
                               [](const ListedLine& f, uint64_t d) { return f.name < d; });
    return it != files.end() && it->name == digest ? &*it : nullptr;
}

bool MediumList::Lists(const std::wstring& relativePath) const { return LineOf(relativePath) != nullptr; }

bool MediumList::Find(const std::wstring& relativePath, ListedFile& found) const {
    const ListedLine* at = LineOf(relativePath);
    if (!at) return false;
    std::string line;
    ManifestEntry entry;
    // The held list cannot have changed; a line that is not this path's entry is still never taken.
    if (!ReadLineAt(file.Get(), at->offset, kMaxManifestLineBytes, line) || !ParseListLine(line, at->offset, entry) ||
        NameDigest(entry.path) != at->name)
        return false;
    found.size = entry.size;
    HexToBytes(entry.sha256, found.sha256);
    return true;
}

bool MediumList::Reopen() {
    if (!whole || path.empty()) return false;
    WholeFileRead failure = WholeFileRead::Failed;
    ScopedFile again = OpenTextFile(path, failure);
    if (!again.Valid()) return false;
    Sha256 hash;
    if (ReadList(again.Get(), &hash, [](const ManifestEntry&, uint64_t) {}) != ListReading::Whole) return false;
    uint8_t digest[32];
    hash.Finish(digest);
    if (std::memcmp(digest, sha256, sizeof digest) != 0) return false;
    file = std::move(again);
    return true;
}

bool ParseManifest(const std::string& bytes, Manifest& manifest, size_t* badLine) {
    manifest.entries.clear();
    NameDigestSet paths;
    ManifestReader reader(&paths);
    auto bad = [&](size_t n) {
        if (badLine) *badLine = n;
        manifest.entries.clear();
        return false;
    };
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        ManifestEntry entry;
        std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (reader.TakeHeader(line)) {
        } else if (!reader.Take(std::move(line), entry)) {
            return bad(reader.LineNumber());
        } else {
            manifest.entries.push_back(std::move(entry));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (manifest.entries.empty()) return bad(1);
    if (badLine) *badLine = 0;
    return true;
}

std::vector<std::wstring> FindDamagedFiles(const std::wstring& root, MediumList& list,
                                           const MediumCheckProgress& progress) {
    list = MediumList{};
    const std::wstring listPath = root + kManifestName;
    // Held from here to the end of the run, shared for reading only: both readings and every line the
    // install reads back later are of the same bytes.
    WholeFileRead failure = WholeFileRead::Failed;
    ScopedFile held = OpenTextFile(listPath, failure);
    if (!held.Valid()) {
        if (failure == WholeFileRead::Missing) return {};  // a medium made before the list
        list.present = true;
        return {kManifestName};
    }
    // The first reading only adds up the sizes and counts the entries, so that the digests of the
    // second have their room from the start (a list that grows leaves its smaller copies behind in the
    // heap), and hashes the list for a reopened one to be compared with.
    uint64_t total = 0;
    size_t entries = 0;
    // The same for the files of each type, whose listing the update then makes with its room at once.
    std::vector<MediumTypeFiles> types = DataTypeFiles();
    Sha256 listHash;
    switch (ReadList(held.Get(), &listHash, [&](const ManifestEntry& e, uint64_t) {
        total += e.size;
        ++entries;
        const size_t type = TypeOfPath(e.path);
        if (type < kTypeCount) {
            types[type].expected = types[type].listed = true;
            CountName(types[type], e.path.substr(e.path.find_last_of(L'\\') + 1));
        }
    })) {
    // Opened, the list is no longer missing: one that cannot be read through is damaged.
    case ListReading::Missing:
    case ListReading::Unreadable:
    case ListReading::Malformed: list.present = true; return {kManifestName};
    case ListReading::Whole: list.present = true; break;
    }
    listHash.Finish(list.sha256);
    // A path named twice shows as two equal digests side by side once the list is sorted: a set of
    // the digests to find it while reading would be as large as the list itself.
    std::vector<ListedLine> files;
    files.reserve(entries);

    uint64_t done = 0;
    std::wstring last;
    std::vector<std::wstring> damaged;
    const ListReading second = ReadList(held.Get(), nullptr, [&](const ManifestEntry& e, uint64_t at) {
        last = root + e.path;
        if (progress) progress(last, done, total);
        FileHashResult r = HashFileSha256(last, e.size, [&](uint64_t read) {
            if (progress && read < e.size) progress(last, done + read, total);
        });
        if (r.outcome != FileHashResult::Outcome::Hashed || r.sha256 != e.sha256) damaged.push_back(e.path);
        done += e.size;
        files.push_back(ListedLine{NameDigest(e.path), static_cast<uint32_t>(at)});
    });
    // The held list cannot change between the two readings; it can stop being readable.
    if (second != ListReading::Whole) return {kManifestName};
    if (progress) progress(last, done, total);
    std::sort(files.begin(), files.end(), [](const ListedLine& a, const ListedLine& b) { return a.name < b.name; });
    if (std::adjacent_find(files.begin(), files.end(), [](const ListedLine& a, const ListedLine& b) { return a.name == b.name; }) !=
        files.end())
        return {kManifestName};
    list.files = std::move(files);
    list.types = std::move(types);
    list.whole = true;
    // A medium with damage is not updated from: while the user is asked, the list is let go, so that a
    // repaired one can be put in its place before Retry.
    if (damaged.empty()) {
        list.file = std::move(held);
        list.path = listPath;
    }
    return damaged;
}

std::wstring MediumDamagedMessage(const std::wstring& root, const std::vector<std::wstring>& damaged) {
    const RunContext& c = Run();
    std::wstring text = FormatText(L"resMEDIUMDAMAGED", {{L"|1", std::to_wstring(damaged.size())}}) + c.settings.LFLF;
    for (size_t i = 0; i < damaged.size() && i < kNamedAtMost; ++i) text += (i ? c.settings.LF : L"") + root + damaged[i];
    if (damaged.size() > kNamedAtMost)
        text += c.settings.LF + FormatText(L"resNOTUPDATEDMORE", {{L"|1", std::to_wstring(damaged.size() - kNamedAtMost)}});
    return text;
}

void CheckMediumBeforeUpdate() {
    MediumState& state = State();
    std::optional<CheckDisplay> display;
    for (;;) {
        std::vector<std::wstring> damaged = CheckOnce(state, display);
        if (damaged.empty()) return;
        // Nothing of the run's list may be trusted until a pass finds the medium whole.
        const RunContext& c = Run();
        int answer = ShowMessage(MediumDamagedMessage(c.settings.SourceDir, damaged), kStyleRetryCancel + kIconExclamation,
                                 c.settings.MessageTitle);
        if (answer != kAnswerRetry) ExitUpdate(ExitWindow(), ExitReason::UserChoseToQuit);
    }
}

bool MediumListAllows(const std::wstring& srcDir, const std::wstring& srcName) {
    const MediumList& list = State().list;
    if (!list.present) return true;
    std::wstring relative = RelativeToSource(srcDir + srcName);
    return !relative.empty() && list.Lists(relative);
}

bool MediumFileMatchesList(const std::wstring& path, uint64_t size, const std::string& sha256) {
    MediumList& list = State().list;
    if (!list.present) return true;
    const std::wstring relative = RelativeToSource(path);
    ListedFile f;
    // A list that cannot be read back at a line it names is opened again, and used only if it is the
    // list the check read.
    if (!list.Find(relative, f) && !(list.Lists(relative) && list.Reopen() && list.Find(relative, f))) return false;
    if (f.size != size || sha256.size() != 64) return false;
    uint8_t digest[32];
    HexToBytes(sha256, digest);
    return std::memcmp(digest, f.sha256, sizeof digest) == 0;
}

void MediumTypeFiles::ForEachName(const std::function<void(const std::wstring& name)>& visit) const {
    if (listed) {
        MediumList& list = State().list;
        if (!list.whole) return;
        const auto read = [&] {
            return ReadList(list.file.Get(), nullptr, [&](const ManifestEntry& e, uint64_t) {
                if (TypeOfPath(e.path) == row) visit(e.path.substr(e.path.find_last_of(L'\\') + 1));
            });
        };
        // A list whose handle stopped working is read again only if it is the same; a name visited twice
        // by the second reading is one the caller has seen.
        if (read() != ListReading::Whole && list.Reopen()) read();
        return;
    }
    for (size_t start = 0; start < names.size();) {
        const size_t end = names.find('\n', start);
        visit(FromUtf8Bytes(names.substr(start, end - start), nullptr));
        start = end + 1;
    }
}

const MediumTypeFiles* MediumFilesOf(const std::wstring& srcDir, const std::wstring& mediumExt) {
    const MediumList& list = State().list;
    const std::wstring& root = Run().settings.SourceDir;
    for (size_t i = 0; i < kTypeCount && i < list.types.size(); ++i)
        if (EqualsNoCase(root + kDataTypes[i].Subdir, srcDir) && EqualsNoCase(kDataTypes[i].MediumExt, mediumExt))
            return &list.types[i];
    return nullptr;
}

void NoteMediumDirectoryIgnored(const std::wstring& srcDir) { State().ignoredDirs.Insert(NameDigest(srcDir)); }

bool IsMediumDirectoryIgnored(const std::wstring& srcDir) { return State().ignoredDirs.Contains(NameDigest(srcDir)); }

void ResetMediumCheck() { State() = MediumState{}; }
