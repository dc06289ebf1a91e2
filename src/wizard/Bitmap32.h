#pragma once
// The bitmaps the dialogs draw into themselves (the percentage bar, the picture of the install
// button): 32 bits a pixel, rows from the top, the pixels reachable as 0x00RRGGBB.
#include <windows.h>

// nullptr when the system has no memory for it.
HBITMAP CreateBitmap32(int width, int height, DWORD** pixels);
