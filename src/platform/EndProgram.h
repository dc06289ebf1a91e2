#pragma once
// Ending the process from wherever the run is (inside a modal loop, a copy loop, an event handler).
// Unit tests replace the ending with a hook that throws ProgramEnded, so they can check what happened.

struct ProgramEnded {
    int reason;
};

using EndProgramHook = void (*)(int reason);
void SetEndProgramHook(EndProgramHook hook);  // nullptr restores the real ending
[[noreturn]] void EndProgram(int reason);

// The code the process ends with, for a script or deployment tool that started it (0 until set).
void SetProgramExitCode(unsigned code);

// What the platform gives back when the program ends (files of its own in the temporary folder): run
// by the real ending, last registered first, best effort. The C++ static destructors do not run then.
void AtProgramEnd(void (*cleanUp)());
