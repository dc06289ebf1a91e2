// The mouse pointer of the run: the nested hourglass of long operations.
#include "platform/MousePointer.h"

#include <algorithm>

namespace {

int g_hourglassDepth = 0;
HCURSOR g_currentCursor = nullptr;

}  // namespace

HCURSOR CurrentPointer() { return g_currentCursor; }

void ApplyPointer(HCURSOR cursor) {
    g_currentCursor = cursor;
    SetCursor(cursor);
}

void SetMousePointer(int code) {
    if (code == kPointerHourglass) {
        ++g_hourglassDepth;
    } else if (code == kPointerDefault) {
        g_hourglassDepth = std::max(0, g_hourglassDepth - 1);
    } else {
        ApplyPointer(LoadCursorW(nullptr, MAKEINTRESOURCEW(code)));
        return;
    }
    ApplyPointer(LoadCursorW(nullptr, g_hourglassDepth > 0 ? IDC_WAIT : IDC_ARROW));
}

int MousePointerDepth() { return g_hourglassDepth; }
