// mkmedium: turns a template folder and a data tree into the layout of an update medium.

#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Console.h"
#include "IniText.h"
#include "IsoImage.h"
#include "Listing.h"
#include "Manifest.h"
#include "MediumBuilder.h"
#include "SignedList.h"

namespace {

using namespace mkmedium;

const char kUsage[] =
    "usage: mkmedium --template DIR --data DIR --exe FILE --dll FILE --out DIR [--extra FILE]... [--key KEY.pem]\n"
    "       mkmedium --list --template DIR --data DIR --exe FILE --dll FILE [--extra FILE]...\n"
    "                                   (checks the same and shows what the update will install; writes nothing)\n"
    "       mkmedium iso MEDIUM_DIR OUT.iso\n"
    "                                   (a CD image with Joliet and UDF names, both checked against MEDIUM.SUM;\n"
    "                                   needs genisoimage, xorriso and 7z: Debian's p7zip-full)\n"
    "       mkmedium compress IN OUT    (one file into the LZ form)\n"
    "       mkmedium expand IN OUT      (one LZ file back, checked strictly)\n"
    "       mkmedium sum DIR            (writes DIR/MEDIUM.SUM anew for a medium changed after its build;\n"
    "                                   its old MEDIUM.SIG is removed: sign it again)\n"
    "       mkmedium sign --key KEY.pem DIR\n"
    "                                   (writes DIR/MEDIUM.SIG, the signature of DIR/MEDIUM.SUM)\n"
    "       mkmedium ini FILE set SECTION KEY VALUE\n"
    "       mkmedium ini FILE del SECTION KEY\n"
    "                                   (edits an INI file of a medium in its own encoding and line ends)\n"
    "       mkmedium text FILE...       (writes text files in place as the medium's language files:\n"
    "                                   UTF-16LE with a byte order mark)";

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string SizeText(std::uintmax_t bytes)
{
    return std::to_string(bytes) + " bytes";
}

int RunSingleFile(const std::string& command, const std::vector<fs::path>& args)
{
    if (args.size() != 3) throw UsageError(command + " takes an input file and an output file");
    const fs::path& in = args[1];
    const fs::path& out = args[2];
    std::error_code ec;
    if (fs::equivalent(in, out, ec)) throw MediumError("input and output are the same file: " + DisplayPath(in));
    if (command == "compress") {
        const CompressedSize size = CompressFile(in, out, MissingLetter(in.filename()));
        PrintLine(stdout, "mkmedium: " + DisplayPath(in) + " (" + SizeText(size.original) + ") -> " +
                              DisplayPath(out) + " (" + SizeText(size.packed) + ")");
    } else {
        const std::uintmax_t size = ExpandFile(in, out);
        PrintLine(stdout, "mkmedium: " + DisplayPath(in) + " -> " + DisplayPath(out) + " (" + SizeText(size) + ")");
    }
    return 0;
}

int RunIniEdit(const std::vector<fs::path>& args)
{
    const std::string op = args.size() > 2 ? args[2].u8string() : std::string();
    if (!((op == "set" && args.size() == 6) || (op == "del" && args.size() == 5)))
        throw UsageError("ini takes FILE set SECTION KEY VALUE or FILE del SECTION KEY");
    const fs::path& file = args[1];
    const std::string section = args[3].u8string(), key = args[4].u8string();
    IniText ini(ReadFileBytes(file), DisplayPath(file));
    std::string done;
    if (op == "set") {
        ini.Set(section, key, args[5].u8string());
        done = "[" + section + "] " + key + "=" + args[5].u8string();
    } else {
        const std::size_t removed = ini.Remove(section, key);
        done = "[" + section + "] " + key + " removed (" + std::to_string(removed) + " lines)";
    }
    WriteFileBytes(file, ini.ToBytes());
    PrintLine(stdout, "mkmedium: " + DisplayPath(file) + ": " + done);
    return 0;
}

int RunText(const std::vector<fs::path>& args)
{
    if (args.size() < 2) throw UsageError("text takes one or more files");
    for (std::size_t i = 1; i < args.size(); ++i) {
        Bytes bytes = ReadFileBytes(args[i]);
        const TextForm form = ToMediumText(bytes);
        if (form == TextForm::Reencoded) WriteFileBytes(args[i], bytes);
        if (form == TextForm::NotUtf8) PrintLine(stderr, "mkmedium: warning: " + NotUtf8Warning(args[i]));
        PrintLine(stdout, "mkmedium: " + DisplayPath(args[i]) +
                              (form == TextForm::Reencoded ? ": written as UTF-16LE" : ": left as it was"));
    }
    return 0;
}

MediumOptions ParseMediumOptions(const std::vector<fs::path>& args)
{
    MediumOptions options;
    const std::map<std::string, fs::path*> single = {{"--template", &options.templateDir},
                                                     {"--data", &options.dataDir},
                                                     {"--exe", &options.exe},
                                                     {"--dll", &options.dll},
                                                     {"--out", &options.outDir}};
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i].u8string();
        if (name == "--list") {
            options.listOnly = true;
            continue;
        }
        if (name.compare(0, 2, "--") != 0) throw UsageError("unexpected argument " + name);
        fs::path value;
        const std::size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = fs::u8path(name.substr(equals + 1));
            name.erase(equals);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            throw UsageError(name + " needs a value");
        }
        if (name == "--extra") {
            options.extras.push_back(value);
            continue;
        }
        const auto it = single.find(name);
        if (it == single.end()) throw UsageError("unknown argument " + name);
        if (!it->second->empty()) throw UsageError(name + " given twice");
        if (value.empty()) throw UsageError(name + " needs a value");
        *it->second = value;
    }
    for (const auto& [name, target] : single)
        if (target->empty() && !(options.listOnly && name == "--out")) throw UsageError(name + " is missing");
    return options;
}

int Run(const std::vector<fs::path>& args)
{
    if (args.empty()) throw UsageError("nothing to do");
    const std::string first = args[0].u8string();
    if (first == "-h" || first == "--help") {
        PrintLine(stdout, kUsage);
        return 0;
    }
    if (first == "compress" || first == "expand") return RunSingleFile(first, args);
    if (first == "ini") return RunIniEdit(args);
    if (first == "text") return RunText(args);
    if (first == "sum") {
        if (args.size() != 2) throw UsageError("sum takes the medium's directory");
        const std::size_t lines = WriteManifestOfTree(args[1]);
        PrintLine(stdout, "mkmedium: " + DisplayPath(args[1] / kManifestName) + ": " + std::to_string(lines) + " files");
        if (RemoveStaleSignature(args[1]))
            PrintLine(stdout, "mkmedium: " + DisplayPath(args[1] / kSignatureName) +
                                  " removed: it signed the old list; sign the medium again");
        return 0;
    }
    if (first == "sign") {
        if (args.size() != 4 || args[1].u8string() != "--key") throw UsageError("sign takes --key KEY.pem and the medium's directory");
        SignMedium(args[2], args[3]);
        PrintLine(stdout, "mkmedium: " + DisplayPath(args[3] / kSignatureName) + ": signed with " + DisplayPath(args[2]));
        return 0;
    }

    if (first == "iso") {
        if (args.size() != 3) throw UsageError("iso takes the medium's directory and the image to write");
        const std::size_t files = WriteIsoImage(args[1], args[2]);
        PrintLine(stdout, "mkmedium: " + DisplayPath(args[2]) + ": checked, " + std::to_string(files) +
                              " files under their full names in its Joliet and UDF trees");
        return 0;
    }

    // The signing key is the one option that is not the build's own: the medium is signed once built.
    std::vector<fs::path> buildArgs;
    fs::path key;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].u8string() == "--key") {
            if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError("--key needs a value");
            if (!key.empty()) throw UsageError("--key given twice");
            key = args[++i];
        } else {
            buildArgs.push_back(args[i]);
        }
    }
    const MediumOptions options = ParseMediumOptions(buildArgs);
    const MediumSummary summary = BuildMedium(options);
    for (const std::string& warning : summary.warnings) PrintLine(stderr, "mkmedium: warning: " + warning);
    if (options.listOnly) {
        PrintLine(stdout, "mkmedium: the update will install:");
        std::string listing = ListingText(summary);
        if (!listing.empty() && listing.back() == '\n') listing.pop_back();
        PrintLine(stdout, listing);
        return 0;
    }
    std::string totals = TotalsText(summary);
    if (!totals.empty() && totals.back() == '\n') totals.pop_back();
    PrintLine(stdout, totals);
    PrintLine(stdout, SummaryLine(options, summary));
    // A build over an earlier one leaves no signature of the old list behind.
    RemoveStaleSignature(options.outDir);
    if (!key.empty()) {
        SignMedium(key, options.outDir);
        PrintLine(stdout, "mkmedium: " + DisplayPath(options.outDir / kSignatureName) + ": signed with " + DisplayPath(key));
    }
    return 0;
}

int RunMain(const std::vector<fs::path>& args)
{
    try {
        return Run(args);
    } catch (const UsageError& e) {
        PrintLine(stderr, std::string("mkmedium: ") + e.what());
        PrintLine(stderr, kUsage);
        return 2;
    } catch (const std::exception& e) {
        PrintLine(stderr, std::string("mkmedium: error: ") + e.what());
        return 1;
    }
}

}  // namespace

#ifdef _WIN32
// Wide arguments, so that file names outside the ANSI code page reach the tool intact.
int wmain(int argc, wchar_t** argv)
{
    return RunMain(std::vector<fs::path>(argv + 1, argv + argc));
}
#else
int main(int argc, char** argv)
{
    return RunMain(std::vector<fs::path>(argv + 1, argv + argc));
}
#endif
