#include "IniText.h"

#include "FileIo.h"
#include "TextEncoding.h"

namespace mkmedium {
namespace {

// The blanks the program's profile-text rules trim (core/ProfileText.cpp): the ASCII white space and
// the end-of-file character of old editors, so that the editor finds the key the program reads.
bool IsProfileSpace(char32_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1a;
}

std::u32string Trimmed(const std::u32string& text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && IsProfileSpace(text[b])) ++b;
    while (e > b && IsProfileSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

char32_t Folded(char32_t c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

bool SameNoCase(const std::u32string& a, const std::u32string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

// The section a line opens ("setup" for "[ setup ]"), or nothing: by the program's rule, up to the
// line's last "]"; a line without one is no section header but a key nobody asks for.
bool SectionName(const std::u32string& body, std::u32string& name)
{
    const std::u32string t = Trimmed(body);
    if (t.empty() || t[0] != '[') return false;
    const std::size_t close = t.rfind(U']');
    if (close == std::u32string::npos || close == 0) return false;
    name = Trimmed(t.substr(1, close - 1));
    return true;
}

}  // namespace

IniText::IniText(const Bytes& bytes)
{
    Units units;
    std::size_t start = 0;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        utf16_ = true;
        bom_.assign(bytes.begin(), bytes.begin() + 2);
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) units.push_back(bytes[i] | (bytes[i + 1] << 8));
    } else {
        if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            bom_.assign(bytes.begin(), bytes.begin() + 3);
            start = 3;
        }
        units.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    }
    std::size_t from = 0;
    while (from < units.size()) {
        const std::size_t nl = units.find(U'\n', from);
        if (nl == Units::npos) {
            lines_.push_back({units.substr(from), {}});
            break;
        }
        const std::size_t bodyEnd = nl > from && units[nl - 1] == '\r' ? nl - 1 : nl;
        lines_.push_back({units.substr(from, bodyEnd - from), units.substr(bodyEnd, nl + 1 - bodyEnd)});
        from = nl + 1;
    }
}

IniText::Units IniText::Encode(const std::string& utf8) const
{
    if (utf8.find_first_of("\r\n") != std::string::npos)
        throw MediumError("a line end cannot be part of a section name, key or value");
    if (!utf16_) {
        Units units;
        for (char c : utf8) units.push_back(static_cast<unsigned char>(c));
        return units;
    }
    const auto wide = Utf8TextToUtf16Le(Bytes(utf8.begin(), utf8.end()));
    if (!wide) throw MediumError("not UTF-8: " + utf8);
    Units units;
    for (std::size_t i = 2; i + 1 < wide->size(); i += 2) units.push_back((*wide)[i] | ((*wide)[i + 1] << 8));
    return units;
}

std::string IniText::Decode(const Units& units) const
{
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (!utf16_) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | c >> 12));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | c >> 18));
            out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool IniText::OpensSection(const Line& line, const Units& section) const
{
    Units name;
    return SectionName(line.body, name) && SameNoCase(name, section);
}

bool IniText::HoldsKey(const Line& line, const Units& key, Units* value) const
{
    const std::size_t eq = line.body.find(U'=');
    if (eq == Units::npos || !SameNoCase(Trimmed(line.body.substr(0, eq)), key)) return false;
    if (value) *value = Trimmed(line.body.substr(eq + 1));
    return true;
}

// The file's own line end, CR LF for a file that has none yet.
IniText::Units IniText::LineEnd() const
{
    for (const Line& l : lines_)
        if (!l.end.empty()) return l.end;
    return U"\r\n";
}

std::optional<std::string> IniText::Value(const std::string& section, const std::string& key) const
{
    const Units s = Trimmed(Encode(section)), k = Trimmed(Encode(key));
    bool in = false;
    Units name, value;
    for (const Line& l : lines_) {
        if (SectionName(l.body, name)) {
            in = SameNoCase(name, s);
            continue;
        }
        if (in && HoldsKey(l, k, &value)) return Decode(value);
    }
    return std::nullopt;
}

void IniText::Set(const std::string& section, const std::string& key, const std::string& value)
{
    const Units s = Trimmed(Encode(section)), k = Trimmed(Encode(key));
    const Units newBody = k + U"=" + Encode(value);
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t insertAt = kNone;  // after the last line of the first [SECTION] that is not blank
    bool in = false, first = false;
    Units name;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& l = lines_[i];
        if (SectionName(l.body, name)) {
            in = SameNoCase(name, s);
            first = in && insertAt == kNone;
            if (first) insertAt = i + 1;
            continue;
        }
        if (!in) continue;
        if (HoldsKey(l, k)) {
            l.body = newBody;
            return;
        }
        if (first && !Trimmed(l.body).empty()) insertAt = i + 1;
    }
    const Units end = LineEnd();
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = end;
    if (insertAt == kNone) {
        lines_.push_back({U"[" + s + U"]", end});
        lines_.push_back({newBody, end});
    } else {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), Line{newBody, end});
    }
}

std::size_t IniText::Remove(const std::string& section, const std::string& key)
{
    const Units s = Trimmed(Encode(section)), k = Trimmed(Encode(key));
    bool in = false;
    std::size_t removed = 0;
    std::vector<Line> kept;
    Units name;
    for (Line& l : lines_) {
        if (SectionName(l.body, name)) in = SameNoCase(name, s);
        else if (in && HoldsKey(l, k)) {
            ++removed;
            continue;
        }
        kept.push_back(std::move(l));
    }
    lines_ = std::move(kept);
    return removed;
}

void IniText::RemoveSection(const std::string& section)
{
    const Units s = Trimmed(Encode(section));
    bool in = false;
    std::vector<Line> kept;
    Units name;
    for (Line& l : lines_) {
        if (SectionName(l.body, name)) in = SameNoCase(name, s);
        if (!in) kept.push_back(std::move(l));
    }
    lines_ = std::move(kept);
}

Bytes IniText::ToBytes() const
{
    Bytes bytes = bom_;
    for (const Line& l : lines_)
        for (const Units* part : {&l.body, &l.end})
            for (char32_t u : *part) {
                bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
                if (utf16_) bytes.push_back(static_cast<std::uint8_t>(u >> 8));
            }
    return bytes;
}

}  // namespace mkmedium
