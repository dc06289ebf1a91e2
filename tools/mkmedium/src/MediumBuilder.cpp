#include "MediumBuilder.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "Manifest.h"
#include "SetupList.h"
#include "TextEncoding.h"
#include "install/DataTypes.h"

namespace mkmedium {
namespace {

constexpr std::array<const char*, 4> kLanguages = {"eng", "ger", "fra", "rus"};

// Names on the medium are compared the way the update program's platform compares them; ASCII
// folding is enough for the fixed names we look for and for the collisions that matter in practice.
std::string Folded(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string FoldedName(const fs::path& path)
{
    return Folded(path.filename().u8string());
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsHidden(const fs::path& path)
{
    const std::string name = path.filename().u8string();
    return !name.empty() && name[0] == '.';
}

std::vector<fs::directory_entry> SortedEntries(const fs::path& dir)
{
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    std::vector<fs::directory_entry> entries;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(*it);
    if (ec) throw MediumError("cannot list " + DisplayPath(dir) + ": " + ec.message());
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

fs::path Normalised(const fs::path& path)
{
    std::error_code ec;
    fs::path result = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) result = fs::absolute(path).lexically_normal();
    if (result.has_relative_path() && result.filename().empty()) result = result.parent_path();
    return result;
}

bool IsSameOrInside(const fs::path& inner, const fs::path& outer)
{
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o) return false;
    return true;
}

enum class Action { Copy, Text, Compress, SetupList };

// Whether a file goes into the manifest, and whether its installed size counts towards AddSizes.
enum Role : unsigned { kUnlisted = 0, kListed = 1, kInstalled = 2 };

struct PlannedFile {
    fs::path source;
    fs::path target;  // relative to the output directory
    Action action;
    unsigned role;
};

// Collects everything to be written so that a bad input or a name clash stops the run before the
// output directory has been touched.
class Plan {
public:
    void AddFile(const fs::path& source, const fs::path& target, Action action, unsigned role = kListed)
    {
        RequireMediumPath(target, source);
        Reserve(source, target);
        files_.push_back({source, target, action, role});
    }

    // A name the builder writes itself, without a source (the manifest).
    void Reserve(const fs::path& source, const fs::path& target)
    {
        const std::string key = Folded(target.generic_u8string());
        const auto [it, inserted] = owners_.emplace(key, source);
        if (!inserted)
            throw MediumError(DisplayPath(it->second) + " and " + DisplayPath(source) + " would both be written as " +
                              target.generic_u8string() + " (names on the medium ignore letter case)");
    }

    void AddDirectory(const fs::path& source, const fs::path& target)
    {
        RequireMediumPath(target, source);
        directories_.push_back(target);
    }

    bool Writes(const fs::path& target) const { return owners_.count(Folded(target.generic_u8string())) != 0; }

    bool MakesDirectory(const fs::path& target) const
    {
        const std::string key = Folded(target.generic_u8string());
        for (const fs::path& dir : directories_)
            if (Folded(dir.generic_u8string()) == key) return true;
        return false;
    }

    const std::vector<PlannedFile>& Files() const { return files_; }
    const std::vector<fs::path>& Directories() const { return directories_; }

private:
    std::map<std::string, fs::path> owners_;
    std::vector<PlannedFile> files_;
    std::vector<fs::path> directories_;
};

void RequireFile(const fs::path& path, const char* what)
{
    std::error_code ec;
    if (path.empty()) throw MediumError(std::string("no ") + what + " given");
    if (!fs::is_regular_file(path, ec)) throw MediumError(std::string(what) + " " + DisplayPath(path) + " is not a file");
}

void RequireDirectory(const fs::path& path, const char* what)
{
    std::error_code ec;
    if (path.empty()) throw MediumError(std::string("no ") + what + " given");
    if (!fs::is_directory(path, ec))
        throw MediumError(std::string(what) + " " + DisplayPath(path) + " is not a directory");
}

void CheckOutputPlacement(const MediumOptions& options)
{
    const fs::path out = Normalised(options.outDir);
    const std::pair<const fs::path*, const char*> inputs[] = {{&options.templateDir, "template directory"},
                                                              {&options.dataDir, "data directory"}};
    for (const auto& [input, what] : inputs) {
        const fs::path in = Normalised(*input);
        if (IsSameOrInside(out, in) || IsSameOrInside(in, out))
            throw MediumError("output directory " + DisplayPath(options.outDir) + " and " + what + " " +
                              DisplayPath(*input) + " overlap; the output must lie outside the inputs");
    }
    std::error_code ec;
    if (fs::exists(options.outDir, ec) && !fs::is_directory(options.outDir, ec))
        throw MediumError("output " + DisplayPath(options.outDir) + " exists and is not a directory");
}

// kupdata.* and lan\eula.* are texts the program reads through wide calls; everything else
// in the template is shipped byte for byte.
void PlanAgreements(Plan& plan, const fs::path& lanDir, const fs::path& target, MediumSummary& summary)
{
    plan.AddDirectory(lanDir, target);
    std::set<std::string> seen;
    for (const auto& entry : SortedEntries(lanDir)) {
        const fs::path& path = entry.path();
        std::error_code ec;
        if (IsHidden(path)) continue;
        RequireMediumPath(target / path.filename(), path);
        if (!entry.is_regular_file(ec)) {
            summary.warnings.push_back(DisplayPath(path) + " is not a file; ignored");
            continue;
        }
        const std::string name = FoldedName(path);
        const bool agreement = StartsWith(name, "eula.");
        if (agreement) seen.insert(name);
        plan.AddFile(path, target / path.filename(), agreement ? Action::Text : Action::Copy);
    }
    for (const char* language : kLanguages)
        if (!seen.count(std::string("eula.") + language))
            summary.warnings.push_back("template has no " + target.u8string() + "/eula." + language);
}

// The template's files that the update installs into the application directory.
bool IsApplicationDirectoryFile(const std::string& foldedName)
{
    const fs::path name = fs::u8path(foldedName);
    return name.extension() == ".htm" || name.extension() == ".txt";
}

// The program takes at most 254 characters of a text from its language file and drops the rest, so a
// longer text would be shown cut off in the middle of a sentence.
constexpr std::size_t kLongestText = 254;

// The keys of a UTF-16LE language file whose texts are longer than the program takes, with their length.
std::vector<std::string> TextsTooLong(const Bytes& utf16)
{
    std::vector<std::string> found;
    std::u16string line;
    auto check = [&found](std::u16string text) {
        while (!text.empty() && (text.back() == u'\r' || text.back() == u' ' || text.back() == u'\t')) text.pop_back();
        const std::size_t equals = text.find(u'=');
        if (text.empty() || text[0] == u';' || text[0] == u'[' || equals == std::u16string::npos) return;
        std::u16string value = text.substr(equals + 1);
        while (!value.empty() && (value.front() == u' ' || value.front() == u'\t')) value.erase(0, 1);
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (value.size() <= kLongestText) return;
        std::string key;
        for (char16_t c : text.substr(0, equals)) key += c < 0x80 ? static_cast<char>(c) : '?';
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        found.push_back(key + " (" + std::to_string(value.size()) + " characters)");
    };
    for (std::size_t i = 2; i + 1 < utf16.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(utf16[i] | (utf16[i + 1] << 8));
        if (c == u'\n') {
            check(line);
            line.clear();
        } else {
            line += c;
        }
    }
    check(line);
    return found;
}

// A language file whose texts the program would cut off is refused before anything is written.
void CheckLanguageTexts(const fs::path& source)
{
    const Bytes bytes = ReadFileBytes(source);
    const auto wide =
        bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE ? std::optional<Bytes>(bytes) : Utf8TextToUtf16Le(bytes);
    if (!wide) return;  // a single-byte file: its length in characters is its length in bytes, read as is
    const std::vector<std::string> tooLong = TextsTooLong(*wide);
    if (tooLong.empty()) return;
    std::string list;
    for (const std::string& t : tooLong) list += (list.empty() ? "" : ", ") + t;
    throw MediumError(DisplayPath(source) + ": the program shows at most " + std::to_string(kLongestText) +
                      " characters of a text, and these are longer: " + list);
}

void PlanTemplate(Plan& plan, const fs::path& templateDir, MediumSummary& summary)
{
    bool haveSetupList = false;
    bool haveLan = false;
    std::set<std::string> seen;
    for (const auto& entry : SortedEntries(templateDir)) {
        const fs::path& path = entry.path();
        const std::string name = FoldedName(path);
        std::error_code ec;
        if (IsHidden(path)) continue;
        RequireMediumPath(path.filename(), path);
        if (entry.is_directory(ec)) {
            if (name == "lan") {
                haveLan = true;
                PlanAgreements(plan, path, path.filename(), summary);
            } else {
                summary.warnings.push_back("template directory " + DisplayPath(path) + " is not part of a medium; ignored");
            }
            continue;
        }
        if (!entry.is_regular_file(ec)) {
            summary.warnings.push_back(DisplayPath(path) + " is not a file; ignored");
            continue;
        }
        const bool languageFile = StartsWith(name, "kupdata.");
        if (languageFile) {
            seen.insert(name);
            CheckLanguageTexts(path);
        }
        if (name == "setup.lst") {
            haveSetupList = true;
            plan.AddFile(path, path.filename(), Action::SetupList);
        } else {
            plan.AddFile(path, path.filename(), languageFile ? Action::Text : Action::Copy,
                         IsApplicationDirectoryFile(name) ? kListed | kInstalled : kListed);
        }
    }
    if (!haveSetupList) throw MediumError("template directory " + DisplayPath(templateDir) + " has no SETUP.LST");
    for (const char* language : kLanguages)
        if (!seen.count(std::string("kupdata.") + language))
            summary.warnings.push_back(std::string("template has no kupdata.") + language);
    if (!haveLan) summary.warnings.push_back("template has no lan directory with the licence agreements");
}

// The update program takes a medium file's base name up to its first dot, so a.b.pr_ is looked
// for as a.pr_ and never installed under its own name.
void WarnAboutSecondDot(const fs::path& source, const fs::path& mediumName, MediumSummary& summary)
{
    const std::string name = mediumName.u8string();
    const std::size_t first = name.find('.');
    if (first == std::string::npos || first == name.rfind('.')) return;
    const std::string lookedFor = name.substr(0, first) + mediumName.extension().u8string();
    summary.warnings.push_back(DisplayPath(source) + ": the update program takes the name up to the first dot and looks for " +
                               lookedFor + "; this file will not be installed");
}

void PlanData(Plan& plan, const fs::path& dir, const fs::path& target, MediumSummary& summary)
{
    if (!target.empty()) plan.AddDirectory(dir, target);
    for (const auto& entry : SortedEntries(dir)) {
        const fs::path& path = entry.path();
        std::error_code ec;
        if (IsHidden(path)) continue;
        // Before the type is asked: under Windows a file named aux.txt is the serial port, neither a
        // file nor a directory, and would be passed over with a mere warning.
        RequireMediumPath(target / path.filename(), path);
        if (entry.is_directory(ec)) {
            PlanData(plan, path, target / path.filename(), summary);
            continue;
        }
        if (!entry.is_regular_file(ec)) {
            summary.warnings.push_back(DisplayPath(path) + " is not a file; ignored");
            continue;
        }
        const fs::path mediumName = MediumFileName(path.filename());
        WarnAboutSecondDot(path, mediumName, summary);
        plan.AddFile(path, target / mediumName, IsStoredCompressed(path.filename()) ? Action::Compress : Action::Copy,
                     kListed | kInstalled);
    }
}

void WriteText(const PlannedFile& file, const fs::path& target, MediumSummary& summary)
{
    Bytes bytes = ReadFileBytes(file.source);
    const TextForm form = ToMediumText(bytes);
    WriteFileBytes(target, bytes);
    if (form == TextForm::Reencoded) {
        ++summary.reencoded;
        return;
    }
    ++summary.copied;
    if (form == TextForm::NotUtf8) summary.warnings.push_back(NotUtf8Warning(file.source));
}

void Execute(const Plan& plan, const fs::path& out, MediumSummary& summary)
{
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) throw MediumError("cannot create output directory " + DisplayPath(out) + ": " + ec.message());
    for (const fs::path& dir : plan.Directories()) {
        fs::create_directories(out / dir, ec);
        if (ec) throw MediumError("cannot create directory " + DisplayPath(out / dir) + ": " + ec.message());
    }
    std::uintmax_t installedBytes = 0;
    for (const PlannedFile& file : plan.Files()) {
        const fs::path target = out / file.target;
        switch (file.action) {
        case Action::SetupList: break;  // once the installed bytes are known
        case Action::Copy: {
            const std::uintmax_t size = CopyFileInBlocks(file.source, target);
            if (file.role & kInstalled) installedBytes += size;
            ++summary.copied;
            break;
        }
        case Action::Text:
            WriteText(file, target, summary);
            break;
        case Action::Compress: {
            const CompressedSize size = CompressFile(file.source, target, MissingLetter(file.source.filename()));
            summary.bytesBeforeCompression += size.original;
            summary.bytesAfterCompression += size.packed;
            if (file.role & kInstalled) installedBytes += size.original;
            ++summary.compressed;
            break;
        }
        }
    }
    for (const PlannedFile& file : plan.Files()) {
        if (file.action != Action::SetupList) continue;
        const SetupListEdit edit = EditSetupList(ReadFileBytes(file.source), installedBytes);
        WriteFileBytes(out / file.target, edit.text);
        summary.addSizes = edit.kept ? *edit.kept : installedBytes;
        summary.addSizesKept = edit.kept.has_value();
        ++summary.copied;
    }
    std::vector<fs::path> listed;
    for (const PlannedFile& file : plan.Files())
        if (file.role & kListed) listed.push_back(file.target);
    summary.manifestLines = WriteManifest(out, listed);
}

// Files left over from an earlier build would be installed like the new ones; the tool does not
// delete anything it did not write, so it names them.
void WarnAboutLeftovers(const Plan& plan, const fs::path& out, MediumSummary& summary)
{
    std::error_code ec;
    for (fs::recursive_directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path relative = it->path().lexically_relative(out);
        if (!plan.Writes(relative))
            summary.warnings.push_back(DisplayPath(it->path()) + " was not written by this build (left from an earlier one?)");
    }
}

}  // namespace

bool IsStoredCompressed(const fs::path& fileName)
{
    // The installed extensions of the types that the update program expands from the medium.
    const std::string extension = Folded(fileName.extension().u8string());
    for (const DataType& type : kDataTypes) {
        if (!IsCompressedOnMedium(type)) continue;
        std::string installed;
        for (const wchar_t* c = type.InstalledExt; *c; ++c) installed.push_back(static_cast<char>(*c));
        if (installed == extension) return true;
    }
    return false;
}

fs::path MediumFileName(const fs::path& fileName)
{
    if (!IsStoredCompressed(fileName)) return fileName;
    fs::path::string_type name = fileName.native();
    name.back() = static_cast<fs::path::value_type>('_');
    return fs::path(name);
}

char MissingLetter(const fs::path& fileName)
{
    const fs::path::string_type extension = fileName.extension().native();
    if (extension.size() < 2) return 0;
    const auto last = extension.back();
    return last > 0x20 && last < 0x7F ? static_cast<char>(last) : 0;
}

CompressedSize CompressFile(const fs::path& source, const fs::path& target, char missingChar)
{
    // The compressor takes its input whole; the packed form is let go once it is written, and the
    // check reads it back from the disk piece by piece, comparing each expanded piece as it comes, so
    // that no third copy of the file is held.
    const Bytes original = ReadFileBytes(source);
    std::uintmax_t packedSize = 0;
    {
        Bytes packed;
        try {
            packed = CompressSzdd(original, missingChar);
        } catch (const std::length_error& e) {
            throw MediumError(DisplayPath(source) + ": " + e.what());
        }
        WriteFileBytes(target, packed);
        packedSize = packed.size();
    }
    Bytes expanded;
    SzddStreamCheck check(&expanded);
    std::size_t matched = 0;
    bool same = true;
    ReadFileInBlocks(target, [&](const std::uint8_t* data, std::size_t size) {
        check.Feed(data, size);
        same = same && expanded.size() <= original.size() - matched &&
               std::equal(expanded.begin(), expanded.end(), original.begin() + static_cast<std::ptrdiff_t>(matched));
        matched += expanded.size();
        expanded.clear();
    });
    const std::string error = check.Error();
    if (!error.empty() || !same || matched != original.size())
        throw MediumError("check of " + DisplayPath(target) + " failed: " +
                          (error.empty() ? "it does not expand to the bytes of " + DisplayPath(source) : error));
    return {original.size(), packedSize};
}

std::uintmax_t ExpandFile(const fs::path& source, const fs::path& target)
{
    const ExpandResult result = ExpandSzdd(ReadFileBytes(source));
    if (!result.ok) throw MediumError(DisplayPath(source) + ": " + result.error);
    WriteFileBytes(target, result.data);
    return result.data.size();
}

TextForm ToMediumText(Bytes& bytes)
{
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return TextForm::AlreadyWide;
    auto wide = Utf8TextToUtf16Le(bytes);
    if (!wide) return TextForm::NotUtf8;
    bytes = std::move(*wide);
    return TextForm::Reencoded;
}

std::string NotUtf8Warning(const fs::path& file)
{
    return DisplayPath(file) + " is not UTF-8; copied unchanged (the program reads it in the ANSI code page)";
}

MediumSummary BuildMedium(const MediumOptions& options)
{
    RequireDirectory(options.templateDir, "template directory");
    RequireDirectory(options.dataDir, "data directory");
    RequireFile(options.exe, "program file");
    RequireFile(options.dll, "DLL");
    for (const fs::path& extra : options.extras) RequireFile(extra, "extra file");
    if (options.outDir.empty()) throw MediumError("no output directory given");
    CheckOutputPlacement(options);

    MediumSummary summary;
    Plan plan;
    // The program and its DLL run before any check could: the manifest leaves them out.
    plan.AddFile(options.exe, options.exe.filename(), Action::Copy, kUnlisted);
    plan.AddFile(options.dll, options.dll.filename(), Action::Copy, kListed);
    plan.Reserve(fs::u8path("(the manifest)"), fs::u8path(kManifestName));
    for (const fs::path& extra : options.extras) plan.AddFile(extra, extra.filename(), Action::Copy);
    PlanTemplate(plan, options.templateDir, summary);
    // The data tree is the medium's own layout: data\ with its type folders, and the files of the
    // application directory beside it.
    PlanData(plan, options.dataDir, fs::path(), summary);
    if (!plan.MakesDirectory(fs::path("data")))
        summary.warnings.push_back("data directory " + DisplayPath(options.dataDir) +
                                   " holds no data folder; the update program reads its data files from data\\ on the medium");

    Execute(plan, options.outDir, summary);
    WarnAboutLeftovers(plan, options.outDir, summary);
    return summary;
}

std::string SummaryLine(const MediumOptions& options, const MediumSummary& summary)
{
    const std::size_t total = summary.compressed + summary.copied + summary.reencoded;
    std::string line = "mkmedium: " + DisplayPath(options.outDir) + ": " + std::to_string(total) + " files, " +
                       std::to_string(summary.compressed) + " compressed (" +
                       std::to_string(summary.bytesBeforeCompression) + " -> " +
                       std::to_string(summary.bytesAfterCompression) + " bytes), " +
                       std::to_string(summary.reencoded) + " texts as UTF-16LE, " + std::to_string(summary.copied) +
                       " copied, AddSizes=" + std::to_string(summary.addSizes) +
                       (summary.addSizesKept ? " (the template's own)" : "") + ", " +
                       std::to_string(summary.manifestLines) + " files in " + kManifestName;
    if (!summary.warnings.empty()) line += ", " + std::to_string(summary.warnings.size()) + " warnings";
    return line;
}

}  // namespace mkmedium
