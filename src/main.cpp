// KUPDATE.EXE: brings a Kestroval installation up to date from an update medium.
// The command line is not acted on.
#include <windows.h>
#include <commctrl.h>

#include "sequence/Driver.h"
#include "platform/SystemLibraries.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Before any window and any other library: the program runs elevated from the medium's folder, and
    // no DLL lying there may be loaded in place of a system one.
    RestrictDllSearch();
    EnforceRedirectionTrust();
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    // Never let the system ask "insert a disk" on its own: the run asks the user itself, in the
    // chosen language, with Retry and Cancel.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    RunUpdate(instance);
}
