#pragma once
// Twips of the form (1/1440 inch) to device pixels at the window's monitor DPI, and back.
#include <windows.h>

int WindowDpi(HWND window);
int TwipsToPixels(int twips, int dpi);
int PixelsToTwips(int pixels, int dpi);
