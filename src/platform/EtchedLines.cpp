// The etched separator lines of the dialogs, kept with their form and repainted from memory.
#include "platform/EtchedLines.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/Dpi.h"
#include "platform/Scoped.h"

namespace {
struct EtchedLine {
    int x, y, width;  // twips
};
std::map<HWND, std::vector<EtchedLine>>& Lines() {
    static std::map<HWND, std::vector<EtchedLine>> lines;
    return lines;
}
}  // namespace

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
        ScopedGdiObject<HPEN> dark(CreatePen(PS_SOLID, thickness, GetSysColor(COLOR_BTNSHADOW)));
        ScopedGdiObject<HPEN> light(CreatePen(PS_SOLID, thickness, GetSysColor(COLOR_BTNHIGHLIGHT)));
        ScopedSelect selected(dc, dark.Get());
        MoveToEx(dc, px(l.x), px(l.y), nullptr);
        LineTo(dc, px(l.x + l.width), px(l.y));
        SelectObject(dc, light.Get());  // the guard still puts back the pen that was there before
        MoveToEx(dc, px(l.x + l.width + 5), px(l.y + 20), nullptr);
        LineTo(dc, px(l.x - 5), px(l.y + 20));
    }
}

void ForgetEtchedLines(HWND form) { Lines().erase(form); }
