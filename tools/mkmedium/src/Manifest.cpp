#include "Manifest.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "SignedList.h"
#include "SzddCodec.h"
#include "TextEncoding.h"
#include "core/MediumNames.h"
#include "core/Sha256.h"
#include "core/SourceCheck.h"

namespace mkmedium {
namespace {

std::string Folded(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string BackslashPath(const fs::path& relative)
{
    std::string text = relative.generic_u8string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

bool IsProgramFileAtRoot(const fs::path& relative)
{
    if (relative.has_parent_path()) return false;
    const std::string extension = Folded(relative.extension().u8string());
    return extension == ".exe" || extension == ".dll";
}

// A name ending in "_" is one the program expands as it installs it.
bool IsCompressedName(const fs::path& relative)
{
    const std::string name = relative.filename().u8string();
    return !name.empty() && name.back() == '_';
}

// One file read through once: its digest and size for the list and, under a compressed name, the
// program's verdict on it, with the fault put into words by the builder's expansion when the program
// would refuse it. Nothing of the file is kept.
class FileReading {
public:
    explicit FileReading(bool checkCompressed) : checker_(checkCompressed), checking_(checkCompressed) {}

    void Feed(const std::uint8_t* data, std::size_t size)
    {
        hash_.Add(data, size);
        if (!checking_) return;
        checker_.Feed(data, size);
        wording_.Feed(data, size);
    }

    std::string Digest()
    {
        std::uint8_t digest[32];
        hash_.Finish(digest);
        return Sha256Hex(digest);
    }

    // What is wrong with the file as the program's install sees it; empty when it would install it.
    std::string Damage(std::uintmax_t size) const
    {
        if (!checking_ || checker_.Verdict() != SourceCheck::Damaged) return {};
        if (size == 0) return "the file is empty";
        const std::string error = wording_.Error();
        return error.empty() ? "it does not expand to the length its header gives" : error;
    }

private:
    Sha256 hash_;
    SourceChecker checker_;
    SzddStreamCheck wording_;
    bool checking_;
};

ManifestLine ReadLine(const fs::path& mediumDir, const fs::path& relative, bool checkCompressed)
{
    FileReading reading(checkCompressed && IsCompressedName(relative));
    const std::uintmax_t size = ReadFileInBlocks(
        mediumDir / relative, [&reading](const std::uint8_t* data, std::size_t n) { reading.Feed(data, n); });
    const std::string damage = reading.Damage(size);
    if (!damage.empty())
        throw MediumError(DisplayPath(mediumDir / relative) + " does not expand (" + damage +
                          "); the update program would refuse it, so no list was written");
    return {reading.Digest(), size, BackslashPath(relative)};
}

std::vector<ManifestLine> LinesOf(const fs::path& mediumDir, const std::vector<fs::path>& files, bool checkCompressed)
{
    std::vector<ManifestLine> lines;
    lines.reserve(files.size());
    for (const fs::path& file : files) {
        if (Folded(BackslashPath(file)) == Folded(kManifestName)) continue;
        lines.push_back(ReadLine(mediumDir, file, checkCompressed));
    }
    return lines;
}

std::size_t WriteLines(const fs::path& mediumDir, const std::vector<ManifestLine>& lines)
{
    const std::string text = ListHeaderText(mediumDir) + ManifestText(lines);
    WriteFileBytes(mediumDir / kManifestName, Bytes(text.begin(), text.end()));
    return lines.size();
}

}  // namespace

ManifestLine DescribeMediumFile(const fs::path& mediumDir, const fs::path& relative)
{
    return ReadLine(mediumDir, relative, false);
}

std::string ManifestText(std::vector<ManifestLine> lines)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ManifestLine& a, const ManifestLine& b) { return Folded(a.path) < Folded(b.path); });
    std::string text;
    for (const ManifestLine& line : lines) {
        const std::string entry = line.sha256 + ' ' + std::to_string(line.size) + ' ' + line.path;
        // The program reads no longer line; the path check keeps every line far below it, this keeps
        // the list from ever being one the program takes for damaged.
        if (entry.size() > kMaxManifestLineBytes)
            throw MediumError(line.path + ": its line in " + kManifestName + " would be " + std::to_string(entry.size()) +
                              " bytes, more than the " + std::to_string(kMaxManifestLineBytes) +
                              " the update program reads");
        text += entry + "\r\n";
    }
    return text;
}

void RequireMediumPath(const fs::path& relative, const fs::path& shownAs)
{
    const auto refuse = [&shownAs](const std::string& what) {
        throw MediumError(DisplayPath(shownAs) + ": " + what + "; the update program refuses it on a medium");
    };
    for (const fs::path& element : relative) {
        const std::string name = element.u8string();
        const std::optional<std::wstring> wide = Utf8ToWide(name);
        if (!wide) refuse("the name \"" + name + "\" is not UTF-8");
        // Element by element as this host splits the path, so that a backslash inside a name (possible
        // on Linux) is refused instead of becoming a directory on the medium.
        const NameProblem problem = MediumNameProblem(*wide);
        if (problem != NameProblem::None) refuse(std::string(NameProblemText(problem)) + " (\"" + name + "\")");
    }
    const std::string listed = BackslashPath(relative);
    const std::optional<std::wstring> wide = Utf8ToWide(listed);
    const std::size_t length = wide ? Utf16Length(*wide) : 0;
    if (length > kMaxListedPathChars)
        refuse("its path on the medium, " + listed + ", is " + std::to_string(length) + " characters, more than the " +
               std::to_string(kMaxListedPathChars) + " the update program takes");
}

std::size_t WriteManifest(const fs::path& mediumDir, const std::vector<fs::path>& files)
{
    // The build has already expanded each file it compressed, as it wrote it.
    return WriteLines(mediumDir, LinesOf(mediumDir, files, false));
}

std::size_t WriteManifestOfTree(const fs::path& mediumDir)
{
    std::error_code ec;
    if (!fs::is_directory(mediumDir, ec)) throw MediumError(DisplayPath(mediumDir) + " is not a directory");
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(mediumDir, ec), end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().u8string();
        if (!name.empty() && name[0] == '.') {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        const fs::path relative = it->path().lexically_relative(mediumDir);
        // The support library is listed too: it is the one program file the program reads from the medium.
        if (IsProgramFileAtRoot(relative) && Folded(relative.u8string()) != "kusupp.dll") continue;
        // Every name, directories too, and before its type is asked: under Windows a file named aux.txt
        // is not a regular file but the serial port, and would be left out of the list without a word.
        RequireMediumPath(relative, it->path());
        if (it->is_regular_file(ec)) files.push_back(relative);
    }
    if (ec) throw MediumError("cannot list " + DisplayPath(mediumDir) + ": " + ec.message());
    // The files were changed by hand since the build: a list that vouched for a compressed file the
    // program cannot expand would let a medium pass its check and then fail inside the installation.
    // Nothing is written until every file has passed, so an older list stays as it was.
    return WriteLines(mediumDir, LinesOf(mediumDir, files, true));
}

}  // namespace mkmedium
