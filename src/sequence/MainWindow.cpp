#include "sequence/MainWindow.h"

#include <cmath>

#include "../../res/resource.h"
#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "platform/Dpi.h"
#include "platform/Fonts.h"
#include "platform/Scoped.h"
#include "text/Text.h"

namespace {

const wchar_t kMainClass[] = L"KUpdateMain";
constexpr int kPic1Id = 1001;
constexpr int kPic1WidthTwips = 9504, kPic1HeightTwips = 1860;

// What PaintMainWindow drew, kept as its recipe: the window draws it again whenever it is uncovered,
// so the drawing stays without a bitmap of the window's size (several megabytes, and tens of them on
// a high-resolution screen).
struct Backdrop {
    bool drawn = false;
    int width = 0, height = 0;
    std::wstring caption;
};
Backdrop g_backdrop;

HFONT TitleFont(HWND w) {
    HFONT f = GetFormFont(w);
    return f ? f : CachedFont(L"Times New Roman", 24, true, true, WindowDpi(w));
}

// The product picture: a target with a trajectory arc and the product name, drawn with GDI so it is
// crisp at any DPI.
void DrawProductPicture(HDC dc, RECT r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    ScopedGdiObject<HBRUSH> back(CreateSolidBrush(RGB(16, 24, 48)));
    FillRect(dc, &r, back.Get());
    int cy = r.top + h / 2, cx = r.left + h / 2 + h / 8;
    COLORREF rings[] = {RGB(240, 240, 240), RGB(30, 30, 30), RGB(240, 240, 240), RGB(200, 30, 30)};
    for (int i = 0; i < 4; ++i) {
        int rad = (h * 2 / 5) * (4 - i) / 4;
        ScopedGdiObject<HBRUSH> b(CreateSolidBrush(rings[i]));
        ScopedSelect brush(dc, b.Get());
        ScopedSelect pen(dc, GetStockObject(NULL_PEN));
        Ellipse(dc, cx - rad, cy - rad, cx + rad, cy + rad);
    }
    // The flight of a bullet from the muzzle into the target.
    {
        ScopedGdiObject<HPEN> arc(CreatePen(PS_DOT, 1, RGB(255, 200, 40)));
        ScopedSelect pen(dc, arc.Get());
        int x0 = r.right - h / 3;
        MoveToEx(dc, x0, cy + h / 4, nullptr);
        POINT curve[3] = {{x0 - w / 4, cy - h / 2}, {cx + w / 6, cy - h / 3}, {cx, cy}};
        PolyBezierTo(dc, curve, 3);
    }

    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ScopedSelect font(dc, CachedFont(L"Arial", h * 72.0 / dpi * 0.42, true, false, dpi));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(230, 236, 255));
    RECT tr{cx + h / 2, r.top, r.right - h / 2, r.bottom};
    DrawTextW(dc, L"KESTROVAL", -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
}

// The backdrop as PaintMainWindow laid it out: grey, bands from full blue at the top falling to black,
// and the caption with a shadow.
void DrawBackdrop(HWND w, HDC dc) {
    const Backdrop& b = g_backdrop;
    RECT area{0, 0, b.width, b.height};
    ScopedGdiObject<HBRUSH> grey(CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0)));
    FillRect(dc, &area, grey.Get());

    // Bands two pixels apart, three high, so they overlap.
    float blue = 255.0f;
    const float step = -510.0f / static_cast<float>(b.height);
    for (int y = 0; y <= b.height; y += 2) {
        if (blue <= 0) break;
        ScopedGdiObject<HBRUSH> band(CreateSolidBrush(RGB(0, 0, static_cast<int>(std::lround(blue)))));
        RECT r{-1, y - 1, b.width, y + 2};
        FillRect(dc, &r, band.Get());
        blue += step;
    }

    ScopedSelect font(dc, TitleFont(w));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutW(dc, 8, 8, b.caption.c_str(), static_cast<int>(b.caption.size()));
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutW(dc, 4, 4, b.caption.c_str(), static_cast<int>(b.caption.size()));
}

LRESULT CALLBACK MainProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        ScopedPaint paint(w);
        if (g_backdrop.drawn) DrawBackdrop(w, paint.Get());
        return 0;
    }
    case WM_ERASEBKGND:
        // Outside the backdrop the class brush erases; under it the paint covers every pixel.
        if (g_backdrop.drawn) {
            RECT client{};
            GetClientRect(w, &client);
            ScopedGdiObject<HRGN> rest(CreateRectRgnIndirect(&client));
            ScopedGdiObject<HRGN> under(CreateRectRgn(0, 0, g_backdrop.width, g_backdrop.height));
            CombineRgn(rest.Get(), rest.Get(), under.Get(), RGN_DIFF);
            FillRgn(reinterpret_cast<HDC>(wp), rest.Get(),
                    reinterpret_cast<HBRUSH>(GetClassLongPtrW(w, GCLP_HBRBACKGROUND)));
            return 1;
        }
        break;
    case WM_DRAWITEM: {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        if (di->CtlID == kPic1Id) {
            DrawProductPicture(di->hDC, di->rcItem);
            return TRUE;
        }
        break;
    }
    case WM_CLOSE:
        // A close request from the user is an exit request like the dialogs' Exit buttons.
        ExitUpdate(w, ExitReason::AskToQuit);
        return 0;
    case WM_DPICHANGED: {
        auto* r = reinterpret_cast<RECT*>(lp);
        SetWindowPos(w, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top, SWP_NOZORDER);
        return 0;
    }
    }
    return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

HWND CreateMainWindow(HINSTANCE instance) {
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_KUPDATE));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
    wc.lpszClassName = kMainClass;
    RegisterClassExW(&wc);
    // Fixed single border; no minimise or maximise box.
    HWND w = CreateWindowExW(0, kMainClass, L"Kestroval Update V3", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0,
                             640, 480, nullptr, nullptr, instance, nullptr);
    int dpi = WindowDpi(w);
    CreateWindowExW(0, L"STATIC", L"Kestroval", WS_CHILD | SS_OWNERDRAW, 0, 0, TwipsToPixels(kPic1WidthTwips, dpi),
                    TwipsToPixels(kPic1HeightTwips, dpi), w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPic1Id)),
                    instance, nullptr);
    WindowsToWrite().MainWindow = w;
    return w;
}

void ShowMainWindow() {
    HWND w = Run().windows.MainWindow;
    SetWindowTextW(w, Run().settings.SetupTitle.c_str());
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(w, nullptr, 0, 0, sw, static_cast<int>(std::lround(sh * 0.75)), SWP_NOZORDER);
    ShowWindow(w, SW_SHOWNORMAL);
    PaintMainWindow();
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void PaintMainWindow() {
    HWND w = Run().windows.MainWindow;
    RECT client{};
    GetClientRect(w, &client);
    int h = static_cast<int16_t>(client.bottom), wd = static_cast<int16_t>(client.right);
    if (h <= 0 || wd <= 0) return;
    g_backdrop = Backdrop{true, wd, h, MainWindowCaption()};

    SIZE text{};
    {
        ScopedGetDC dc(w);
        ScopedSelect font(dc.Get(), TitleFont(w));
        GetTextExtentPoint32W(dc.Get(), g_backdrop.caption.c_str(), static_cast<int>(g_backdrop.caption.size()),
                              &text);
    }
    InvalidateRect(w, nullptr, TRUE);

    // The picture sits below the title, one title line further down, centred. On a screen narrower
    // than the picture at this DPI (800x600 at 144 DPI) it is made smaller, keeping its proportions,
    // instead of being cut off at both sides.
    HWND pic = GetDlgItem(w, kPic1Id);
    const int dpi = WindowDpi(w);
    int picW = TwipsToPixels(kPic1WidthTwips, dpi), picH = TwipsToPixels(kPic1HeightTwips, dpi);
    if (picW > wd) {
        picH = MulDiv(picH, wd, picW);
        picW = wd;
    }
    int top = (4 + text.cy) * 2;
    SetWindowPos(pic, nullptr, wd / 2 - picW / 2, top, picW, picH, SWP_NOZORDER | SWP_SHOWWINDOW);
}

void SetMainWindowCaption(const std::wstring& caption) { SetWindowTextW(Run().windows.MainWindow, caption.c_str()); }

std::wstring MainWindowCaption() {
    HWND w = Run().windows.MainWindow;
    int n = GetWindowTextLengthW(w);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(w, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}
