// Edits of INI-form files (SETUP.LST, the language files) that leave everything else as it was: the
// encoding (ANSI, UTF-8 with a byte order mark, UTF-16 in either byte order with one), the line ends,
// every byte outside the edited lines (an odd last byte of a UTF-16 file too). The file is read as the
// platform's profile service reads it, by the program's own reader (src/core/ProfileText.*): the
// decoding of the service, lines ended by CR or LF, a header only where the service sees one, names
// up to a NUL. After every edit the file is read again by those rules, and an edit whose value would
// not come back as written is refused, naming the file and the key.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "SzddCodec.h"

class ProfileText;

namespace mkmedium {

class IniText {
public:
    // `shownName` names the file in the messages of a refused edit.
    IniText(const Bytes& bytes, std::string shownName);

    // The value of KEY in [SECTION] as the program reads it (the first section of the name, its first
    // key of the name, blanks and matching quotes dropped, at most 254 characters), in UTF-8; nothing
    // when the program finds no such key with an equals sign.
    std::optional<std::string> Value(const std::string& section, const std::string& key) const;
    // True when the program finds a section of that name.
    bool HasSection(const std::string& section) const;
    // Gives KEY of [SECTION] the VALUE on the line the program reads it from; a missing key goes after
    // the last line of the first [SECTION] that is not blank, a missing section at the end. Names and
    // value are UTF-8. Throws MediumError, leaving the text as it was, for a line end in any of them,
    // for text the file's encoding cannot hold, and when the file read again would not give VALUE.
    void Set(const std::string& section, const std::string& key, const std::string& value);
    // Removes every KEY line of every [SECTION]; returns how many there were.
    std::size_t Remove(const std::string& section, const std::string& key);
    // Removes every [SECTION] with all its lines.
    void RemoveSection(const std::string& section);

    const Bytes& ToBytes() const { return bytes_; }
    // The file as the platform's service decodes it, a UTF-16 unit in each wchar_t.
    const std::wstring& Text() const { return text_; }

private:
    ProfileText Parsed() const;
    std::wstring Wide(const std::string& utf8, const char* what) const;
    // The bytes of a text inserted into the file, in its encoding.
    Bytes Encoded(const std::wstring& units, const std::string& shown) const;
    // Replaces the units [begin, end) of the decoded text.
    void Splice(std::size_t begin, std::size_t end, const Bytes& with);
    void Decode();

    enum class Form { Ansi, Utf8, Utf16Le, Utf16Be };
    std::string name_;
    Bytes bytes_;
    Form form_ = Form::Ansi;
    std::wstring text_;                // the file as the service decodes it, a UTF-16 unit in each wchar_t
    std::vector<std::size_t> offset_;  // where each unit of text_ starts in bytes_, and where the last ends
};

}  // namespace mkmedium
