// Text lookup in the chosen language file and the placeholder rule every message is built with.
#include "text/Text.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "runstate/RunContext.h"
#include "platform/CaseRules.h"
#include "platform/ProfileFile.h"
#include "core/ProfileText.h"

// The English texts of the medium template's language file, written into the program by the build.
extern const size_t kBuiltinTextCount;
extern const wchar_t* const kBuiltinTextKeys[];
extern const wchar_t* const kBuiltinTextValues[];

void LoadLanguageTexts() {
    RunContext& c = Ctx();
    // Read once: a medium taken out later (or a file changed on it) must not take the texts with it,
    // least of all those of the questions the user then needs most.
    std::wstring text;
    if (!ReadProfileFileText(c.LanguageFilePath, text)) text.clear();
    c.LanguageTexts = std::make_shared<const ProfileText>(ProfileText::Parse(text));
    c.LanguageTextsPath = c.LanguageFilePath;
}

std::wstring BuiltinText(const std::wstring& key) {
    for (size_t i = 0; i < kBuiltinTextCount; ++i)
        if (EqualsNoCase(key, kBuiltinTextKeys[i])) return kBuiltinTextValues[i];
    return std::wstring();
}

std::wstring LookupText(const std::wstring& key) {
    // Before a language is chosen there is no file to read, and the lookup must not touch the disk.
    RunContext& c = Ctx();
    if (c.LanguageFilePath.empty()) return std::wstring();
    if (!c.LanguageTexts || c.LanguageTextsPath != c.LanguageFilePath) LoadLanguageTexts();
    // A language file made before a text existed lacks its key: the English text is better than a
    // blank box, above all in a question whose default button then acts unread. A key that is there
    // keeps its value, empty or not; a file with no texts at all gets nothing (the check ends the run).
    if (c.LanguageTexts->HasSection(L"message") && !c.LanguageTexts->HasKey(L"message", key)) return BuiltinText(key);
    return c.LanguageTexts->Value(L"message", key);
}
namespace {

bool MatchesAtNoCase(const std::wstring& text, size_t pos, const std::wstring& placeholder) {
    if (pos + placeholder.size() > text.size()) return false;
    return EqualsNoCase(text.substr(pos, placeholder.size()), placeholder);
}

// One pair: the search always starts again at the first character, so a placeholder that forms
// across the edge of a replacement is replaced too. An occurrence made only of characters this pair
// inserted is passed over; otherwise a value holding its own placeholder would be replaced forever.
// Every accepted replacement consumes at least one character that was not inserted, so it ends.
void ReplaceAll(std::wstring& text, const std::wstring& placeholder, const std::wstring& value) {
    if (placeholder.empty()) return;
    std::vector<bool> inserted(text.size(), false);
    size_t pos = 0;
    while (pos + placeholder.size() <= text.size()) {
        if (!MatchesAtNoCase(text, pos, placeholder)) {
            ++pos;
            continue;
        }
        bool onlyInserted = true;
        for (size_t i = pos; i < pos + placeholder.size() && onlyInserted; ++i) onlyInserted = inserted[i];
        if (onlyInserted) {
            ++pos;
            continue;
        }
        text.replace(pos, placeholder.size(), value);
        inserted.erase(inserted.begin() + static_cast<std::ptrdiff_t>(pos),
                       inserted.begin() + static_cast<std::ptrdiff_t>(pos + placeholder.size()));
        inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(pos), value.size(), true);
        pos = 0;
    }
}

}  // namespace

std::wstring ReplacePlaceholders(std::wstring text, const Placeholders& pairs) {
    for (const auto& pair : pairs) ReplaceAll(text, pair.first, pair.second);
    return text;
}

std::wstring FormatText(const std::wstring& key, const Placeholders& pairs) {
    return ReplacePlaceholders(LookupText(key), pairs);
}
