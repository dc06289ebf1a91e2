#include "wizard/PaintedForm.h"

#include <algorithm>

#include "platform/EtchedLines.h"
#include "platform/Scoped.h"

void PaintedForm::Form_Paint(HDC dc) {
    const int dpi = Dpi();
    for (const Shape& s : shapes_) {
        if (!s.visible) continue;
        ScopedGdiObject<HPEN> pen(CreatePen(PS_INSIDEFRAME, std::max(1, s.borderPixels * dpi / 96), RGB(0, 0, 0)));
        ScopedSelect penIn(dc, pen.Get());
        ScopedSelect brushIn(dc, GetStockObject(NULL_BRUSH));
        RECT r{Px(s.twips.left), Px(s.twips.top), Px(s.twips.right), Px(s.twips.bottom)};
        if (s.rounded) {
            int corner = std::min(r.right - r.left, r.bottom - r.top) / 4;
            RoundRect(dc, r.left, r.top, r.right, r.bottom, corner, corner);
        } else {
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
        }
    }
    PaintEtchedLines(hwnd_, dc);
}

void PaintedForm::Form_Unload() { ForgetEtchedLines(hwnd_); }
