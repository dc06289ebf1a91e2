#include "core/ProfileText.h"

#include "core/NameFold.h"


namespace {

// The longest value a caller ever gets, and the buffer the service fills (254 characters, one slot
// more that keeps a quoted value of exactly 254 whole, and the NUL), as ReadSetupValue uses it.
constexpr size_t kMaxValueLength = 254;
constexpr size_t kServiceBuffer = kMaxValueLength + 2;

// The blanks the service trims: the ASCII white space and the end-of-file character of old editors;
// not the no-break space or the other blanks of Unicode.
bool IsProfileSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r') || c == 0x1a; }

std::wstring UpToNul(const std::wstring& text) { return text.substr(0, text.find(L'\0')); }

std::wstring Trimmed(const std::wstring& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsProfileSpace(text[begin])) ++begin;
    while (end > begin && IsProfileSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Names are compared as the service compares them: up to their first NUL, letter case ignored by the
// platform's rule (held against it on every character).
bool SameName(const std::wstring& stored, const std::wstring& asked) {
    return FoldedName(UpToNul(stored)) == FoldedName(UpToNul(asked));
}

// The line without the blanks the service trims, as positions in the text.
ProfileText::Span TrimmedSpan(const std::wstring& text, size_t begin, size_t end) {
    while (begin < end && IsProfileSpace(text[begin])) ++begin;
    while (end > begin && IsProfileSpace(text[end - 1])) --end;
    return {begin, end};
}

// The service's copy into a buffer of `size` characters: a value in matching quotes loses the
// opening one, and the closing one only when the rest fits the buffer.
std::wstring CopyAsService(const std::wstring& stored, size_t size) {
    std::wstring value = UpToNul(stored);
    bool quoted = false;
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front()) {
        quoted = true;
        value.erase(0, 1);
    }
    const size_t restLength = value.size();
    if (value.size() > size - 1) value.resize(size - 1);
    if (quoted && size >= restLength && !value.empty()) value.pop_back();
    return value;
}

}  // namespace

ProfileText ProfileText::Parse(const std::wstring& text) {
    ProfileText profile;
    // Keys before the first section header belong to a section without a name.
    profile.sections_.push_back(Section{});
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos) end = text.size();
        const Span span = TrimmedSpan(text, pos, end);
        const std::wstring line = text.substr(span.begin, span.end - span.begin);
        const Span whole{pos, end};
        pos = text.find_first_not_of(L"\r\n", end);
        if (pos == std::wstring::npos) pos = text.size();
        if (line.empty()) continue;

        if (line.front() == L'[') {
            size_t close = line.rfind(L']');
            if (close != std::wstring::npos && close > 0) {
                profile.sections_.push_back(Section{Trimmed(line.substr(1, close - 1)), {}, whole, {}});
                continue;
            }
        }
        // Comments get no special treatment: a line starting with a semicolon is a key nobody asks for.
        Key key;
        key.line = whole;
        size_t eq = line.find(L'=');
        if (eq == std::wstring::npos) {
            key.name = line;
        } else {
            key.name = Trimmed(line.substr(0, eq));
            key.value = Trimmed(line.substr(eq + 1));
            key.hasValue = true;
        }
        profile.sections_.back().keys.push_back(std::move(key));
    }
    // The first of a name is the one the service reads; later ones never enter the index.
    for (size_t s = 0; s < profile.sections_.size(); ++s) {
        Section& section = profile.sections_[s];
        profile.firstSection_.emplace(FoldedName(UpToNul(section.name)), s);
        for (size_t k = 0; k < section.keys.size(); ++k) section.firstKey.emplace(FoldedName(UpToNul(section.keys[k].name)), k);
    }
    return profile;
}

const ProfileText::Section* ProfileText::FindSection(const std::wstring& name) const {
    // Only the first section of a name is ever looked in, as by the service.
    const auto found = firstSection_.find(FoldedName(UpToNul(Trimmed(name))));
    return found == firstSection_.end() ? nullptr : &sections_[found->second];
}

const ProfileText::Key* ProfileText::FindKey(const std::wstring& section, const std::wstring& key) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    // The first one wins, with or without a value.
    const auto found = s->firstKey.find(FoldedName(UpToNul(Trimmed(key))));
    return found == s->firstKey.end() ? nullptr : &s->keys[found->second];
}

bool ProfileText::HasSection(const std::wstring& section) const { return FindSection(section) != nullptr; }

bool ProfileText::HasKey(const std::wstring& section, const std::wstring& key) const {
    const Key* k = FindKey(section, key);
    return k && k->hasValue;
}

std::wstring ProfileText::Value(const std::wstring& section, const std::wstring& key) const {
    const Key* k = FindKey(section, key);
    if (!k || !k->hasValue) return std::wstring();
    std::wstring value = CopyAsService(k->value, kServiceBuffer);
    if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
    size_t last = value.find_last_not_of(L' ');
    value.resize(last == std::wstring::npos ? 0 : last + 1);
    return value;
}

std::optional<ProfileText::Span> ProfileText::KeyLine(const std::wstring& section, const std::wstring& key) const {
    const Key* k = FindKey(section, key);
    if (!k) return std::nullopt;
    return k->line;
}

std::optional<ProfileText::Span> ProfileText::SectionLines(const std::wstring& section) const {
    const Section* s = FindSection(section);
    if (!s || !s->header) return std::nullopt;
    return Span{s->header->begin, s->keys.empty() ? s->header->end : s->keys.back().line.end};
}

std::vector<ProfileText::Span> ProfileText::AllSectionLines(const std::wstring& section) const {
    const std::wstring asked = Trimmed(section);
    std::vector<Span> spans;
    for (const Section& s : sections_)
        if (s.header && SameName(s.name, asked))
            spans.push_back({s.header->begin, s.keys.empty() ? s.header->end : s.keys.back().line.end});
    return spans;
}

std::vector<ProfileText::Span> ProfileText::AllKeyLines(const std::wstring& section, const std::wstring& key) const {
    const std::wstring askedSection = Trimmed(section), askedKey = Trimmed(key);
    std::vector<Span> spans;
    for (const Section& s : sections_)
        if (SameName(s.name, askedSection))
            for (const Key& k : s.keys)
                if (SameName(k.name, askedKey)) spans.push_back(k.line);
    return spans;
}

std::vector<std::wstring> ProfileText::KeyNames(const std::wstring& section) const {
    std::vector<std::wstring> names;
    const Section* s = FindSection(section);
    if (!s) return names;
    for (const Key& k : s->keys) {
        bool seen = false;
        for (const std::wstring& name : names) seen = seen || SameName(name, k.name);
        if (k.hasValue && !seen && FindKey(section, k.name) == &k) names.push_back(k.name);
    }
    return names;
}
