// Placement, twips and the etched separator lines of the dialogs.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/Messages.h"
#include "platform/Utils.h"

namespace {
struct EtchedLine {
    int x, y, width;  // twips
};
std::map<HWND, std::vector<EtchedLine>>& Lines() {
    static std::map<HWND, std::vector<EtchedLine>> lines;
    return lines;
}
}  // namespace

int WindowDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow && window) {
        UINT dpi = getDpiForWindow(window);
        if (dpi) return static_cast<int>(dpi);
    }
    HDC dc = GetDC(nullptr);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : 96;
}

int TwipsToPixels(int twips, int dpi) { return MulDiv(twips, dpi, 1440); }
int PixelsToTwips(int pixels, int dpi) { return MulDiv(pixels, 1440, dpi); }

void CenterDialog(HWND form) {
    SetMousePointer(11);
    RECT r{};
    GetWindowRect(form, &r);
    int screenW = GetSystemMetrics(SM_CXSCREEN);
    int screenH = GetSystemMetrics(SM_CYSCREEN);
    int top = static_cast<int>(std::lround(screenH * 0.85)) / 2 - (r.bottom - r.top) / 2;
    int left = screenW / 2 - (r.right - r.left) / 2;
    SetWindowPos(form, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetMousePointer(0);
}

void DrawEtchedLine(HWND form, int x, int y, int width) {
    Lines()[form].push_back({x, y, width});
    InvalidateRect(form, nullptr, TRUE);
}

void PaintEtchedLines(HWND form, HDC dc) {
    auto it = Lines().find(form);
    if (it == Lines().end()) return;
    int dpi = WindowDpi(form);
    auto px = [dpi](int tw) { return TwipsToPixels(tw, dpi); };
    // One pixel per line at any DPI is too thin above 144 dpi; keep the look of the original scale.
    int thickness = std::max(1, dpi / 96);
    for (const EtchedLine& l : it->second) {
        HPEN dark = CreatePen(PS_SOLID, thickness, GetSysColor(COLOR_BTNSHADOW));
        HPEN light = CreatePen(PS_SOLID, thickness, GetSysColor(COLOR_BTNHIGHLIGHT));
        HGDIOBJ old = SelectObject(dc, dark);
        MoveToEx(dc, px(l.x), px(l.y), nullptr);
        LineTo(dc, px(l.x + l.width), px(l.y));
        SelectObject(dc, light);
        MoveToEx(dc, px(l.x + l.width + 5), px(l.y + 20), nullptr);
        LineTo(dc, px(l.x - 5), px(l.y + 20));
        SelectObject(dc, old);
        DeleteObject(dark);
        DeleteObject(light);
    }
}

void ForgetEtchedLines(HWND form) { Lines().erase(form); }
