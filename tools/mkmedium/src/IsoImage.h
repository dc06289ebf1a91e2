// The medium as a CD image with two trees of full names beside the ISO 9660 one: Joliet, which every
// Windows reads, and UDF, which newer systems read first when it is there. A plain ISO 9660 image would
// shorten w27_b000.bu_ to W27_B000.BU_ and no name would match MEDIUM.SUM. Written with Debian's
// genisoimage; the Joliet tree is listed with xorriso, the UDF tree with 7z (p7zip-full).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileIo.h"

namespace mkmedium {

// A file of the medium or of an image's tree: its relative path ("a\b" or "/a/b") and its size.
struct ImageFile {
    std::string path;
    std::uintmax_t size = 0;
};

// Writes the image of mediumDir (a built medium with its MEDIUM.SUM) and checks it: the image must
// carry a UDF volume recognition sequence, and every path of MEDIUM.SUM, KUPDATE.EXE, KUSUPP.DLL and
// MEDIUM.SUM itself must be in its Joliet tree and in its UDF tree under its full name and with its
// size; otherwise the image is removed and a MediumError names the first file missing and the tree.
// Returns the number of files checked.
std::size_t WriteIsoImage(const fs::path& mediumDir, const fs::path& image);

// The files of `wanted` (relative paths with backslashes) that `listed` (an image tree's files as
// "/a/b" or "a/b") lacks under the same name and size; names compared exactly, as they must stand.
std::vector<std::string> MissingFromImage(const std::vector<ImageFile>& wanted, const std::vector<ImageFile>& listed);

// Throws, after removing the image, when the tree `tree` ("Joliet", "UDF") of image lacks a file of
// `wanted`; the message names the first of them.
void CheckImageTree(const fs::path& image, const std::string& tree, const std::vector<ImageFile>& wanted,
                    const std::vector<ImageFile>& listed);

// Whether the volume recognition sequence from 2048-byte sector 16 on holds BEA01 and after it NSR02
// or NSR03: only then does a reader look for a UDF tree at all.
bool HasUdfVolumeRecognition(const fs::path& image);

// The files of `xorriso -find / -type f -exec lsdl` (one "ls -l" line each, the path in single quotes)
// and of `7z l -slt` (a block of "Key = value" lines each).
std::vector<ImageFile> ParseXorrisoListing(const std::string& output);
std::vector<ImageFile> Parse7zListing(const std::string& output);

#ifndef _WIN32
// The files of the image's Joliet tree (xorriso) and of its UDF tree (7z).
std::vector<ImageFile> ListJolietTree(const fs::path& image);
std::vector<ImageFile> ListUdfTree(const fs::path& image);
#endif

}  // namespace mkmedium
