#include "IsoImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "Manifest.h"

namespace mkmedium {
namespace {

// The image is made and read by xorriso, which only the Linux build runs.
#ifndef _WIN32
std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The paths of MEDIUM.SUM: the third field of each line.
std::vector<std::string> ManifestPaths(const fs::path& mediumDir)
{
    const Bytes bytes = ReadFileBytes(mediumDir / kManifestName);
    const std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t blank1 = line.find(' ');
        const std::size_t blank2 = blank1 == std::string::npos ? blank1 : line.find(' ', blank1 + 1);
        // A header line of another form (a signature's) has no size after the digest.
        if (blank2 == std::string::npos || blank1 != 64) continue;
        paths.push_back(line.substr(blank2 + 1));
    }
    return paths;
}

std::vector<std::string> ListImage(const fs::path& image)
{
    // norock: the tree read is the Joliet one, the names Windows will see.
    const std::string command = "xorriso -abort_on FAILURE -read_fs norock -indev " + Quoted(image.u8string()) +
                                " -find / -type f 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw MediumError("cannot run xorriso to list " + DisplayPath(image));
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    if (pclose(pipe) != 0) throw MediumError("xorriso could not list " + DisplayPath(image));
    // One path a line in single quotes, a quote inside written as '"'"'.
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        start = end + 1;
        if (line.size() < 2 || line.front() != '\'' || line.back() != '\'') continue;
        line = line.substr(1, line.size() - 2);
        for (std::size_t at; (at = line.find("'\"'\"'")) != std::string::npos;) line.replace(at, 5, "'");
        paths.push_back(line);
    }
    return paths;
}
#endif

}  // namespace

std::vector<std::string> MissingFromImage(const std::vector<std::string>& wanted, const std::vector<std::string>& listed)
{
    std::set<std::string> have;
    for (std::string path : listed) {
        if (!path.empty() && path.front() == '/') path.erase(0, 1);
        std::replace(path.begin(), path.end(), '/', '\\');
        have.insert(path);
    }
    std::vector<std::string> missing;
    for (const std::string& path : wanted)
        if (!have.count(path)) missing.push_back(path);
    return missing;
}

std::size_t WriteIsoImage(const fs::path& mediumDir, const fs::path& image)
{
#ifdef _WIN32
    (void)mediumDir;
    (void)image;
    throw MediumError("the image is made with xorriso: run mkmedium iso on Linux");
#else
    std::error_code ec;
    if (!fs::is_regular_file(mediumDir / kManifestName, ec))
        throw MediumError(DisplayPath(mediumDir) + " has no " + kManifestName + "; build the medium first");
    std::vector<std::string> wanted = ManifestPaths(mediumDir);
    for (const char* program : {"KUPDATE.EXE", "KUSUPP.DLL"}) wanted.push_back(program);
    wanted.push_back(kManifestName);
    fs::remove(image, ec);
    // Level 3 and Rock Ridge for the other systems; -joliet-long takes names up to 103 characters.
    const std::string command = "xorriso -abort_on FAILURE -as mkisofs -quiet -iso-level 3 -r -J -joliet-long -V KESTROVAL -o " +
                                Quoted(image.u8string()) + " " + Quoted(mediumDir.u8string()) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        fs::remove(image, ec);
        throw MediumError("xorriso could not write " + DisplayPath(image) + " (is Debian's xorriso installed?)");
    }
    const std::vector<std::string> missing = MissingFromImage(wanted, ListImage(image));
    if (!missing.empty()) {
        fs::remove(image, ec);
        std::string text = DisplayPath(image) + " lacks " + std::to_string(missing.size()) +
                           " files under their full names (the names Windows reads would not match " + kManifestName +
                           "); the image was removed:";
        for (const std::string& path : missing) text += "\n  " + path;
        throw MediumError(text);
    }
    return wanted.size();
#endif
}

}  // namespace mkmedium
