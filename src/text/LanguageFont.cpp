// The dialogs' font as the language file names it, with the fallbacks for a font that is missing.
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "platform/CaseRules.h"
#include "platform/Dpi.h"
#include "platform/Fonts.h"
#include "platform/WindowOps.h"
#include "text/Text.h"

namespace {

// The size key as a 16-bit whole number, rounded like the language files' authors expect ("9.5" -> 10,
// halves to even); anything else, or a number out of range, leaves the size at 0.
int ParseFontSize(const std::wstring& text) {
    size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return 0;
    const wchar_t* begin = text.c_str() + first;
    wchar_t* end = nullptr;
    double value = std::wcstod(begin, &end);
    if (end == begin) return 0;
    while (*end == L' ' || *end == L'\t') ++end;
    if (*end != L'\0' || !std::isfinite(value)) return 0;
    double rounded = std::nearbyint(value);
    if (rounded < -32768 || rounded > 32767) return 0;
    return static_cast<int>(rounded);
}

// A size of 0 points would make the text vanish; such a size keeps the window's own.
HFONT MergedFont(const FontParts& current, const std::wstring& name, int points, bool bold, int dpi) {
    return CachedFont(name.empty() ? current.name : name, points > 0 ? points : current.points, bold,
                      current.italic, dpi);
}

struct ApplyState {
    const LanguageFont* font;
    int dpi;
};

void ApplyToControl(HWND control, const ApplyState& state) {
    // A combo box sizes its own edit and list parts from the font it is given.
    if (IsComboBoxPart(control)) return;
    FontParts parts = DescribeFont(WindowFont(control), state.dpi);
    SetWindowFont(control, MergedFont(parts, state.font->controlName, state.font->pointSize, state.font->bold, state.dpi));
}

}  // namespace

LanguageFont ResolveLanguageFont() {
    LanguageFont font;
    font.pointSize = ParseFontSize(LookupText(L"resFONTSIZE"));
    font.bold = EqualsNoCase(LookupText(L"resFONTBOLD"), L"True");

    // A face that is not installed cannot be set: the backups are tried in turn, and the name of
    // the last one tried stays even when it failed too.
    std::wstring name = LookupText(L"resFONTNAME");
    bool set = IsFontInstalled(name);
    if (!set) {
        name = LookupText(L"resFONTNAMEBACKUP1");
        set = IsFontInstalled(name);
        if (!set) {
            name = LookupText(L"resFONTNAMEBACKUP2");
            set = IsFontInstalled(name);
        }
    }
    if (set) font.formName = name;
    if (name.empty()) {
        font.controlName = L"MS Sans Serif";
        font.pointSize = 8;
        font.bold = false;
    } else {
        // A name that could not be set on the form cannot be set on the controls either: they
        // keep their own face and still take the size and weight.
        font.controlName = set ? name : std::wstring();
    }
    return font;
}

void ApplyLanguageFont(HWND form) {
    if (!form) return;
    LanguageFont font = ResolveLanguageFont();
    int dpi = WindowDpi(form);

    HFONT formFont = GetFormFont(form);
    if (!formFont) formFont = WindowFont(form);
    HFONT merged = MergedFont(DescribeFont(formFont, dpi), font.formName, font.pointSize, font.bold, dpi);
    SetFormFont(form, merged);

    ApplyState state{&font, dpi};
    ForEachChildWindow(form, [&state](HWND control) { ApplyToControl(control, state); });
}
