#pragma once
// The etched separator lines of the dialogs: a dark line with a light line under it.
#include <windows.h>

// Coordinates in twips of the form's client area. The line is kept with the form (persistent drawing)
// and repainted on every WM_PAINT.
void DrawEtchedLine(HWND form, int x, int y, int width);
// Repaints the etched lines given to DrawEtchedLine (called from the form's WM_PAINT), and forgets
// them when the form is destroyed.
void PaintEtchedLines(HWND form, HDC dc);
void ForgetEtchedLines(HWND form);
