// Where a dialog first appears on the screen.
#include "platform/DialogPlacement.h"

#include <cmath>

#include "platform/Scoped.h"

void CenterDialog(HWND form) {
    ScopedHourglass busy;
    RECT r{};
    GetWindowRect(form, &r);
    int screenW = GetSystemMetrics(SM_CXSCREEN);
    int screenH = GetSystemMetrics(SM_CYSCREEN);
    int top = static_cast<int>(std::lround(screenH * 0.85)) / 2 - (r.bottom - r.top) / 2;
    int left = screenW / 2 - (r.right - r.left) / 2;
    SetWindowPos(form, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
