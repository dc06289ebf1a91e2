#include "platform/Fonts.h"

#include <cmath>
#include <map>
#include <tuple>

#include "platform/Scoped.h"

namespace {
using FontKey = std::tuple<std::wstring, int, bool, bool, int>;
std::map<FontKey, HFONT>& Cache() {
    static std::map<FontKey, HFONT> cache;
    return cache;
}
const wchar_t kFormFontProp[] = L"KUpdate.FormFont";
}  // namespace

HFONT CachedFont(const std::wstring& name, double points, bool bold, bool italic, int dpi) {
    int tenths = static_cast<int>(std::lround(points * 10));
    FontKey key{name, tenths, bold, italic, dpi};
    auto it = Cache().find(key);
    if (it != Cache().end()) return it->second;
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(std::lround(points * dpi / 72.0));
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = italic ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lstrcpynW(lf.lfFaceName, name.c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    Cache()[key] = font;
    return font;
}

void SetFormFont(HWND form, HFONT font) { SetPropW(form, kFormFontProp, font); }

HFONT GetFormFont(HWND form) { return static_cast<HFONT>(GetPropW(form, kFormFontProp)); }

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

FontParts DescribeFont(HFONT font, int dpi) {
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW lf{};
    if (!GetObjectW(font, sizeof lf, &lf)) return {L"MS Sans Serif", 8, false, false};
    double points = lf.lfHeight == 0 ? 8 : std::fabs(static_cast<double>(lf.lfHeight)) * 72.0 / dpi;
    return {lf.lfFaceName, points, lf.lfWeight >= FW_BOLD, lf.lfItalic != 0};
}

HFONT WindowFont(HWND window) { return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)); }

void SetWindowFont(HWND window, HFONT font) {
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}
