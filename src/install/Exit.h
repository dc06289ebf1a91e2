#pragma once
#include <windows.h>

// The one way a run ends. Reasons 3 and 4 ask first and return when the user declines.
// Every other reason ends the program inside the call.
void ExitUpdate(HWND form, int reason);

// A quit the user has just chosen in answer to a question of the run (declining the agreement, not
// updating a folder without the program): message I, without asking a second time.
constexpr int kExitUserChoseToQuit = 2;
