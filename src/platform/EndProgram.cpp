#include "platform/EndProgram.h"

#include <windows.h>

namespace {
EndProgramHook g_hook = nullptr;
}

void SetEndProgramHook(EndProgramHook hook) { g_hook = hook; }

void EndProgram(int reason) {
    if (g_hook) g_hook(reason);
    // The run has cleaned up; whatever modal loops or copy loops are on the stack end with the process.
    ExitProcess(0);
}
