// The medium as a CD image: Joliet names beside the ISO 9660 ones (Windows reads the Joliet tree,
// with names as long as the medium's and in any letter case), made with Debian's xorriso. A plain
// ISO 9660 image would shorten w27_b000.bu_ to W27_B000.BU_ and no name would match MEDIUM.SUM.
#pragma once

#include <string>
#include <vector>

#include "FileIo.h"

namespace mkmedium {

// Writes the image of mediumDir (a built medium with its MEDIUM.SUM) and checks it by listing the
// image's Joliet tree: every path of MEDIUM.SUM, and KUPDATE.EXE and KUSUPP.DLL, must be in it with its
// full name, or the image is removed and a MediumError names what is missing. Returns the number of
// files checked.
std::size_t WriteIsoImage(const fs::path& mediumDir, const fs::path& image);

// The paths (relative, with backslashes) that `listed` (the image's file paths as "/a/b", one a line)
// lacks of `wanted`; compared exactly, as the names must stand in the image.
std::vector<std::string> MissingFromImage(const std::vector<std::string>& wanted, const std::vector<std::string>& listed);

}  // namespace mkmedium
