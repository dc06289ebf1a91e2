#include "IsoImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include "Manifest.h"

namespace mkmedium {
namespace {

constexpr std::size_t kSectorSize = 2048;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A size as the listings print it; anything else is no size, so that the file counts as missing.
bool ParseSize(const std::string& text, std::uintmax_t& size)
{
    if (text.empty() || text.size() > 19 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    size = std::stoull(text);
    return true;
}

std::string Normalized(std::string path)
{
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

#ifndef _WIN32
// The paths of MEDIUM.SUM: the third field of each line.
std::vector<std::string> ManifestPaths(const fs::path& mediumDir)
{
    const Bytes bytes = ReadFileBytes(mediumDir / kManifestName);
    std::vector<std::string> paths;
    for (const std::string& line : Lines(std::string(bytes.begin(), bytes.end()))) {
        const std::size_t blank1 = line.find(' ');
        const std::size_t blank2 = blank1 == std::string::npos ? blank1 : line.find(' ', blank1 + 1);
        // A header line of another form (a signature's) has no size after the digest.
        if (blank2 == std::string::npos || blank1 != 64) continue;
        paths.push_back(line.substr(blank2 + 1));
    }
    return paths;
}

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// Runs a tool without a shell, so that no path given to it is more than one argument: its standard
// output comes back (with its errors too when `withErrors`), and `inputFd`, when not -1, is its
// descriptor 3. Names go in and out as UTF-8 whatever the caller's locale: xorriso and 7z convert
// them by it.
ToolRun RunTool(const std::vector<std::string>& args, const char* package, bool withErrors, int inputFd = -1)
{
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, "LC_ALL=", 7) != 0) environment.push_back(*entry);
    environment.push_back("LC_ALL=C.UTF-8");
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw MediumError("cannot run " + args[0] + ": " + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    if (withErrors)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (inputFd != -1) posix_spawn_file_actions_adddup2(&actions, inputFd, 3);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (error != 0) {
        close(pipeFds[0]);
        if (error == ENOENT)
            throw MediumError(args[0] + " was not found: the image needs Debian's " + package +
                              " (scripts/deps.sh installs it)");
        throw MediumError("cannot run " + args[0] + ": " + std::strerror(error));
    }
    ToolRun run;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) run.output.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The last line a failing tool wrote, for the message.
std::string LastLine(const std::string& output)
{
    const std::vector<std::string> lines = Lines(output);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!it->empty()) return ": " + *it;
    return "";
}
#endif

}  // namespace

std::vector<ImageFile> ParseXorrisoListing(const std::string& output)
{
    // "-r-xr-xr-x 1 0 0 SIZE MON DAY TIME 'PATH'": nothing before the path is quoted, and a quote in
    // the path is written as '"'"'.
    std::vector<ImageFile> files;
    for (const std::string& line : Lines(output)) {
        const std::size_t quote = line.find('\'');
        if (quote == std::string::npos || line.size() < quote + 2 || line.back() != '\'') continue;
        std::vector<std::string> fields;
        std::size_t at = 0;
        while (fields.size() < 5) {
            at = line.find_first_not_of(' ', at);
            if (at == std::string::npos || at >= quote) break;
            const std::size_t end = line.find(' ', at);
            fields.push_back(line.substr(at, end - at));
            at = end;
        }
        ImageFile file;
        if (fields.size() < 5 || !ParseSize(fields[4], file.size)) continue;
        file.path = line.substr(quote + 1, line.size() - quote - 2);
        for (std::size_t found; (found = file.path.find("'\"'\"'")) != std::string::npos;) file.path.replace(found, 5, "'");
        files.push_back(file);
    }
    return files;
}

std::vector<ImageFile> Parse7zListing(const std::string& output)
{
    // The archive's own block comes first and ends at a line of ten dashes; then one block per entry,
    // a blank line between them. Folders are "Folder = +".
    std::vector<ImageFile> files;
    bool entries = false;
    std::map<std::string, std::string> block;
    auto take = [&] {
        ImageFile file;
        if (block.count("Path") && block["Folder"] == "-" && ParseSize(block["Size"], file.size)) {
            file.path = block["Path"];
            files.push_back(file);
        }
        block.clear();
    };
    for (const std::string& line : Lines(output)) {
        if (!entries) {
            entries = line == "----------";
            continue;
        }
        if (line.empty()) {
            take();
            continue;
        }
        const std::size_t equals = line.find(" = ");
        if (equals != std::string::npos)
            block.emplace(line.substr(0, equals), line.substr(equals + 3));
        else if (line.size() > 1 && line.back() == '=' && line[line.size() - 2] == ' ')
            block.emplace(line.substr(0, line.size() - 2), "");
    }
    take();
    return files;
}

std::vector<std::string> MissingFromImage(const std::vector<ImageFile>& wanted, const std::vector<ImageFile>& listed)
{
    std::map<std::string, std::uintmax_t> have;
    for (const ImageFile& file : listed) have.emplace(Normalized(file.path), file.size);
    std::vector<std::string> missing;
    for (const ImageFile& file : wanted) {
        const auto found = have.find(file.path);
        if (found == have.end() || found->second != file.size) missing.push_back(file.path);
    }
    return missing;
}

void CheckImageTree(const fs::path& image, const std::string& tree, const std::vector<ImageFile>& wanted,
                    const std::vector<ImageFile>& listed)
{
    const std::vector<std::string> missing = MissingFromImage(wanted, listed);
    if (missing.empty()) return;
    std::error_code ec;
    fs::remove(image, ec);
    throw MediumError(DisplayPath(image) + " was removed: its " + tree + " tree lacks " + missing.front() +
                      " under its full name and size (missing there: " + std::to_string(missing.size()) + " of " +
                      std::to_string(wanted.size()) + " files checked)");
}

bool HasUdfVolumeRecognition(const fs::path& image)
{
    // ISO 9660's descriptors come first (CD001, ended by its terminator), then the extended area:
    // BEA01, the NSR descriptor that says a UDF tree follows, TEA01. The scan ends at the first sector
    // that is no descriptor of the sequence.
    std::ifstream in(image, std::ios::binary);
    bool beginning = false;
    for (std::size_t sector = 16; sector < 16 + 64 && in; ++sector) {
        std::array<char, 7> head{};
        in.seekg(static_cast<std::streamoff>(sector * kSectorSize));
        if (!in.read(head.data(), head.size())) return false;
        const std::string id(head.data() + 1, 5);
        if (id == "BEA01") beginning = true;
        else if (id == "NSR02" || id == "NSR03") return beginning;
        else if (id == "TEA01") beginning = false;
        else if (id != "CD001" && id != "BOOT2" && id != "CDW02") return false;
    }
    return false;
}

#ifndef _WIN32
std::vector<ImageFile> ListJolietTree(const fs::path& image)
{
    // norock: the tree read is the Joliet one, the names Windows will see. stdio: takes the path as a
    // file's, never as a drive's.
    const ToolRun run = RunTool({"xorriso", "-abort_on", "FAILURE", "-read_fs", "norock", "-indev",
                                 "stdio:" + fs::absolute(image).u8string(), "-find", "/", "-type", "f", "-exec", "lsdl", "--"},
                                "xorriso", false);
    if (run.exitCode != 0) throw MediumError("xorriso could not list the Joliet tree of " + DisplayPath(image));
    return ParseXorrisoListing(run.output);
}

std::vector<ImageFile> ListUdfTree(const fs::path& image)
{
    // 7z takes wildcards and switches in an archive's name: it is handed the open image instead.
    const int fd = open(image.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd == -1) throw MediumError("cannot open " + DisplayPath(image) + ": " + std::strerror(errno));
    ToolRun run;
    try {
        run = RunTool({"7z", "l", "-tudf", "-slt", "/dev/fd/3"}, "p7zip-full", false, fd);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    if (run.exitCode != 0) throw MediumError("7z could not list the UDF tree of " + DisplayPath(image));
    return Parse7zListing(run.output);
}
#endif

std::size_t WriteIsoImage(const fs::path& mediumDir, const fs::path& image)
{
#ifdef _WIN32
    (void)mediumDir;
    (void)image;
    throw MediumError("the image is made with genisoimage: run mkmedium iso on Linux");
#else
    std::error_code ec;
    if (!fs::is_regular_file(mediumDir / kManifestName, ec))
        throw MediumError(DisplayPath(mediumDir) + " has no " + kManifestName + "; build the medium first");
    // The list names the support library too: each file is checked once.
    std::vector<std::string> paths = ManifestPaths(mediumDir);
    for (const char* program : {"KUPDATE.EXE", "KUSUPP.DLL", kManifestName})
        if (std::find(paths.begin(), paths.end(), program) == paths.end()) paths.push_back(program);
    std::vector<ImageFile> wanted;
    for (const std::string& path : paths) {
        std::string relative = path;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::uintmax_t size = fs::file_size(mediumDir / fs::u8path(relative), ec);
        wanted.push_back({path, ec ? std::uintmax_t(-1) : size});
    }
    fs::remove(image, ec);
    // Level 3 and Rock Ridge for the other systems; -joliet-long takes names up to 103 characters. The
    // names are UTF-8 on disk whatever the locale. Absolute paths: neither can be taken for an option.
    const ToolRun run = RunTool({"genisoimage", "-quiet", "-iso-level", "3", "-r", "-J", "-joliet-long", "-udf",
                                 "-input-charset", "utf-8", "-V", "KESTROVAL", "-o", fs::absolute(image).u8string(),
                                 fs::absolute(mediumDir).u8string()},
                                "genisoimage", true);
    if (run.exitCode != 0) {
        fs::remove(image, ec);
        throw MediumError("genisoimage could not write " + DisplayPath(image) + LastLine(run.output));
    }
    if (!HasUdfVolumeRecognition(image)) {
        fs::remove(image, ec);
        throw MediumError(DisplayPath(image) +
                          " was removed: it has no UDF volume recognition sequence (BEA01 and NSR02 or NSR03 from "
                          "sector 16 on), so no reader would find its UDF tree");
    }
    try {
        CheckImageTree(image, "Joliet", wanted, ListJolietTree(image));
        CheckImageTree(image, "UDF", wanted, ListUdfTree(image));
    } catch (...) {
        fs::remove(image, ec);
        throw;
    }
    return wanted.size();
#endif
}

}  // namespace mkmedium
