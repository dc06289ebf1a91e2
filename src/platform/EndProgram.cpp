#include "platform/EndProgram.h"

#include <windows.h>

#include <vector>

namespace {
EndProgramHook g_hook = nullptr;
unsigned g_exitCode = 0;

std::vector<void (*)()>& CleanUps() {
    static std::vector<void (*)()>* cleanUps = new std::vector<void (*)()>;
    return *cleanUps;
}
}  // namespace

void AtProgramEnd(void (*cleanUp)()) { CleanUps().push_back(cleanUp); }

void SetEndProgramHook(EndProgramHook hook) { g_hook = hook; }

void SetProgramExitCode(unsigned code) { g_exitCode = code; }

void EndProgram(int reason) {
    if (g_hook) g_hook(reason);
    // The run has cleaned up; whatever modal loops or copy loops are on the stack end with the process.
    std::vector<void (*)()>& cleanUps = CleanUps();
    while (!cleanUps.empty()) {
        void (*cleanUp)() = cleanUps.back();
        cleanUps.pop_back();
        cleanUp();
    }
    ExitProcess(g_exitCode);
}
