#include "IniText.h"

#include "FileIo.h"
#include "TextEncoding.h"
#include "core/ProfileText.h"

namespace mkmedium {
namespace {

// Windows-1252 from 0x80 to 0x9F, the ANSI code page the service reads a file without a mark in on
// the machines the program is tested on; the other bytes are their own code point.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The length of the valid UTF-8 sequence at `pos`, 0 when there is none (the service reads U+FFFD).
std::size_t Utf8Sequence(const Bytes& b, std::size_t pos, char32_t& c)
{
    const std::uint8_t lead = b[pos];
    std::size_t n = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                  : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (n == 0 || pos + n > b.size()) return 0;
    c = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((b[pos + i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b[pos + i] & 0x3F);
    }
    constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
    return n;
}

bool IsLineEnd(wchar_t c) { return c == L'\r' || c == L'\n'; }
bool IsProfileSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r') || c == 0x1a; }

}  // namespace

IniText::IniText(const Bytes& bytes, std::string shownName) : name_(std::move(shownName)), bytes_(bytes)
{
    Decode();
}

// The decoding of the platform's service (src/platform/ProfileFile.cpp), with the place of each unit.
void IniText::Decode()
{
    const Bytes& b = bytes_;
    text_.clear();
    offset_.clear();
    if (b.size() >= 2 && (b[0] == 0xFF || b[0] == 0xFE) && b[1] == (b[0] ^ 0x01)) {
        form_ = b[0] == 0xFF ? Form::Utf16Le : Form::Utf16Be;
        const std::size_t low = form_ == Form::Utf16Le ? 0 : 1;
        // An odd last byte is no unit: the service reads nothing of it, and it stays where it is.
        for (std::size_t i = 2; i + 1 < b.size(); i += 2) {
            offset_.push_back(i);
            text_.push_back(static_cast<wchar_t>(b[i + low] | (b[i + 1 - low] << 8)));
        }
        offset_.push_back(b.size() - (b.size() % 2));
        return;
    }
    if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        form_ = Form::Utf8;
        std::size_t pos = 3;
        while (pos < b.size()) {
            char32_t c = 0;
            const std::size_t n = Utf8Sequence(b, pos, c);
            offset_.push_back(pos);
            if (n == 0) {
                text_.push_back(static_cast<wchar_t>(0xFFFD));
                ++pos;
                continue;
            }
            if (c >= 0x10000) {
                // Both halves of the pair stand for the whole sequence.
                text_.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
                offset_.push_back(pos);
                text_.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                text_.push_back(static_cast<wchar_t>(c));
            }
            pos += n;
        }
        offset_.push_back(b.size());
        return;
    }
    form_ = Form::Ansi;
    for (std::size_t i = 0; i < b.size(); ++i) {
        offset_.push_back(i);
        text_.push_back(static_cast<wchar_t>(b[i] >= 0x80 && b[i] < 0xA0 ? kWindows1252[b[i] - 0x80] : b[i]));
    }
    offset_.push_back(b.size());
}

ProfileText IniText::Parsed() const { return ProfileText::Parse(text_); }

std::wstring IniText::Wide(const std::string& utf8, const char* what) const
{
    if (utf8.find_first_of("\r\n") != std::string::npos)
        throw MediumError(name_ + ": a line end cannot be part of a " + what);
    const std::optional<std::wstring> wide = Utf8ToWide(utf8);
    if (!wide) throw MediumError(name_ + ": the " + what + " is not UTF-8: " + utf8);
    return *wide;
}

Bytes IniText::Encoded(const std::wstring& units, const std::string& shown) const
{
    Bytes out;
    switch (form_) {
    case Form::Utf16Le:
    case Form::Utf16Be:
        for (wchar_t u : units) {
            const std::uint8_t lo = static_cast<std::uint8_t>(u & 0xFF), hi = static_cast<std::uint8_t>((u >> 8) & 0xFF);
            out.push_back(form_ == Form::Utf16Le ? lo : hi);
            out.push_back(form_ == Form::Utf16Le ? hi : lo);
        }
        break;
    case Form::Utf8: {
        const std::string utf8 = WideToUtf8(units);
        out.assign(utf8.begin(), utf8.end());
        break;
    }
    case Form::Ansi:
        for (wchar_t u : units) {
            if (u >= 0x80)
                throw MediumError(name_ + ": " + shown +
                                  " holds letters beyond ASCII, and the program reads this file in the ANSI code page of "
                                  "each machine; write the file as UTF-16LE with a byte order mark first (mkmedium text "
                                  "does so for a UTF-8 file)");
            out.push_back(static_cast<std::uint8_t>(u));
        }
        break;
    }
    return out;
}

void IniText::Splice(std::size_t begin, std::size_t end, const Bytes& with)
{
    const auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(offset_[begin]);
    const auto to = bytes_.begin() + static_cast<std::ptrdiff_t>(offset_[end]);
    bytes_.insert(bytes_.erase(from, to), with.begin(), with.end());
    Decode();
}

std::optional<std::string> IniText::Value(const std::string& section, const std::string& key) const
{
    const std::wstring s = Wide(section, "section name"), k = Wide(key, "key");
    const ProfileText profile = Parsed();
    if (!profile.HasKey(s, k)) return std::nullopt;
    return WideToUtf8(profile.Value(s, k));
}

bool IniText::HasSection(const std::string& section) const
{
    return Parsed().HasSection(Wide(section, "section name"));
}

void IniText::Set(const std::string& section, const std::string& key, const std::string& value)
{
    const std::wstring s = Wide(section, "section name"), k = Wide(key, "key"), v = Wide(value, "value");
    const std::string shown = "[" + section + "] " + key + "=" + value;
    // The file's own line end, CR LF for a file that has none yet.
    std::wstring lineEnd = L"\r\n";
    const std::size_t firstEnd = text_.find_first_of(L"\r\n");
    if (firstEnd != std::wstring::npos)
        lineEnd = text_.compare(firstEnd, 2, L"\r\n") == 0 ? L"\r\n" : text_.substr(firstEnd, 1);

    const Bytes before = bytes_;
    const ProfileText profile = Parsed();
    if (const auto line = profile.KeyLine(s, k)) {
        Splice(line->begin, line->end, Encoded(k + L"=" + v, shown));
    } else if (const auto lines = profile.SectionLines(s)) {
        std::size_t at = lines->end;
        if (at < text_.size() && text_[at] == L'\r') ++at;
        if (at < text_.size() && text_[at] == L'\n' && (at == lines->end || text_[at - 1] == L'\r')) ++at;
        Splice(at, at, Encoded((at == lines->end ? lineEnd : L"") + k + L"=" + v + lineEnd, shown));
    } else {
        const bool open = !text_.empty() && !IsLineEnd(text_.back());
        const std::size_t end = text_.size();
        Splice(end, end, Encoded((open ? lineEnd : L"") + L"[" + s + L"]" + lineEnd + k + L"=" + v + lineEnd, shown));
    }

    // Read again as the program reads it: what it would report must be what was asked for.
    const ProfileText again = Parsed();
    if (!again.HasKey(s, k) || again.Value(s, k) != v) {
        const std::string read = again.HasKey(s, k) ? "\"" + WideToUtf8(again.Value(s, k)) + "\"" : "nothing";
        bytes_ = before;
        Decode();
        throw MediumError(name_ + ": after setting " + shown + " the program would read " + read +
                          " there; it drops blanks and matching quotes around a value and reads at most 254 characters");
    }
}

std::size_t IniText::Remove(const std::string& section, const std::string& key)
{
    const std::wstring s = Wide(section, "section name"), k = Wide(key, "key");
    const std::vector<ProfileText::Span> lines = Parsed().AllKeyLines(s, k);
    // From the last, so that the places of the others stay; each line with its own line end.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        std::size_t end = it->end;
        if (end < text_.size() && text_[end] == L'\r') ++end;
        if (end < text_.size() && text_[end] == L'\n' && (end == it->end || text_[end - 1] == L'\r')) ++end;
        Splice(it->begin, end, {});
    }
    if (Parsed().KeyLine(s, k))
        throw MediumError(name_ + ": [" + section + "] " + key + " would still be read after its lines were removed");
    return lines.size();
}

void IniText::RemoveSection(const std::string& section)
{
    const std::wstring s = Wide(section, "section name");
    const std::vector<ProfileText::Span> sections = Parsed().AllSectionLines(s);
    for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
        // The section's lines and the blank lines after it, up to the next line that says something.
        std::size_t end = it->end;
        for (;;) {
            while (end < text_.size() && IsLineEnd(text_[end])) ++end;
            std::size_t next = end;
            while (next < text_.size() && !IsLineEnd(text_[next]) && IsProfileSpace(text_[next])) ++next;
            if (next == end || (next < text_.size() && !IsLineEnd(text_[next]))) break;
            end = next;
        }
        Splice(it->begin, end, {});
    }
    if (Parsed().SectionLines(s))
        throw MediumError(name_ + ": [" + section + "] would still be read after its lines were removed");
}

}  // namespace mkmedium
