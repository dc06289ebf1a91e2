// The percentage bar: the bar laid over the white box in not-XOR mode, then the centred text drawn
// twice, each time clipped to one side of the bar's edge, white on the bar and dark blue beside it, so
// every digit stays readable wherever the edge crosses it.
#include "wizard/StatusBar.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <map>

#include "wizard/Bitmap32.h"
#include "wizard/Dialogs.h"
#include "platform/Scoped.h"

namespace {

const COLORREF kForeground = RGB(0, 0, 128);
const COLORREF kBackground = RGB(255, 255, 255);

// What is drawn into one picture box, kept until the box is destroyed.
struct Surface {
    ScopedGdiObject<HBITMAP> bitmap;
    DWORD* bits = nullptr;  // 32-bit top-down rows
    int w = 0, h = 0;
    // What the bitmap shows; an unchanged picture is neither drawn again nor repainted.
    bool drawn = false;
    std::wstring text;
    int bar = -1;
    HFONT font = nullptr;
    WNDPROC original = nullptr;  // the picture box's own window procedure
};

std::map<HWND, Surface>& Surfaces() {
    static std::map<HWND, Surface> surfaces;
    return surfaces;
}

void FreeSurface(HWND picture) { Surfaces().erase(picture); }

// A window handle is reused once its window is gone, so the drawing goes with its window. The box is
// subclassed by hand: the common-controls subclassing looks its data up by name on every message,
// which made each call into the box cost more than the drawing itself.
LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto it = Surfaces().find(hwnd);
    WNDPROC original = it != Surfaces().end() && it->second.original ? it->second.original : DefWindowProcW;
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        FreeSurface(hwnd);
    }
    return CallWindowProcW(original, hwnd, msg, wp, lp);
}

Surface* SurfaceFor(HWND picture, int w, int h) {
    auto it = Surfaces().find(picture);
    if (it != Surfaces().end() && it->second.w == w && it->second.h == h) return &it->second;
    WNDPROC original = nullptr;
    if (it == Surfaces().end()) {
        original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(picture, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PictureProc)));
    } else {
        original = it->second.original;
    }
    Surface& s = Surfaces()[picture];
    s = Surface{};
    s.original = original;
    s.bitmap = ScopedGdiObject<HBITMAP>(CreateBitmap32(w, h, &s.bits));
    if (!s.bitmap.Valid()) return nullptr;  // the box keeps its procedure; drawing is retried next time
    s.w = w;
    s.h = h;
    std::fill(s.bits, s.bits + static_cast<size_t>(w) * h, 0x00FFFFFFu);
    return &s;
}

// The picture's own font without smoothing: the box shows exactly its two colours, so a digit is
// never a smear of in-between shades where the edge cuts it.
HFONT PlainFontOf(HWND picture) {
    static std::map<HFONT, HFONT> plain;  // fonts live for the whole run
    HFONT source = reinterpret_cast<HFONT>(SendMessageW(picture, WM_GETFONT, 0, 0));
    if (!source) source = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    auto it = plain.find(source);
    if (it != plain.end()) return it->second;
    LOGFONTW lf{};
    GetObjectW(source, sizeof lf, &lf);
    lf.lfQuality = NONANTIALIASED_QUALITY;
    HFONT made = CreateFontIndirectW(&lf);
    return plain[source] = made ? made : source;
}

void FillInMode(HDC dc, int mode, COLORREF colour, int left, int top, int right, int bottom) {
    SetROP2(dc, mode);
    ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
    ScopedSelect brushIn(dc, brush.Get());
    ScopedSelect noPen(dc, GetStockObject(NULL_PEN));
    // Without a pen the rectangle leaves out its right and bottom edge.
    Rectangle(dc, left, top, right + 1, bottom + 1);
}

// The text in one colour, clipped to the columns [left, right).
void TextBetween(HDC dc, const std::wstring& text, int x, int y, int left, int right, int h, COLORREF colour) {
    if (right <= left) return;
    RECT clip{left, 0, right, h};
    SetTextColor(dc, colour);
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

void DrawOn(HDC dc, Surface& s, HFONT font, const std::wstring& text, float fraction, int bar) {
    ScopedSelect bitmapIn(dc, s.bitmap.Get());
    ScopedSelect fontIn(dc, font);
    // A new background colour clears the whole picture.
    std::fill(s.bits, s.bits + static_cast<size_t>(s.w) * s.h, 0x00FFFFFFu);
    if (fraction > 0) FillInMode(dc, R2_NOTXORPEN, kForeground, 0, 0, bar, s.h);
    SetROP2(dc, R2_COPYPEN);
    // Each side's part of the text in the colour that contrasts there: no digit depends on an
    // inversion of the text coming out right.
    SetBkMode(dc, TRANSPARENT);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    int x = static_cast<int>(std::lround(s.w / 2.0 - extent.cx / 2.0));
    int y = static_cast<int>(std::lround(s.h / 2.0 - extent.cy / 2.0));
    TextBetween(dc, text, x, y, 0, bar, s.h, kBackground);
    TextBetween(dc, text, x, y, bar, s.w, s.h, kForeground);
}

void Draw(Surface& s, HFONT font, const std::wstring& text, float fraction, int bar) {
    {
        ScopedMemoryDC dc(CreateCompatibleDC(nullptr));
        DrawOn(dc.Get(), s, font, text, fraction, bar);
    }
    GdiFlush();
}

}  // namespace

std::wstring StatusBarText(float fraction, bool borderCase) {
    double percent = std::floor(static_cast<double>(fraction) * 100.0 + 0.5);
    if (!borderCase) {
        if (percent == 0) percent = 1;
        if (percent == 100) percent = 99;
    }
    if (percent == 0) percent = 0;  // never "-0"
    wchar_t text[400];
    swprintf(text, 400, L"%.0f%%", percent);
    return text;
}

int StatusBarFillWidth(int width, float fraction) {
    double w = static_cast<double>(width) * static_cast<double>(fraction);
    if (!(w > 0)) return 0;
    if (w >= width) return width;
    return static_cast<int>(std::lround(w));
}

void UpdateStatusBar(HWND picture, float fraction, bool borderCase) {
    if (!picture || !IsWindow(picture) || !std::isfinite(fraction)) return;
    RECT client{};
    GetClientRect(picture, &client);
    if (client.right <= 0 || client.bottom <= 0) return;
    Surface* s = SurfaceFor(picture, client.right, client.bottom);
    if (!s) return;
    HFONT font = PlainFontOf(picture);
    std::wstring text = StatusBarText(fraction, borderCase);
    int bar = fraction > 0 ? StatusBarFillWidth(s->w, fraction) : 0;
    if (s->drawn && s->text == text && s->bar == bar && s->font == font) return;
    Draw(*s, font, text, fraction, bar);
    s->drawn = true;
    s->text = text;
    s->bar = bar;
    s->font = font;
    InvalidateRect(picture, nullptr, FALSE);
    UpdateWindow(picture);
}

void DrawStatusBarItem(const DRAWITEMSTRUCT& item) {
    auto it = Surfaces().find(item.hwndItem);
    const RECT& r = item.rcItem;
    if (it == Surfaces().end() || !it->second.bitmap.Valid()) {
        FillRect(item.hDC, &r, ScopedGdiObject<HBRUSH>(CreateSolidBrush(kBackground)).Get());
        return;
    }
    ScopedMemoryDC memory(CreateCompatibleDC(item.hDC));
    ScopedSelect bitmapIn(memory.Get(), it->second.bitmap.Get());
    BitBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory.Get(), r.left, r.top, SRCCOPY);
}

bool ReadStatusBarPixels(HWND picture, std::vector<COLORREF>& out, int& w, int& h) {
    auto it = Surfaces().find(picture);
    if (it == Surfaces().end() || !it->second.drawn) return false;
    GdiFlush();
    const Surface& s = it->second;
    w = s.w;
    h = s.h;
    out.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < out.size(); ++i) {
        DWORD p = s.bits[i];
        out[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    return true;
}
