// What the update will do with a medium, for the vendor before it ships: `mkmedium --list` shows a line
// per installed file, and every build ends with the totals.
#pragma once

#include <string>

#include "MediumBuilder.h"

namespace mkmedium {

// A line per installed file (destination folder, name on the medium, compressed or not, installed
// size, and the installations its row is for when not all), then the totals.
std::string ListingText(const MediumSummary& summary);

// The totals: per data type, the files of the application directory, and the bytes the update needs.
std::string TotalsText(const MediumSummary& summary);

}  // namespace mkmedium
