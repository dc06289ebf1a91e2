#include "platform/Events.h"

#include <algorithm>
#include <vector>

#include "platform/Utils.h"

namespace {
std::vector<HWND>& Modeless() {
    static std::vector<HWND> windows;
    return windows;
}
}  // namespace

void RegisterModelessWindow(HWND window) { Modeless().push_back(window); }

void UnregisterModelessWindow(HWND window) {
    auto& w = Modeless();
    w.erase(std::remove(w.begin(), w.end(), window), w.end());
}

bool RouteDialogMessage(MSG& msg) {
    // The innermost window first: a modal dialog opened over a modeless one gets its keys.
    HWND active = GetActiveWindow();
    if (active && IsDialogMessageW(active, &msg)) return true;
    for (HWND w : Modeless())
        if (w != active && IsWindow(w) && IsDialogMessageW(w, &msg)) return true;
    return false;
}

void YieldToEvents() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Keep the quit request for the outermost loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (!RouteDialogMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

unsigned long TickMilliseconds() { return GetTickCount(); }
