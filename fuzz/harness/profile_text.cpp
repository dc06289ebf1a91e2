// The program's profile-text rules on any text, in both encodings of a language file: every name the
// file holds is looked up, and an answer is never longer than the service gives, never ends in a
// blank, and is there only for a key given with an equals sign.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProgramText.h"
#include "core/ProfileText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring text = ProgramText(data, size);
    const ProfileText profile = ProfileText::Parse(text);
    // The names to ask for: every line's text before an equals sign and inside brackets.
    std::vector<std::wstring> names{L"", L"message", L"Setup"};
    for (std::size_t pos = 0; pos < text.size() && names.size() < 64;) {
        std::size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(pos, end - pos);
        names.push_back(line.substr(0, line.find(L'=')));
        if (!line.empty() && line[0] == L'[') names.push_back(line.substr(1, line.find(L']') - 1));
        pos = end + 1;
    }
    for (const std::wstring& section : names) {
        profile.HasSection(section);
        for (const std::wstring& key : names) {
            const std::wstring value = profile.Value(section, key);
            if (value.size() > 254) std::abort();
            if (!value.empty() && value.back() == L' ') std::abort();
            if (!value.empty() && !profile.HasKey(section, key)) std::abort();
        }
    }
    return 0;
}
