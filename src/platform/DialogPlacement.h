#pragma once
// Where a dialog first appears: centred across, a little above the middle of the screen.
#include <windows.h>

void CenterDialog(HWND form);
