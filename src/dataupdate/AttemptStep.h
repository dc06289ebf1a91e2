#pragma once
// The data update swallows failures step by step: a step that fails is skipped and the next one runs.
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
