#include "dialogs/Shapes.h"

#include <algorithm>

#include "platform/Dpi.h"

void PaintShapes(HDC dc, const std::vector<Shape>& shapes, int dpi) {
    auto px = [dpi](LONG twips) { return TwipsToPixels(twips, dpi); };
    for (const Shape& s : shapes) {
        if (!s.visible) continue;
        HPEN pen = CreatePen(PS_INSIDEFRAME, std::max(1, s.borderPixels * dpi / 96), RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        RECT r{px(s.twips.left), px(s.twips.top), px(s.twips.right), px(s.twips.bottom)};
        if (s.rounded) {
            int corner = std::min(r.right - r.left, r.bottom - r.top) / 4;
            RoundRect(dc, r.left, r.top, r.right, r.bottom, corner, corner);
        } else {
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
        }
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
}
