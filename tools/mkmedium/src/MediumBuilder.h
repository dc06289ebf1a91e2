// Lays out an update medium: the program and its DLL, the setup list, the language and agreement
// files, the application-directory files and the data tree with its compressed file types.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FileIo.h"

namespace mkmedium {

// The data file types that the update program installs from a compressed medium file.
bool IsStoredCompressed(const fs::path& fileName);

// n140.pro -> n140.pr_ for a type stored compressed; any other name is returned unchanged.
fs::path MediumFileName(const fs::path& fileName);

// The letter the medium name loses, for the LZ header (0 when the name has no extension or the
// letter is not ASCII).
char MissingLetter(const fs::path& fileName);

struct CompressedSize {
    std::uintmax_t original = 0;
    std::uintmax_t packed = 0;
};

// Compresses `source` into `target` and reads the result back through our own expander; a result
// that does not expand to the source bytes is an error.
CompressedSize CompressFile(const fs::path& source, const fs::path& target, char missingChar);
// Returns the expanded size.
std::uintmax_t ExpandFile(const fs::path& source, const fs::path& target);

// What the medium holds of a language or agreement file: UTF-16LE with a byte order mark, which the
// program reads through the wide calls whatever the machine's ANSI code page. A file already in that
// form stays as it is, and so does one that is not UTF-8 (an old single-byte file, read as ANSI).
enum class TextForm { AlreadyWide, Reencoded, NotUtf8 };
TextForm ToMediumText(Bytes& bytes);
std::string NotUtf8Warning(const fs::path& file);

struct MediumOptions {
    fs::path templateDir;
    fs::path dataDir;
    fs::path exe;
    fs::path dll;
    std::vector<fs::path> extras;
    fs::path outDir;
    bool listOnly = false;  // check everything and describe the medium, write nothing (outDir may be empty)
};

// One file the update installs, as the listing shows it.
struct InstalledFile {
    std::string destination;  // "data\powders\" or "the application directory"
    std::string type;         // the installed extension, ".pro"
    std::string mediumPath;   // with backslashes: data\powders\n140.pr_
    bool compressed = false;
    std::uintmax_t size = 0;  // as installed (expanded)
    // When the row installs it only into some installations ("only into Kestroval newer than 3.6"), or empty.
    std::string condition;
};

struct MediumSummary {
    std::size_t compressed = 0;
    std::size_t copied = 0;
    std::size_t reencoded = 0;
    std::uintmax_t bytesBeforeCompression = 0;
    std::uintmax_t bytesAfterCompression = 0;
    std::uintmax_t addSizes = 0;  // as written into SETUP.LST
    bool addSizesKept = false;    // the template asked to keep its own value
    std::size_t manifestLines = 0;
    std::vector<std::string> warnings;
    std::vector<InstalledFile> installed;  // in the order the builder met them
};

// Checks every input and every output name before it writes anything; throws MediumError, naming every
// input the update program would refuse or never install.
MediumSummary BuildMedium(const MediumOptions& options);

std::string SummaryLine(const MediumOptions& options, const MediumSummary& summary);

}  // namespace mkmedium
