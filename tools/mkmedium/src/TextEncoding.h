// The language and agreement files are written in UTF-8 in the source tree; the update program reads
// them through the wide profile and file calls, which understand UTF-16LE with a byte-order mark on
// every Windows and on Wine, whatever the ANSI code page of the machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mkmedium {

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF). A UTF-8 byte-order mark
// at the start is dropped. Every line end (CR LF, LF or a lone CR) becomes CR LF.
// Returns nothing when the bytes are not valid UTF-8: such a file is an old single-byte one and is
// shipped unchanged.
std::optional<std::vector<std::uint8_t>> Utf8TextToUtf16Le(const std::vector<std::uint8_t>& utf8);

// A UTF-8 name as the program holds it: UTF-16 units, one in each wchar_t whatever its width (so a
// letter outside the basic plane is two, as on Windows). Nothing for bytes that are not strict UTF-8.
std::optional<std::wstring> Utf8ToWide(const std::string& utf8);

// The other way: UTF-16 units, one in each wchar_t, as UTF-8 (a lone surrogate as its own three bytes).
std::string WideToUtf8(const std::wstring& wide);

}  // namespace mkmedium
