#pragma once
// The whole record writable at once, for tests that set up a run's state directly. The program
// writes each part through its one writer (RunContext.h).
#include "runstate/RunContext.h"

RunContext& TestRun();
