// The builder's reading and edit of SETUP.LST on any file: the setup-list values it checks (AppVersion,
// AddSizes, the builder's own section) and the AddSizes it writes, which it must read back as written
// unless the template keeps its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FileIo.h"
#include "IniText.h"
#include "MediumRules.h"
#include "SetupList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::uintmax_t count = data[0] | (data[1] << 8) | (static_cast<std::uintmax_t>(data[2]) << 16);
    const bool kept = data[3] & 1;
    const mkmedium::Bytes file(data + 4, data + size);
    mkmedium::SetupListProblems(file, kept);
    try {
        const mkmedium::SetupListEdit edit = mkmedium::EditSetupList(file, count, "SETUP.LST");
        if (!edit.kept && mkmedium::IniText(edit.text, "SETUP.LST").Value("Setup", "AddSizes") != std::to_string(count))
            std::abort();
    } catch (const mkmedium::MediumError&) {
        // A count the program's arithmetic cannot hold, or a file the program would not read the
        // count back from, is refused by name.
    }
    return 0;
}
