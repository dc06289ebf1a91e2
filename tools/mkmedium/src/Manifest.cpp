#include "Manifest.h"

#include <algorithm>
#include <system_error>

#include "SzddCodec.h"
#include "platform/Sha256.h"
#include "platform/SourceCheck.h"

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

// What is wrong with a file under a compressed name, as the program's install sees it; empty when it
// would install it. Whether it would is the program's own verdict; the builder's expansion only puts
// the fault into words.
std::string CompressedFileDamage(const Bytes& bytes)
{
    SourceChecker checker(true);
    checker.Feed(bytes.data(), bytes.size());
    if (checker.Verdict() != SourceCheck::Damaged) return {};
    if (bytes.empty()) return "the file is empty";
    const ExpandResult check = ExpandSzdd(bytes);
    return check.ok ? "it does not expand to the length its header gives" : check.error;
}

ManifestLine LineOf(const fs::path& relative, const Bytes& bytes)
{
    return {HashBytesSha256(bytes.data(), bytes.size()), bytes.size(), BackslashPath(relative)};
}

std::vector<ManifestLine> LinesOf(const fs::path& mediumDir, const std::vector<fs::path>& files, bool checkCompressed)
{
    std::vector<ManifestLine> lines;
    lines.reserve(files.size());
    for (const fs::path& file : files) {
        if (Folded(BackslashPath(file)) == Folded(kManifestName)) continue;
        const Bytes bytes = ReadFileBytes(mediumDir / file);
        if (checkCompressed && IsCompressedName(file)) {
            const std::string damage = CompressedFileDamage(bytes);
            if (!damage.empty())
                throw MediumError(DisplayPath(mediumDir / file) + " does not expand (" + damage +
                                  "); the update program would refuse it, so no list was written");
        }
        lines.push_back(LineOf(file, bytes));
    }
    return lines;
}

std::size_t WriteLines(const fs::path& mediumDir, const std::vector<ManifestLine>& lines)
{
    const std::string text = ManifestText(lines);
    WriteFileBytes(mediumDir / kManifestName, Bytes(text.begin(), text.end()));
    return lines.size();
}

}  // namespace

ManifestLine DescribeMediumFile(const fs::path& mediumDir, const fs::path& relative)
{
    return LineOf(relative, ReadFileBytes(mediumDir / relative));
}

std::string ManifestText(std::vector<ManifestLine> lines)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ManifestLine& a, const ManifestLine& b) { return Folded(a.path) < Folded(b.path); });
    std::string text;
    for (const ManifestLine& line : lines) text += line.sha256 + ' ' + std::to_string(line.size) + ' ' + line.path + "\r\n";
    return text;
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
        if (!it->is_regular_file(ec)) continue;
        const fs::path relative = it->path().lexically_relative(mediumDir);
        if (!IsProgramFileAtRoot(relative)) files.push_back(relative);
    }
    if (ec) throw MediumError("cannot list " + DisplayPath(mediumDir) + ": " + ec.message());
    // The files were changed by hand since the build: a list that vouched for a compressed file the
    // program cannot expand would let a medium pass its check and then fail inside the installation.
    // Nothing is written until every file has passed, so an older list stays as it was.
    return WriteLines(mediumDir, LinesOf(mediumDir, files, true));
}

}  // namespace mkmedium
