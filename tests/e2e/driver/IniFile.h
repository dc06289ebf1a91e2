#pragma once
// A reader for the INI-form files of the update medium (language files, SETUP.LST), written apart from
// the platform's profile-string service so that the expected texts do not come from the same code path
// as the texts the program shows. It follows the service's rules: UTF-16LE with BOM, UTF-8 with BOM, else
// the ANSI code page; section and key names match without regard to case; only the first section of a
// name counts and the first matching key in it wins; keys and values are trimmed of blanks and tabs;
// matching quotes around a value are removed; a value is cut to 254 characters.
#include <string>
#include <vector>

namespace kud {

enum class IniEncoding { Missing, Utf16Le, Utf8Bom, Ansi };

class IniFile {
public:
    bool Load(const std::wstring& path);
    bool Loaded() const { return encoding_ != IniEncoding::Missing; }
    IniEncoding Encoding() const { return encoding_; }
    // The value, or the empty text when the section or key is missing; *found tells the two apart.
    std::wstring Get(const std::wstring& section, const std::wstring& key, bool* found = nullptr) const;

    static const size_t kMaxValueLength = 254;

private:
    struct Entry {
        std::wstring section;  // lower case
        std::wstring key;      // lower case
        std::wstring value;
    };
    std::vector<Entry> entries_;
    IniEncoding encoding_ = IniEncoding::Missing;
};

const wchar_t* EncodingName(IniEncoding e);
bool ReadFileBytes(const std::wstring& path, std::string& bytes);
// Decodes by BOM as the profile-string service does; ANSI without one.
std::wstring DecodeText(const std::string& bytes, IniEncoding* encoding = nullptr);

}  // namespace kud
