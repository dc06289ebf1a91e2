#pragma once
// Keyboard and mouse input through the system's input queue (SendInput), as a user's keyboard delivers
// it: it reaches whatever window is active and has the focus, so a dialog that is not active does not
// get it. Nothing is posted to a chosen control.
#include <windows.h>

#include <initializer_list>
#include <vector>

namespace realkeys {

inline INPUT KeyInput(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    switch (vk) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT:
    case VK_DOWN: case VK_INSERT: case VK_DELETE:
        in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
        break;
    }
    return in;
}

// Presses the keys in order and releases them in reverse: {VK_CONTROL, VK_END} is Ctrl+End.
inline bool Chord(std::initializer_list<WORD> keys) {
    std::vector<INPUT> in;
    for (WORD vk : keys) in.push_back(KeyInput(vk, false));
    for (auto it = keys.end(); it != keys.begin();) in.push_back(KeyInput(*--it, true));
    return SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)) == in.size();
}

// Letters go in as the keys of the display's keyboard ('A' is the A key). A character sent on its own
// (KEYEVENTF_UNICODE) while Alt is down reaches the program as a different character under Wine, so
// letters of other scripts are tested end to end with a keyboard of that language (xdotool).

// Wheel notches over a window (negative: towards the end).
inline bool Wheel(HWND over, int notches) {
    RECT r{};
    GetWindowRect(over, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    in.mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
    return SendInput(1, &in, sizeof(INPUT)) == 1;
}

}  // namespace realkeys
