// MEDIUM.SUM, the medium's list of contents: one line per file the update program reads, with its
// SHA-256, its size and its path, so that the program can prove the medium whole before it changes
// anything in the installation.
//
//   <64 lower-case hex digits> <size in decimal> <path relative to the medium root, backslashes>
//
// UTF-8, CR LF line ends, the lines sorted by path (letter case folded), so that two builds of the
// same inputs give the same file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileIo.h"

namespace mkmedium {

constexpr const char* kManifestName = "MEDIUM.SUM";

struct ManifestLine {
    std::string sha256;  // lower-case hex
    std::uintmax_t size = 0;
    std::string path;    // UTF-8, relative to the medium root, with backslashes
};

// The line of one file of the medium, read back from where it was written, block by block: the
// builder's memory does not grow with the file.
ManifestLine DescribeMediumFile(const fs::path& mediumDir, const fs::path& relative);

// The manifest's text: the lines in their stable order. A line longer than the program reads
// (kMaxManifestLineBytes without its line end) is a MediumError naming its path.
std::string ManifestText(std::vector<ManifestLine> lines);

// A path below the medium root that the update program refuses (core/MediumNames.h: a reserved
// device name, a name ending in a dot or a blank, a colon, a path over kMaxListedPathChars), or one
// that is not UTF-8, throws a MediumError that names `shownAs` (the file as the user knows it).
void RequireMediumPath(const fs::path& relative, const fs::path& shownAs);

// Writes MEDIUM.SUM into mediumDir for the given files (relative to it). Returns the number of lines.
std::size_t WriteManifest(const fs::path& mediumDir, const std::vector<fs::path>& files);

// For a medium that was changed after it was built: lists every file of the tree except the program
// files at its root (*.exe, *.dll), names beginning with a dot and the manifest itself. Each file whose
// name ends in "_" must be one the update program installs (it expands whole, or it is not in the
// compressed form at all); the first that is not is named in a MediumError and nothing is written. So is
// the first name on the medium that RequireMediumPath refuses, before any file is read.
std::size_t WriteManifestOfTree(const fs::path& mediumDir);

}  // namespace mkmedium
