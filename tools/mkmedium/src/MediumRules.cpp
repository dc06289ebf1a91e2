#include "MediumRules.h"

#include <map>
#include <optional>
#include <set>

#include "IniText.h"
#include "TextEncoding.h"
#include "core/DataTypes.h"
#include "core/MediumNames.h"
#include "core/NameFold.h"
#include "core/ProfileText.h"
#include "core/TextKeys.h"

namespace mkmedium {
namespace {

std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text) out.push_back(static_cast<char>(*text));  // the table's names are ASCII
    return out;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A folder as the rows name it, with forward slashes and without the trailing one: "data/powders".
std::string RowFolder(const DataType& row)
{
    std::string folder = Narrow(row.Subdir);
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string Backslashed(std::string path)
{
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The rows as "a.pro, .bpw files" per folder, for messages.
std::string TypesOf(const std::string& foldedFolder)
{
    std::string types;
    std::set<std::string> seen;
    for (const DataType& row : kDataTypes) {
        if (FoldedForMedium(RowFolder(row)) != foldedFolder) continue;
        const std::string ext = Narrow(row.InstalledExt);
        if (seen.insert(ext).second) types += (types.empty() ? "" : " and ") + ext;
    }
    return types;
}

std::string FolderShown(const std::string& folder)
{
    return folder.empty() ? "the application directory" : Backslashed(folder) + "\\";
}

std::string AllFolders()
{
    std::string list;
    std::set<std::string> seen;
    for (const DataType& row : kDataTypes) {
        const std::string folder = RowFolder(row);
        if (folder.empty() || !seen.insert(folder).second) continue;
        list += (list.empty() ? "" : ", ") + FolderShown(folder);
    }
    return list;
}

// Where the rows put files of this extension, for messages: "; .bul files go into data\bullets\".
std::string WhereTheTypeGoes(const std::string& foldedExt)
{
    std::string where;
    for (const DataType& row : kDataTypes) {
        if (Lower(Narrow(row.InstalledExt)) != foldedExt) continue;
        where += (where.empty() ? "" : " or ") + FolderShown(RowFolder(row));
    }
    return where.empty() ? std::string() : "; " + foldedExt + " files go into " + where;
}

std::string AsciiFolded(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) : '?');
    return out;
}

std::string Shown(const std::u16string& text)
{
    std::wstring wide(text.begin(), text.end());
    return WideToUtf8(wide);
}

// The text of a template file as the program will read it from the medium.
std::u16string Decoded(const Bytes& bytes)
{
    std::optional<Bytes> wide;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) wide = bytes;
    else wide = Utf8TextToUtf16Le(bytes);
    std::u16string text;
    if (!wide) {
        for (std::uint8_t b : bytes) text.push_back(b);  // a single-byte file; its keys are ASCII
        return text;
    }
    for (std::size_t i = 2; i + 1 < wide->size(); i += 2)
        text.push_back(static_cast<char16_t>((*wide)[i] | ((*wide)[i + 1] << 8)));
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FoldedForMedium(const std::string& utf8)
{
    const std::optional<std::wstring> wide = Utf8ToWide(utf8);
    return wide ? WideToUtf8(FoldedName(*wide)) : utf8;
}

const DataType* RowFor(const fs::path& relative, std::string* problem)
{
    const std::string folder = FoldedForMedium(relative.parent_path().generic_u8string());
    const std::string ext = Lower(relative.extension().u8string());
    for (const DataType& row : kDataTypes)
        if (FoldedForMedium(RowFolder(row)) == folder && Lower(Narrow(row.InstalledExt)) == ext) return &row;
    if (problem) {
        const std::string shownFolder = FolderShown(relative.parent_path().generic_u8string());
        const std::string types = TypesOf(folder);
        *problem = "no row of the update installs " + (ext.empty() ? std::string("files without an extension") : ext + " files") +
                   " into " + shownFolder + (types.empty() ? "" : " (it takes " + types + " files)") +
                   WhereTheTypeGoes(ext) + "; remove the file or move it where it belongs";
    }
    return nullptr;
}

bool IsDataFolder(const fs::path& relative, std::string* problem)
{
    const std::string folder = FoldedForMedium(relative.generic_u8string());
    for (const DataType& row : kDataTypes) {
        const std::string rowFolder = FoldedForMedium(RowFolder(row));
        if (rowFolder.empty()) continue;
        if (rowFolder == folder || (rowFolder.size() > folder.size() && rowFolder.compare(0, folder.size(), folder) == 0 &&
                                    rowFolder[folder.size()] == '/'))
            return true;
    }
    if (problem) {
        const std::string parent = FoldedForMedium(relative.parent_path().generic_u8string());
        const std::string types = parent.empty() ? std::string() : TypesOf(parent);
        *problem = "no row of the update installs anything from " + FolderShown(relative.generic_u8string()) +
                   (types.empty() ? "; the data folders are " + AllFolders()
                                  : "; " + types + " files go directly into " + FolderShown(relative.parent_path().generic_u8string())) +
                   "; remove the folder or move its files where they belong";
    }
    return false;
}

std::string DestinationOf(const DataType& row)
{
    return FolderShown(RowFolder(row));
}

std::string InstalledPathProblem(const DataType& row, const std::string& installedName)
{
    const std::optional<std::wstring> wide = Utf8ToWide(Narrow(row.Subdir) + installedName);
    if (!wide) return std::string();
    const std::size_t length = kShortestDestinationChars + Utf16Length(*wide);
    if (length <= 259) return std::string();
    return "installed as " + DestinationOf(row) + installedName + " its path is " + std::to_string(length) +
           " characters even in the shortest destination (C:\\K\\ with its backup directory BACKUP00\\), more than the "
           "259 the update program writes; shorten the name";
}

std::vector<std::string> LanguageFileProblems(const Bytes& bytes, std::vector<std::string>& warnings)
{
    // Read by the program's own reader: the first [message] section, the first line of a key, blanks
    // around names and values dropped, a value in matching quotes taken without them.
    const std::u16string decoded = Decoded(bytes);
    const ProfileText profile = ProfileText::Parse(std::wstring(decoded.begin(), decoded.end()));
    const bool haveSection = profile.HasSection(L"message");
    std::map<std::string, std::u16string> values;
    std::vector<std::string> order;
    for (const std::wstring& name : profile.KeyNames(L"message")) {
        if (name[0] == L';') continue;  // a comment to the translator: a key the program never asks for
        const std::wstring value = profile.Value(L"message", name);
        const std::u16string shownName(name.begin(), name.end());
        if (values.emplace(AsciiFolded(shownName), std::u16string(value.begin(), value.end())).second)
            order.push_back(Shown(shownName));
    }
    std::vector<std::string> problems;
    if (!haveSection) {
        problems.push_back("has no [message] section; the program would say the language file does not exist");
        return problems;
    }
    std::set<std::string> known;
    std::string missing;
    for (const TextKey& entry : kTextKeys) {
        const std::string key = Narrow(entry.key);
        known.insert(Lower(key));
        const auto it = values.find(Lower(key));
        if (it == values.end()) {
            missing += (missing.empty() ? "" : ", ") + key;
            continue;
        }
        const std::u16string& value = it->second;
        if (value.empty()) {
            problems.push_back(key + " is empty; the program would show a blank text");
            continue;
        }
        const std::string fills = Narrow(entry.placeholders);
        for (std::size_t i = 0; i + 1 < fills.size(); i += 2)
            if (value.find(std::u16string{u'|', static_cast<char16_t>(fills[i + 1])}) == std::u16string::npos)
                problems.push_back(key + " lacks " + fills.substr(i, 2) + ", which the program fills in this text");
        for (std::size_t i = 0; i + 1 < value.size(); ++i) {
            if (value[i] != u'|' || value[i + 1] > 0x7F || !IsDigit(static_cast<char>(value[i + 1]))) continue;
            const std::string placeholder = "|" + std::string(1, static_cast<char>(value[i + 1]));
            if (fills.find(placeholder) == std::string::npos)
                problems.push_back(key + " holds " + placeholder + ", which the program does not fill in this text");
        }
    }
    if (!missing.empty())
        problems.push_back("lacks texts the program shows: " + missing +
                           "; without them the program would say the language file does not exist");
    for (const std::string& key : order)
        if (!known.count(Lower(key))) warnings.push_back(key + " is not a text the program uses (misspelled?)");
    return problems;
}

std::vector<std::string> SetupListProblems(const Bytes& bytes, bool keptAddSizes)
{
    std::vector<std::string> problems;
    const IniText ini(bytes, "SETUP.LST");
    // Read as the program reads it: a header it does not take ("[Setup", "[Setup]]") hides the title
    // and version beneath it, and the builder would add a [Setup] of its own with AddSizes alone.
    if (!ini.HasSection("Setup"))
        problems.push_back("has no [Setup] section as the program reads it; write the header [Setup] alone on "
                           "its line, closed by one ]");
    const std::string version = ini.Value("Setup", "AppVersion").value_or("");
    // As the program takes it: empty, or one to four numbers of 0 to 65535 joined by dots.
    bool versionOk = true;
    if (!version.empty()) {
        int parts = 0;
        std::size_t pos = 0;
        for (;;) {
            const std::size_t dot = version.find('.', pos);
            const std::string part = version.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
            bool digits = !part.empty() && part.size() <= 5;
            for (char c : part) digits = digits && IsDigit(c);
            if (!digits || ++parts > 4 || std::stol(part) > 65535) {
                versionOk = false;
                break;
            }
            if (dot == std::string::npos) break;
            pos = dot + 1;
        }
    }
    if (!versionOk)
        problems.push_back("AppVersion=" + version + " is not a version the program takes (up to four numbers of 0 to 65535 joined by dots)");
    if (keptAddSizes) {
        const std::string add = ini.Value("Setup", "AddSizes").value_or("");
        bool ok = !add.empty() && add.size() <= 10;
        for (char c : add) ok = ok && IsDigit(c);
        ok = ok && std::stoull(add.empty() ? "0" : add) >= 1 && std::stoull(add.empty() ? "0" : add) <= 2147483647ull - 50000000ull;
        if (!ok) problems.push_back("AddSizes=" + add + " is not a byte count the program takes (a whole number from 1 to 2097483647)");
    }
    return problems;
}

}  // namespace mkmedium
