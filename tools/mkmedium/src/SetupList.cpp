#include "SetupList.h"

#include <string>
#include <vector>

#include "FileIo.h"

namespace mkmedium {
namespace {

// The file as code units (bytes, or UTF-16 units), so that one editor serves both encodings; keys,
// section names and digits are ASCII in either.
using Units = std::u32string;

struct Decoded {
    Units units;
    bool utf16 = false;
};

Decoded Decode(const Bytes& bytes)
{
    Decoded d;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        d.utf16 = true;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) d.units.push_back(bytes[i] | (bytes[i + 1] << 8));
    } else {
        for (std::uint8_t b : bytes) d.units.push_back(b);
    }
    return d;
}

Bytes Encode(const Units& units, bool utf16)
{
    Bytes bytes;
    if (utf16) bytes = {0xFF, 0xFE};
    for (char32_t u : units) {
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        if (utf16) bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return bytes;
}

Units Ascii(const std::string& text)
{
    return Units(text.begin(), text.end());
}

Units Trimmed(const Units& text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == 0xFEFF)) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    return text.substr(b, e - b);
}

bool SameNoCase(const Units& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char32_t x = a[i];
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        char y = b[i];
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 'a' - 'A');
        if (x != static_cast<unsigned char>(y)) return false;
    }
    return true;
}

struct Line {
    Units body;
    Units end;  // "\r\n", "\n" or nothing (the last line)
};

std::vector<Line> SplitLines(const Units& text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find(U'\n', start);
        if (nl == Units::npos) {
            lines.push_back({text.substr(start), {}});
            break;
        }
        std::size_t bodyEnd = nl > start && text[nl - 1] == '\r' ? nl - 1 : nl;
        lines.push_back({text.substr(start, bodyEnd - start), text.substr(bodyEnd, nl + 1 - bodyEnd)});
        start = nl + 1;
    }
    return lines;
}

// The section a line opens ("setup" for "[Setup]"), or nothing.
bool SectionOf(const Units& body, Units& name)
{
    const Units t = Trimmed(body);
    if (t.empty() || t[0] != '[') return false;
    const std::size_t close = t.find(U']');
    name = Trimmed(t.substr(1, close == Units::npos ? Units::npos : close - 1));
    return true;
}

bool KeyOf(const Units& body, Units& key, Units& value)
{
    const std::size_t eq = body.find(U'=');
    if (eq == Units::npos) return false;
    key = Trimmed(body.substr(0, eq));
    value = Trimmed(body.substr(eq + 1));
    return true;
}

bool IsYes(const Units& value)
{
    return SameNoCase(value, "1") || SameNoCase(value, "yes") || SameNoCase(value, "true");
}

std::uintmax_t NumberOr0(const Units& value)
{
    std::uintmax_t n = 0;
    for (char32_t c : value) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

SetupListEdit EditSetupList(const Bytes& original, std::uintmax_t dataBytes)
{
    // The driver adds up to 50,000,000 for the backup to AddSizes, all in signed 32 bits.
    constexpr std::uintmax_t kLargest = 2147483647u - 50000000u;
    const Decoded decoded = Decode(original);
    std::vector<Line> lines = SplitLines(decoded.units);
    Units lineEnd = Ascii("\r\n");
    for (const Line& l : lines)
        if (!l.end.empty()) {
            lineEnd = l.end;
            break;
        }

    bool keep = false;
    std::uintmax_t ownValue = 0;
    {
        Units section, name, key, value;
        for (const Line& l : lines) {
            if (SectionOf(l.body, name)) {
                section = name;
                continue;
            }
            if (!KeyOf(l.body, key, value)) continue;
            if (SameNoCase(section, "mkmedium") && SameNoCase(key, "KeepAddSizes")) keep = IsYes(value);
            if (SameNoCase(section, "setup") && SameNoCase(key, "AddSizes") && ownValue == 0) ownValue = NumberOr0(value);
        }
    }
    if (!keep && dataBytes > kLargest)
        throw MediumError("the data of the medium expand to " + std::to_string(dataBytes) +
                          " bytes, more than the update program can count (AddSizes at most " +
                          std::to_string(kLargest) + ")");

    const Units newLine = Ascii("AddSizes=" + std::to_string(dataBytes));
    std::vector<Line> out;
    Units section, name, key, value;
    bool inSetup = false, done = keep, sawSetup = false;
    std::size_t lastSetupLine = 0;  // where a missing AddSizes goes: after the last key of [Setup]
    for (const Line& l : lines) {
        if (SectionOf(l.body, name)) {
            section = name;
            inSetup = SameNoCase(section, "setup");
            sawSetup = sawSetup || inSetup;
            if (SameNoCase(section, "mkmedium")) continue;
            out.push_back(l);
            if (inSetup) lastSetupLine = out.size();
            continue;
        }
        if (SameNoCase(section, "mkmedium")) continue;
        if (inSetup && KeyOf(l.body, key, value) && SameNoCase(key, "AddSizes") && !done) {
            out.push_back({newLine, l.end.empty() ? Units() : l.end});
            done = true;
            lastSetupLine = out.size();
            continue;
        }
        out.push_back(l);
        if (inSetup && !Trimmed(l.body).empty()) lastSetupLine = out.size();
    }
    if (!done) {
        if (!out.empty() && out.back().end.empty()) out.back().end = lineEnd;
        if (sawSetup) {
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(lastSetupLine), Line{newLine, lineEnd});
        } else {
            out.push_back({Ascii("[Setup]"), lineEnd});
            out.push_back({newLine, lineEnd});
        }
    }
    Units text;
    for (const Line& l : out) text += l.body + l.end;
    SetupListEdit result;
    result.text = Encode(text, decoded.utf16);
    if (keep) result.kept = ownValue;
    return result;
}

}  // namespace mkmedium
