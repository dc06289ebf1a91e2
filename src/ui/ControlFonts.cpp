#include "ui/ControlFonts.h"

#include "platform/Fonts.h"

void SetControlFont(HWND control, const std::wstring& name, double points, bool bold, int dpi) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(CachedFont(name, points, bold, false, dpi)), TRUE);
}

void SetControlBold(HWND control, bool bold, int dpi) {
    HFONT f = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    if (!f || !GetObjectW(f, sizeof lf, &lf)) return;
    double points = -lf.lfHeight * 72.0 / dpi;
    SendMessageW(control, WM_SETFONT,
                 reinterpret_cast<WPARAM>(CachedFont(lf.lfFaceName, points, bold, lf.lfItalic, dpi)), TRUE);
}
