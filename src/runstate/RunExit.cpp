#include "runstate/RunExit.h"

#include "runstate/RunContext.h"

#include "platform/EndProgram.h"

namespace {

ExitPath g_exitPath = nullptr;

}  // namespace

void SetExitPath(ExitPath path) { g_exitPath = path; }

void ExitUpdate(HWND form, ExitReason reason) {
    if (g_exitPath) {
        g_exitPath(form, reason);
        return;
    }
    EndProgram(static_cast<int>(reason));
}

HWND ExitWindow() {
    const RunWindows& w = Run().windows;
    return w.CopyDialog ? w.CopyDialog : w.MainWindow;
}
