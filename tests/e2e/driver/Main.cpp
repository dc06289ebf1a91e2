// kudrive: runs one named scenario against a program and reports PASS or FAIL.
//   kudrive.exe SCENARIO --exe C:\path\KUPDATE.EXE --medium D:\ --log C:\path\transcript.log
//               [--result FILE] [--snap-dir DIR] [--keys-dir DIR] [--links-dir DIR] [--timeout SECONDS] [--exe-args "ARGS"] [--NAME VALUE]...
//   kudrive.exe --list
#include "Scenario.h"
#include "Text.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

// The program under test must find the desktop and its display driver ready. Wine starts the desktop
// when the first program of a session asks for a window; a program that asks while it is still
// starting can be left without a display driver, so that its windows fail and it ends at once. The
// driver makes a window of its own first, so the desktop is up before the program starts.
bool WaitForDesktop(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        if (probe) {
            DestroyWindow(probe);
            return true;
        }
        if (GetTickCount() - start >= timeoutMs)
            return false;
        Sleep(250);
    }
}

int Usage() {
    fwprintf(stderr,
             L"usage: kudrive SCENARIO --exe PATH --medium DIR --log FILE [--result FILE] [--snap-dir DIR]\n"
             L"               [--timeout SECONDS] [--exe-args ARGS] [--NAME VALUE]...\n"
             L"       kudrive --list\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && std::wstring(argv[1]) == L"--list") {
        for (const kud::ScenarioEntry& e : kud::Scenarios())
            wprintf(L"%ls\t%ls\n", e.name, e.summary);
        return 0;
    }
    if (argc < 2 || argv[1][0] == L'-')
        return Usage();
    kud::Options opt;
    opt.scenario = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::wstring name = argv[i];
        if (name.compare(0, 2, L"--") != 0 || i + 1 >= argc) {
            fwprintf(stderr, L"unexpected argument %ls\n", name.c_str());
            return Usage();
        }
        std::wstring value = argv[++i];
        name = name.substr(2);
        if (name == L"exe") opt.exe = value;
        else if (name == L"exe-args") opt.exeArgs = value;
        else if (name == L"medium") opt.medium = value;
        else if (name == L"log") opt.log = value;
        else if (name == L"result") opt.result = value;
        else if (name == L"snap-dir") opt.snapDir = value;
        else if (name == L"keys-dir") opt.keysDir = value;
        else if (name == L"links-dir") opt.linksDir = value;
        else if (name == L"timeout") opt.timeoutSec = static_cast<DWORD>(_wtoi(value.c_str()));
        else opt.params[name] = value;
    }
    if (opt.timeoutSec == 0)
        opt.timeoutSec = 90;
    if (!opt.medium.empty() && opt.medium.back() != L'\\')
        opt.medium += L'\\';
    if (!WaitForDesktop(30000))
        fwprintf(stderr, L"kudrive: no window could be made within 30 s; the desktop is not up\n");
    return kud::RunScenario(opt);
}
