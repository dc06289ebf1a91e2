#pragma once
#include <windows.h>

#include <functional>

// The whole run, from the first instruction to ExitUpdate. Never returns.
[[noreturn]] void RunUpdate(HINSTANCE instance);

// Runs one step under the driver's error handler: a RunError shows its text with Retry and Cancel;
// Retry runs the step again, Cancel asks whether to quit (and runs it again when the user says No).
void RunStep(const std::function<void()>& step);

// What the layers below reach the run's windows through: the exit, the result window of the message
// seam and the copy dialog as the engine's progress view. The run's first step; the unit tests' too.
void ConnectRunWindows();

// The parts of the run, in order; exposed so tests can run them one at a time.
void StartUp();
// Once the language and the titles are known: the support library is loaded from a checked copy before any
// of its code runs (SupportLib.h), or the medium is named damaged (Retry, or Cancel and the run ends).
void CheckSupportLibrary();
[[noreturn]] void UpdateSequence();
