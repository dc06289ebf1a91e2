#pragma once
// How a run ends, named once for every layer. The exit itself (exit/Exit: confirm, clean up, say how
// it ended) stands above the language check and the install actions, which must be able to end the run
// too; everyone reaches it through ExitUpdate here, and the exit fills the seam at the start of the run.
#include <windows.h>

enum class ExitReason : int {
    UserChoseToQuit = 2,  // the user has just chosen to quit in answer to a question: message I, no second question
    AskToQuit = 3,        // the user asked to quit: confirm first
    FailedAskToQuit = 4,  // something failed and quitting is offered: confirm with the incomplete-update question
    Failed = 5,           // message E
    Succeeded = 6,        // message S
    Silent = 1111,        // no message: there is no language file to word one
};

// The one way a run ends. AskToQuit and FailedAskToQuit ask first and return when the user declines;
// every other reason ends the program inside the call.
void ExitUpdate(HWND form, ExitReason reason);

// The window an exit from the middle of the run closes: the copy dialog once it is up, before it the
// main window.
HWND ExitWindow();

using ExitPath = void (*)(HWND form, ExitReason reason);
// Installs the exit that ExitUpdate runs. Before one is installed, ExitUpdate ends the program at once.
void SetExitPath(ExitPath path);
