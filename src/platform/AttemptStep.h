#pragma once
// A step whose failure the run can do without: whatever it throws is swallowed and the next step runs.
// Only the end of the program (the user confirmed a quit from inside a yield) passes through.
#include "platform/EndProgram.h"

template <typename Step>
void AttemptStep(Step&& step) {
    try {
        step();
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
    }
}
