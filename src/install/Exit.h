#pragma once
// The exit behind ExitUpdate: confirm where the user asked to quit, clean up, say how the run ended, end.
#include "driver/RunExit.h"

// Makes ExitUpdate run this exit, and the message seam show its results in the result window. The
// driver does so before anything else; the unit tests once per program.
void InstallExitPath();
