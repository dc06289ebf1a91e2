#pragma once
// The percentage bar of the copy dialog (UpdateStatusBar itself is declared in Dialogs.h). The drawing
// is kept in a bitmap with the picture box, so it survives repainting; the owning form blits it.
#include <windows.h>

#include <string>
#include <vector>

// Text the bar shows for a fraction: half rounds up, and without borderCase 0% and 100% are never
// shown (1% and 99% instead), so they only appear when the caller asks for them.
std::wstring StatusBarText(float fraction, bool borderCase);
// Pixel width of the bar in a box `width` pixels wide: proportional, clipped to the box.
int StatusBarFillWidth(int width, float fraction);

// For the form's WM_DRAWITEM of an owner-drawn picture box. White until something is drawn.
void DrawStatusBarItem(const DRAWITEMSTRUCT& item);
// The kept drawing, rows from the top; false when nothing was drawn into this box yet.
bool ReadStatusBarPixels(HWND picture, std::vector<COLORREF>& out, int& w, int& h);
