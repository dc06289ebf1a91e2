#include "MediumBuilder.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "Manifest.h"
#include "MediumRules.h"
#include "SetupList.h"
#include "TextEncoding.h"
#include "core/DataTypes.h"

namespace mkmedium {
namespace {

constexpr std::array<const char*, 4> kLanguages = {"eng", "ger", "fra", "rus"};

// For the fixed names the builder looks for (SETUP.LST, kupdata.*, lan): ASCII. Names on the medium
// are compared by the platform's rule (FoldedForMedium).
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
    const DataType* row = nullptr;  // the row that installs it (kInstalled)
};

// Collects everything to be written so that a bad input or a name clash stops the run before the
// output directory has been touched.
class Plan {
public:
    void AddFile(const fs::path& source, const fs::path& target, Action action, unsigned role = kListed,
                 const DataType* row = nullptr)
    {
        RequireMediumPath(target, source);
        Reserve(source, target);
        files_.push_back({source, target, action, role, row});
    }

    // A name the builder writes itself, without a source (the manifest).
    void Reserve(const fs::path& source, const fs::path& target)
    {
        const std::string key = FoldedForMedium(target.generic_u8string());
        const auto [it, inserted] = owners_.emplace(key, source);
        if (!inserted)
            throw MediumError(DisplayPath(it->second) + " and " + DisplayPath(source) + " would both be written as " +
                              target.generic_u8string() + " (names on the medium ignore letter case)");
    }

    // Two folders of the inputs whose names differ only in letter case are one folder on the medium.
    void AddDirectory(const fs::path& source, const fs::path& target)
    {
        RequireMediumPath(target, source);
        Reserve(source, target);
        directories_.push_back(target);
    }

    bool Writes(const fs::path& target) const { return owners_.count(FoldedForMedium(target.generic_u8string())) != 0; }

    bool MakesDirectory(const fs::path& target) const
    {
        const std::string key = FoldedForMedium(target.generic_u8string());
        for (const fs::path& dir : directories_)
            if (FoldedForMedium(dir.generic_u8string()) == key) return true;
        return false;
    }

    // An input the program would refuse or never install: collected, so that one run names them all.
    void Refuse(const fs::path& source, const std::string& problem) { problems_.push_back(DisplayPath(source) + ": " + problem); }
    const std::vector<std::string>& Problems() const { return problems_; }

    const std::vector<PlannedFile>& Files() const { return files_; }
    const std::vector<fs::path>& Directories() const { return directories_; }

private:
    std::map<std::string, fs::path> owners_;
    std::vector<std::string> problems_;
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

// kupdata.eng and the others of kLanguages, or eula.*: the files the program opens for a language.
bool IsLanguageFile(const std::string& foldedName, const std::string& stem)
{
    for (const char* language : kLanguages)
        if (foldedName == stem + language) return true;
    return false;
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
        if (!IsLanguageFile(name, "eula.")) {
            plan.Refuse(path, "the update program reads nothing from lan\\ but the agreements eula.eng, eula.ger, "
                              "eula.fra and eula.rus; remove the file");
            continue;
        }
        seen.insert(name);
        plan.AddFile(path, target / path.filename(), Action::Text);
    }
    for (const char* language : kLanguages)
        if (!seen.count(std::string("eula.") + language))
            summary.warnings.push_back("template has no " + target.u8string() + "/eula." + language);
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
        const bool languageFile = IsLanguageFile(name, "kupdata.");
        if (languageFile) {
            seen.insert(name);
            CheckLanguageTexts(path);
            std::vector<std::string> unknown;
            for (const std::string& problem : LanguageFileProblems(ReadFileBytes(path), unknown)) plan.Refuse(path, problem);
            for (const std::string& warning : unknown) summary.warnings.push_back(DisplayPath(path) + ": " + warning);
        }
        if (name == "setup.lst") {
            haveSetupList = true;
            plan.AddFile(path, path.filename(), Action::SetupList);
        } else if (languageFile) {
            plan.AddFile(path, path.filename(), Action::Text);
        } else {
            std::string problem;
            const DataType* row = RowFor(path.filename(), &problem);
            if (!row) {
                plan.Refuse(path, StartsWith(name, "kupdata.")
                                      ? "the update program has no language " + path.extension().u8string() +
                                            "; it reads kupdata.eng, .ger, .fra and .rus"
                                      : problem);
                continue;
            }
            plan.AddFile(path, path.filename(), Action::Copy, kListed | kInstalled, row);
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
std::string SecondDotProblem(const fs::path& mediumName)
{
    const std::string name = mediumName.u8string();
    const std::size_t first = name.find('.');
    if (first == std::string::npos || first == name.rfind('.')) return std::string();
    const std::string lookedFor = name.substr(0, first) + mediumName.extension().u8string();
    return "the update program takes the name up to the first dot and looks for " + lookedFor +
           ", so this file would never be installed; rename it without the inner dot";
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
            std::string problem;
            if (!IsDataFolder(target / path.filename(), &problem)) {
                plan.Refuse(path, problem);
                continue;
            }
            PlanData(plan, path, target / path.filename(), summary);
            continue;
        }
        if (!entry.is_regular_file(ec)) {
            summary.warnings.push_back(DisplayPath(path) + " is not a file; ignored");
            continue;
        }
        std::string problem;
        const DataType* row = RowFor(target / path.filename(), &problem);
        const fs::path mediumName = MediumFileName(path.filename());
        if (row && problem.empty()) problem = SecondDotProblem(mediumName);
        if (row && problem.empty()) problem = InstalledPathProblem(*row, path.filename().u8string());
        if (!row || !problem.empty()) {
            plan.Refuse(path, problem);
            continue;
        }
        plan.AddFile(path, target / mediumName, IsStoredCompressed(path.filename()) ? Action::Compress : Action::Copy,
                     kListed | kInstalled, row);
    }
}

// The setup list as the medium holds it: like the language files UTF-16LE with a byte order mark, so
// that a title in any script shows as written whatever the machine's ANSI code page.
Bytes SetupListText(const fs::path& source)
{
    Bytes bytes = ReadFileBytes(source);
    ToMediumText(bytes);
    return bytes;
}

// The installed bytes, the setup list's values and the listing, from the plan alone.
void CheckPlan(Plan& plan, MediumSummary& summary)
{
    std::uintmax_t installedBytes = 0;
    for (const PlannedFile& file : plan.Files()) {
        if (!(file.role & kInstalled) || !file.row) continue;
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(file.source, ec);
        if (ec) throw MediumError("cannot read the size of " + DisplayPath(file.source) + ": " + ec.message());
        installedBytes += size;
        std::string shown;
        for (const fs::path& element : file.target) shown += (shown.empty() ? "" : "\\") + element.u8string();
        summary.installed.push_back({DestinationOf(*file.row), Folded(file.source.extension().u8string()), shown,
                                     file.action == Action::Compress, size,
                                     file.row->NeedsNewerApp      ? "only into Kestroval newer than 3.6"
                                     : file.row->NeedsSiblingTool ? "only where VR_AUX.EXE is installed"
                                                                  : ""});
    }
    for (const PlannedFile& file : plan.Files()) {
        if (file.action != Action::SetupList) continue;
        const Bytes text = SetupListText(file.source);
        const SetupListEdit edit = EditSetupList(text, installedBytes, DisplayPath(file.source));
        for (const std::string& problem : SetupListProblems(text, edit.kept.has_value())) plan.Refuse(file.source, problem);
        if (!edit.kept && installedBytes == 0)
            plan.Refuse(file.source, "the medium installs nothing, and the program refuses AddSizes=0; add the data files");
        summary.addSizes = edit.kept ? *edit.kept : installedBytes;
        summary.addSizesKept = edit.kept.has_value();
    }
    if (plan.Problems().empty()) return;
    std::string text = "the update program would refuse these inputs or never install them; nothing was written:";
    for (const std::string& problem : plan.Problems()) text += "\n  " + problem;
    throw MediumError(text);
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
        const SetupListEdit edit = EditSetupList(SetupListText(file.source), installedBytes, DisplayPath(file.source));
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
    if (options.outDir.empty() && !options.listOnly) throw MediumError("no output directory given");
    if (!options.outDir.empty()) CheckOutputPlacement(options);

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

    CheckPlan(plan, summary);
    if (options.listOnly) return summary;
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
