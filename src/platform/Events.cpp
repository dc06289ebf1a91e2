#include "platform/Events.h"

#include <algorithm>
#include <string>
#include <vector>


namespace {
std::vector<HWND>& Modeless() {
    static std::vector<HWND> windows;
    return windows;
}
// The access letter of a caption: the character after the first single "&" ("&&" shows one "&").
wchar_t AccessLetter(const std::wstring& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] != L'&') return caption[i + 1];
        ++i;
    }
    return 0;
}

wchar_t Upper(wchar_t c) {
    wchar_t buf[2] = {c, 0};
    CharUpperBuffW(buf, 1);
    return buf[0];
}

// Wine's dialog manager compares an access key with the typed character folding only the letters
// a-z: Alt+с does not find "&Сохранить", Alt+é not "&Érase". The typed character is given the case
// of the caption it belongs to (compared with the system's own case mapping) before the dialog
// manager looks for it; on Windows, which folds every letter, this changes nothing.
void MatchAccessKeyCase(MSG& msg) {
    if (msg.message != WM_SYSCHAR && msg.message != WM_CHAR) return;
    if (!msg.hwnd) return;
    if (msg.message == WM_CHAR) {
        // Typing into a text box stays as typed.
        LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
        if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) return;
    }
    const wchar_t typed = static_cast<wchar_t>(msg.wParam);
    if (typed < 0x80) return;  // the dialog manager folds these itself
    HWND dialog = GetAncestor(msg.hwnd, GA_ROOT);
    if (!dialog) return;
    struct Search {
        wchar_t typed;
        wchar_t found;
    } search{typed, 0};
    EnumChildWindows(
        dialog,
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if ((GetWindowLongW(w, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE) return TRUE;
            if (!(SendMessageW(w, WM_GETDLGCODE, 0, 0) & (DLGC_BUTTON | DLGC_STATIC))) return TRUE;
            wchar_t text[256] = {};
            GetWindowTextW(w, text, 256);
            wchar_t letter = AccessLetter(text);
            if (letter && letter != s->typed && Upper(letter) == Upper(s->typed)) {
                s->found = letter;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) msg.wParam = search.found;
}

}  // namespace

void RegisterModelessWindow(HWND window) { Modeless().push_back(window); }

void UnregisterModelessWindow(HWND window) {
    auto& w = Modeless();
    w.erase(std::remove(w.begin(), w.end(), window), w.end());
}

bool RouteDialogMessage(MSG& msg) {
    MatchAccessKeyCase(msg);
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

bool YieldToWaitingEvents() {
    // The kinds by name: QS_INPUT of today's headers adds kinds that older systems refuse, and a refused
    // question answers nothing, which would stop every yield.
    constexpr UINT kNoticed = QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_HOTKEY;
    if (HIWORD(GetQueueStatus(kNoticed)) == 0) return false;
    YieldToEvents();
    return true;
}

unsigned long TickMilliseconds() { return GetTickCount(); }
