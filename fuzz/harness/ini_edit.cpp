// The builder's INI editor against the program's reader: after the editor gives a key a value in any
// file (SETUP.LST or a language file, in either encoding), the program's profile-text rules must read
// exactly that value there, and so must the editor itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FileIo.h"
#include "IniText.h"
#include "ProgramText.h"
#include "core/ProfileText.h"

namespace {

// A name or value from the next bytes of the input: `length` characters of `alphabet`.
std::string Take(const std::uint8_t*& data, std::size_t& size, std::size_t length, const char* alphabet) {
    const std::string letters(alphabet);
    std::string out;
    while (length-- && size) {
        out.push_back(letters[*data % letters.size()]);
        ++data;
        --size;
    }
    return out;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t sectionLength = 1 + data[0] % 6, keyLength = 1 + data[1] % 6, valueLength = data[2] % 12;
    data += 3;
    size -= 3;
    const char* names = "sSeEtTuUp1_";
    const std::string section = Take(data, size, sectionLength, names);
    const std::string key = Take(data, size, keyLength, names);
    // The builder is never asked to edit a key without a name or a section without one.
    if (section.size() != sectionLength || key.size() != keyLength) return 0;
    std::string value = Take(data, size, valueLength, "ab1. ");
    // Blanks around a value are never read back, by either.
    while (!value.empty() && value.back() == ' ') value.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);

    mkmedium::IniText ini(mkmedium::Bytes(data, data + size), "fuzz.ini");
    try {
        ini.Set(section, key, value);
    } catch (const mkmedium::MediumError&) {
        // Refusing an edit it cannot make so that the program reads it is the editor's right; reporting
        // a value the program will not read would be the fault.
        return 0;
    }
    const mkmedium::Bytes edited = ini.ToBytes();
    if (mkmedium::IniText(edited, "fuzz.ini").Value(section, key).value_or("<none>") != value) std::abort();
    const ProfileText profile = ProfileText::Parse(ProgramText(edited.data(), edited.size()));
    if (profile.Value(Wide(section), Wide(key)) != Wide(value)) std::abort();
    if (!profile.HasKey(Wide(section), Wide(key))) std::abort();
    return 0;
}
