#pragma once
// Texts of the chosen language file, looked up by key every time they are needed.
#include <windows.h>
#include <string>
#include <utility>
#include <vector>

using Placeholders = std::vector<std::pair<std::wstring, std::wstring>>;

// The text of `key` in section [message] of the language file in use; empty when anything is missing.
std::wstring LookupText(const std::wstring& key);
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

// Checks that the chosen language file exists; ends the run with the fixed message when it does not.
void CheckLanguageFile();

// Reports whether a font family of that name is installed (used for the fallback decision).
bool IsFontInstalled(const std::wstring& name);
