#include "platform/Fonts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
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

namespace {

// Dark pixels of a sample text drawn black on white in the font.
size_t InkOf(HFONT font) {
    const wchar_t kSample[] = L"Hamburgefonstiv 0123";
    const int length = static_cast<int>(std::size(kSample) - 1);
    ScopedMemoryDC dc(CreateCompatibleDC(nullptr));
    ScopedSelect fontIn(dc.Get(), font);
    SIZE extent{};
    if (!GetTextExtentPoint32W(dc.Get(), kSample, length, &extent) || extent.cx <= 0 || extent.cy <= 0) return 0;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = extent.cx + 4;
    bi.bmiHeader.biHeight = -(extent.cy + 4);
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ScopedGdiObject<HBITMAP> bitmap(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap.Valid() || !bits) return 0;
    const size_t count = static_cast<size_t>(extent.cx + 4) * (extent.cy + 4);
    auto* pixels = static_cast<DWORD*>(bits);
    std::fill(pixels, pixels + count, 0x00FFFFFFu);
    ScopedSelect bitmapIn(dc.Get(), bitmap.Get());
    SetBkMode(dc.Get(), TRANSPARENT);
    SetTextColor(dc.Get(), RGB(0, 0, 0));
    TextOutW(dc.Get(), 2, 2, kSample, length);
    GdiFlush();
    return static_cast<size_t>(std::count_if(pixels, pixels + count, [](DWORD p) { return ((p >> 8) & 0xFF) < 128; }));
}

}  // namespace

bool BoldDrawsAsRegular(HFONT font) {
    static std::map<HFONT, bool> verdicts;  // fonts live for the whole run
    auto it = verdicts.find(font);
    if (it != verdicts.end()) return it->second;
    LOGFONTW lf{};
    bool regular = false;
    if (font && GetObjectW(font, sizeof lf, &lf) && lf.lfWeight >= FW_BOLD) {
        LOGFONTW plain = lf;
        plain.lfWeight = FW_NORMAL;
        ScopedGdiObject<HFONT> light(CreateFontIndirectW(&plain));
        // A real bold carries a third more ink and upwards; the same outlines give the same count.
        regular = light.Valid() && InkOf(font) * 10 <= InkOf(light.Get()) * 11;
    }
    return verdicts[font] = regular;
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
