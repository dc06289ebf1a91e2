#pragma once
// Windows the run did not make itself, or makes no more use of: found by caption, brought to the
// front, focused, destroyed, and the child controls of a window walked.
#include <windows.h>

#include <functional>
#include <string>

// The top-level window with exactly this caption, else the first one whose caption begins with it
// (letter case aside); nullptr when there is none or the caption is empty.
HWND FindTopWindowByCaption(const std::wstring& caption);
void BringToForeground(HWND window);
// Each does nothing when the window is gone already (or was never there).
void FocusWindowIfAlive(HWND window);
void DestroyWindowIfAlive(HWND window);
// Calls visit with every descendant window of parent, in the platform's order.
void ForEachChildWindow(HWND parent, const std::function<void(HWND child)>& visit);
// Whether the window is a part (the edit or the list) of a combo box.
bool IsComboBoxPart(HWND window);
