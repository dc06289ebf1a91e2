#pragma once
// Ending the process from wherever the run is (inside a modal loop, a copy loop, an event handler).
// Unit tests replace the ending with a hook that throws ProgramEnded, so they can check what happened.

struct ProgramEnded {
    int reason;
};

using EndProgramHook = void (*)(int reason);
void SetEndProgramHook(EndProgramHook hook);  // nullptr restores the real ending
[[noreturn]] void EndProgram(int reason);
