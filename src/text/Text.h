#pragma once
// Texts of the chosen language file, read into memory once and looked up by key from there.
#include <windows.h>
#include <string>
#include <utility>
#include <vector>

using Placeholders = std::vector<std::pair<std::wstring, std::wstring>>;

// The text of `key` in section [message] of the language file in use. When the file has that section
// but not the key, the built-in English text of the key; empty before a language is chosen, for a file
// without texts and for a key the program does not know.
std::wstring LookupText(const std::wstring& key);
// The English text the program carries for `key` (from the medium template's English file); empty for
// a key it does not know and for the font keys.
std::wstring BuiltinText(const std::wstring& key);
// LookupText with every occurrence of each placeholder replaced, pairs applied in order.
std::wstring FormatText(const std::wstring& key, const Placeholders& pairs = {});
// The pure replacement rule behind FormatText, for texts that did not come from the file.
std::wstring ReplacePlaceholders(std::wstring text, const Placeholders& pairs);

// Font of a form and its controls, as the language file names it.
struct LanguageFont {
    std::wstring formName;     // name the form gets (empty: leave the form's own name)
    std::wstring controlName;  // name the controls get
    int pointSize = 0;
    bool bold = false;
};
// Works out the font from the language file's font keys (installed fonts decide the fallbacks).
LanguageFont ResolveLanguageFont();
// Sets the font of a window and all its child controls from the language file.
void ApplyLanguageFont(HWND form);

// Checks that the chosen language file exists and holds the texts of the run, and reads it into memory;
// ends the run with the fixed message when it is missing or unusable. Returns the title of the run's
// messages, from the file.
std::wstring CheckLanguageFile();
// Reads the language file in use into memory, once; later lookups never touch the file again.
void LoadLanguageTexts();
// The keys that make a file a language file of this program: the texts of its first screens. A file
// lacking any of them is treated as missing; every other key has a built-in English text.
const std::vector<const wchar_t*>& RequiredTextKeys();
// Whether the texts read from a language file hold the [message] section with every required key.
bool AreLanguageTextsUsable();

