#include "platform/Fonts.h"

#include <cmath>
#include <map>
#include <tuple>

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
