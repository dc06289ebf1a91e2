// Edits of INI-form files (SETUP.LST, the language files) that leave everything else as it was: the
// encoding (ANSI or UTF-8 with or without a byte order mark, UTF-16LE with one), the line ends, the
// letter case and blanks of the lines not edited. Section and key names match as the platform's
// profile calls match them: ASCII letters in any case, blanks around the name ignored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "SzddCodec.h"

namespace mkmedium {

class IniText {
public:
    explicit IniText(const Bytes& bytes);

    // The first value of KEY in the first [SECTION] that has one, as the platform reads it (blanks
    // around it dropped), in UTF-8; nothing when there is none.
    std::optional<std::string> Value(const std::string& section, const std::string& key) const;
    // Gives the first KEY of [SECTION] the VALUE (the platform reads the first); a missing key goes
    // after the last line of the first [SECTION] that is not blank, a missing section at the end.
    // Names and value are UTF-8; a line end in any of them is an error (MediumError).
    void Set(const std::string& section, const std::string& key, const std::string& value);
    // Removes every KEY line of every [SECTION]; returns how many there were.
    std::size_t Remove(const std::string& section, const std::string& key);
    // Removes every [SECTION] with all its lines.
    void RemoveSection(const std::string& section);

    Bytes ToBytes() const;

private:
    // Code units (bytes, or UTF-16 units): keys, section names and the blanks are ASCII in either.
    using Units = std::u32string;
    struct Line {
        Units body;
        Units end;  // "\r\n", "\n" or nothing (the last line)
    };

    Units Encode(const std::string& utf8) const;
    std::string Decode(const Units& units) const;
    bool OpensSection(const Line& line, const Units& section) const;
    bool HoldsKey(const Line& line, const Units& key, Units* value = nullptr) const;
    Units LineEnd() const;

    Bytes bom_;
    bool utf16_ = false;
    std::vector<Line> lines_;
};

}  // namespace mkmedium
