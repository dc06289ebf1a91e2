#include "Manifest.h"

#include <algorithm>
#include <system_error>

#include "platform/Sha256.h"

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

}  // namespace

ManifestLine DescribeMediumFile(const fs::path& mediumDir, const fs::path& relative)
{
    const Bytes bytes = ReadFileBytes(mediumDir / relative);
    return {HashBytesSha256(bytes.data(), bytes.size()), bytes.size(), BackslashPath(relative)};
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
    std::vector<ManifestLine> lines;
    lines.reserve(files.size());
    for (const fs::path& file : files) {
        if (Folded(BackslashPath(file)) == Folded(kManifestName)) continue;
        lines.push_back(DescribeMediumFile(mediumDir, file));
    }
    const std::string text = ManifestText(lines);
    WriteFileBytes(mediumDir / kManifestName, Bytes(text.begin(), text.end()));
    return lines.size();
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
    return WriteManifest(mediumDir, files);
}

}  // namespace mkmedium
