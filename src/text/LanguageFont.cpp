// The dialogs' font as the language file names it, with the fallbacks for a font that is missing.
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "platform/Dpi.h"
#include "platform/Fonts.h"
#include "platform/Scoped.h"
#include "text/Text.h"

namespace {

struct FontQuery {
    const wchar_t* name;
    bool found;
};

// The platform already filters by the name; the check here keeps a family that merely stands in
// for the name from counting as that font.
int CALLBACK OnFontFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
    auto* query = reinterpret_cast<FontQuery*>(param);
    const auto* full = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
    if (lstrcmpiW(font->lfFaceName, query->name) == 0 || lstrcmpiW(full->elfFullName, query->name) == 0) {
        query->found = true;
        return 0;  // one face of the family is enough
    }
    return 1;
}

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

struct FontParts {
    std::wstring name;
    double points;
    bool bold;
    bool italic;
};

// What a window draws with now; a control that was never given a font uses the system's GUI font.
FontParts CurrentFontOf(HFONT font, int dpi) {
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW lf{};
    if (!GetObjectW(font, sizeof lf, &lf)) return {L"MS Sans Serif", 8, false, false};
    double points = lf.lfHeight == 0 ? 8 : std::fabs(static_cast<double>(lf.lfHeight)) * 72.0 / dpi;
    return {lf.lfFaceName, points, lf.lfWeight >= FW_BOLD, lf.lfItalic != 0};
}

// A size of 0 points would make the text vanish; such a size keeps the window's own.
HFONT MergedFont(const FontParts& current, const std::wstring& name, int points, bool bold, int dpi) {
    return CachedFont(name.empty() ? current.name : name, points > 0 ? points : current.points, bold,
                      current.italic, dpi);
}

bool IsInsideComboBox(HWND window) {
    wchar_t cls[32] = {};
    GetClassNameW(GetParent(window), cls, 32);
    return lstrcmpiW(cls, L"ComboBox") == 0 || lstrcmpiW(cls, L"ComboBoxEx32") == 0;
}

struct ApplyState {
    const LanguageFont* font;
    int dpi;
};

BOOL CALLBACK ApplyToControl(HWND control, LPARAM param) {
    // A combo box sizes its own edit and list parts from the font it is given.
    if (IsInsideComboBox(control)) return TRUE;
    const auto* state = reinterpret_cast<const ApplyState*>(param);
    HFONT current = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    FontParts parts = CurrentFontOf(current, state->dpi);
    HFONT font = MergedFont(parts, state->font->controlName, state->font->pointSize, state->font->bold, state->dpi);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return TRUE;
}

}  // namespace

bool IsFontInstalled(const std::wstring& name) {
    if (name.empty() || name.size() >= LF_FACESIZE) return false;
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(query.lfFaceName, name.c_str(), LF_FACESIZE);
    FontQuery state{name.c_str(), false};
    ScopedGetDC screen(nullptr);
    EnumFontFamiliesExW(screen.Get(), &query, OnFontFamily, reinterpret_cast<LPARAM>(&state), 0);
    return state.found;
}

LanguageFont ResolveLanguageFont() {
    LanguageFont font;
    font.pointSize = ParseFontSize(LookupText(L"resFONTSIZE"));
    font.bold = lstrcmpiW(LookupText(L"resFONTBOLD").c_str(), L"True") == 0;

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
    if (!formFont) formFont = reinterpret_cast<HFONT>(SendMessageW(form, WM_GETFONT, 0, 0));
    HFONT merged = MergedFont(CurrentFontOf(formFont, dpi), font.formName, font.pointSize, font.bold, dpi);
    SetFormFont(form, merged);

    ApplyState state{&font, dpi};
    EnumChildWindows(form, ApplyToControl, reinterpret_cast<LPARAM>(&state));
}
