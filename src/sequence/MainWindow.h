#pragma once
#include <windows.h>
#include <string>

// frmSetup1: the gradient backdrop of the whole run.
HWND CreateMainWindow(HINSTANCE instance);  // hidden, caption "Kestroval Update V3"
void ShowMainWindow();
void PaintMainWindow();
// Appends to the caption in the title bar (the painted title stays as it was drawn).
void SetMainWindowCaption(const std::wstring& caption);
std::wstring MainWindowCaption();
