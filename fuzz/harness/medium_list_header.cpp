// The first line of a medium's list: any line the program reads as the header must write back as the
// same line, and the line the builder writes from it must read back as the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/MediumListHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    MediumListHeader header;
    const bool parsed = ParseMediumListHeader(line, header);
    if (parsed && !LooksLikeMediumListHeader(line)) std::abort();
    if (!parsed) return 0;
    const std::string written = FormatMediumListHeader(header);
    if (written.empty()) std::abort();
    MediumListHeader again;
    if (!ParseMediumListHeader(written, again)) std::abort();
    if (again.product != header.product || again.title != header.title || again.version != header.version ||
        again.built != header.built)
        std::abort();
    return 0;
}
