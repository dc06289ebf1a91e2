#include "ui/ModalOwners.h"

void ModalOwners::RememberActive() {
    returnTo_ = GetActiveWindow();
    returnFocus_ = GetFocus();
}

void ModalOwners::DisableAllBut(HWND form) {
    disabled_.clear();
    std::pair<HWND, std::vector<HWND>*> state(form, &disabled_);
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(p);
            if (w != s->first && IsWindowVisible(w) && IsWindowEnabled(w)) {
                EnableWindow(w, FALSE);
                s->second->push_back(w);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&state));
}

void ModalOwners::Release(HWND closing, HWND owner) {
    std::vector<HWND> disabled;
    disabled.swap(disabled_);
    for (HWND w : disabled)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    HWND back = returnTo_, focus = returnFocus_;
    returnTo_ = returnFocus_ = nullptr;
    // Only a window that is still active hands the activation on; the system would otherwise look for
    // an enabled window after the destruction and, with the owners still disabled, find none.
    if (!closing || GetActiveWindow() != closing) return;
    auto usable = [](HWND w) { return w && IsWindow(w) && IsWindowVisible(w) && IsWindowEnabled(w); };
    if (!usable(back)) back = owner;
    if (!usable(back)) return;
    SetActiveWindow(back);
    if (usable(focus) && (focus == back || IsChild(back, focus)))
        SetFocus(focus);
    else if (GetFocus() != back && !IsChild(back, GetFocus()))
        SetFocus(back);  // a dialog passes it on to its first control
}
