#pragma once
// A run-time failure that no operation handled itself. It travels up to the driver's error
// handler, which shows its text and offers Retry and Cancel.
#include <stdexcept>
#include <string>

struct RunError : std::runtime_error {
    long code;            // platform or run-time error number, 0 when there is none
    std::wstring text;    // the system's description of the failure
    RunError(long c, std::wstring t) : std::runtime_error("run error"), code(c), text(std::move(t)) {}
};

// The system's description of a platform error code (FormatMessage), without trailing line breaks.
std::wstring SystemErrorText(unsigned long code);
// Leaves the platform's last error at "no error", so a failure that was dealt with is not reported later.
void ClearLastError();
// Throws RunError for the last platform error.
[[noreturn]] void ThrowLastError();
// The run-time error for a missing file ("File not found", number 53).
[[noreturn]] void ThrowFileNotFound();
