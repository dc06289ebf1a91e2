#pragma once
// The windows of the run that wait while a modal form is up, and the window and control that get the
// keyboard back when it is done.
#include <windows.h>

#include <vector>

class ModalOwners {
public:
    // Taken before the form exists, since placing it may already activate it: the window the user was
    // working in and its focused control (disabling a window takes the focus from it, and a dialog
    // re-activated without a saved focus leaves the keyboard nowhere).
    void RememberActive();
    // Disables every other visible, enabled window of the thread.
    void DisableAllBut(HWND form);
    // Enables them again and, while `closing` is the active window, activates the window that was
    // active before it (else `owner`) with the focus where it was.
    void Release(HWND closing, HWND owner);

private:
    std::vector<HWND> disabled_;
    HWND returnTo_ = nullptr;
    HWND returnFocus_ = nullptr;
};
