#include "TextEncoding.h"

namespace mkmedium {
namespace {

// Decodes one code point starting at `pos`; false on any malformed sequence.
bool DecodeUtf8(const std::vector<std::uint8_t>& in, std::size_t& pos, char32_t& codePoint)
{
    const std::uint8_t lead = in[pos];
    std::size_t extra;
    char32_t minimum;
    if (lead < 0x80) {
        codePoint = lead;
        ++pos;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return false;
    }
    if (in.size() - pos <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
        const std::uint8_t next = in[pos + k];
        if ((next & 0xC0) != 0x80) return false;
        codePoint = codePoint << 6 | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
    pos += extra + 1;
    return true;
}

void PutUnit(std::vector<std::uint8_t>& out, char16_t unit)
{
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Utf8TextToUtf16Le(const std::vector<std::uint8_t>& utf8)
{
    std::vector<std::uint8_t> out;
    out.reserve(2 + utf8.size() * 2 + utf8.size() / 16);
    PutUnit(out, 0xFEFF);

    std::size_t pos = 0;
    if (utf8.size() >= 3 && utf8[0] == 0xEF && utf8[1] == 0xBB && utf8[2] == 0xBF) pos = 3;
    while (pos < utf8.size()) {
        char32_t c;
        if (!DecodeUtf8(utf8, pos, c)) return std::nullopt;
        if (c == U'\r' || c == U'\n') {
            if (c == U'\r' && pos < utf8.size() && utf8[pos] == '\n') ++pos;
            PutUnit(out, u'\r');
            PutUnit(out, u'\n');
        } else if (c >= 0x10000) {
            c -= 0x10000;
            PutUnit(out, static_cast<char16_t>(0xD800 + (c >> 10)));
            PutUnit(out, static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            PutUnit(out, static_cast<char16_t>(c));
        }
    }
    return out;
}

std::optional<std::wstring> Utf8ToWide(const std::string& utf8)
{
    const std::vector<std::uint8_t> bytes(utf8.begin(), utf8.end());
    std::wstring out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t c;
        if (!DecodeUtf8(bytes, pos, c)) return std::nullopt;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

std::string WideToUtf8(const std::wstring& wide)
{
    std::string out;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        std::uint32_t c = static_cast<std::uint32_t>(wide[i]);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) {
            const std::uint32_t low = static_cast<std::uint32_t>(wide[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace mkmedium
