// The builder's UTF-8 readers on any bytes: a text it turns into UTF-16LE starts with the byte order
// mark and ends every line with CR LF, and a name it reads as UTF-8 holds no unpaired surrogate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    if (const auto wide = mkmedium::Utf8TextToUtf16Le(bytes)) {
        if (wide->size() < 2 || wide->size() % 2 || (*wide)[0] != 0xFF || (*wide)[1] != 0xFE) std::abort();
        std::u16string units;
        for (std::size_t i = 2; i < wide->size(); i += 2) units.push_back(static_cast<char16_t>((*wide)[i] | ((*wide)[i + 1] << 8)));
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (units[i] == u'\n' && (i == 0 || units[i - 1] != u'\r')) std::abort();
            if (units[i] == u'\r' && (i + 1 == units.size() || units[i + 1] != u'\n')) std::abort();
        }
    }
    if (const auto name = mkmedium::Utf8ToWide(std::string(bytes.begin(), bytes.end()))) {
        for (std::size_t i = 0; i < name->size(); ++i) {
            const unsigned c = static_cast<unsigned>((*name)[i]);
            if (c >= 0xD800 && c < 0xDC00) {
                if (i + 1 == name->size() || (*name)[i + 1] < 0xDC00 || (*name)[i + 1] >= 0xE000) std::abort();
                ++i;
            } else if (c >= 0xDC00 && c < 0xE000) {
                std::abort();
            }
        }
    }
    return 0;
}
