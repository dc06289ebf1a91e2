// The builder's edit of the template's SETUP.LST: AddSizes, the byte count the update program's
// progress bar and disk-space check are computed from, is set to what the medium really brings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "SzddCodec.h"

namespace mkmedium {

struct SetupListEdit {
    Bytes text;                          // the medium's SETUP.LST
    std::optional<std::uintmax_t> kept;  // set when the template kept its own AddSizes (its value, 0 if none)
};

// Sets AddSizes in [Setup] to dataBytes, unless the template asks to keep its own value with
//   [mkmedium]
//   KeepAddSizes=1
// That section is the builder's alone and is left off the medium. The file keeps its encoding
// (ANSI/UTF-8, or UTF-16LE with a byte order mark) and its line ends; a [Setup] without AddSizes gets
// one. Throws MediumError, naming the file as `shownName`, when the count does not fit the program's
// signed 32-bit arithmetic or the program would not read the value written.
SetupListEdit EditSetupList(const Bytes& original, std::uintmax_t dataBytes, const std::string& shownName);

}  // namespace mkmedium
