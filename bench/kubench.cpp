// kubench: the benchmark's hands and stopwatch inside Wine. It drives KUPDATE.EXE through a run the way
// a user would (posted button clicks, and the scrolling of the agreement), times the phase of interest,
// watches the program's memory, and times plain commands and bare platform calls for the side-by-side
// figures.
//
//   kubench update --exe PATH --success TEXT --out FILE [--timeout SEC] [--backup no]
//       language English, welcome OK, backup ticked (left clear with --backup no), Install, agreement
//       scrolled and accepted; times the data update from the accept click to the success message,
//       then answers it.
//   kubench search --exe PATH [--notfound TEXT] --out FILE [--timeout SEC]
//       the same start without backup; times the drive search from the moment its dialog shows until
//       it has gone, then ends the program.
//   kubench time --cmd "COMMAND LINE" [--cmd2 "COMMAND LINE"] --repeat N --out FILE
//       runs the command (and then the second) N times and writes each elapsed time, the clock at the
//       start and end of the last run, and the peak memory of the processes.
//   kubench stamp --out FILE
//       writes the clock the timed commands use, from inside a command being timed.
//   kubench floor --out FILE
//       the memory a do-nothing window program with KUPDATE.EXE's system libraries takes under this Wine.
//   kubench install-floor --medium DIR --inst DIR --backup DIR --out FILE
//       the platform calls a backed-up update cannot do without, alone: per medium file one plain copy
//       of the installed file into the backup and one version-checked install.
//   kubench walk --name FILE --out FILE
//       the drive search's own directory searches alone: per directory the listing and the name lookup.
//
// The result file holds key=value lines; the first line is "result=ok" or "result=fail".
#include <windows.h>
#include <psapi.h>
#include <winver.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ui/ControlIds.h"
#include "core/DataTypes.h"

namespace {

// ---------------------------------------------------------------- results

std::map<std::wstring, std::wstring>& Args() {
    static std::map<std::wstring, std::wstring> args;
    return args;
}

std::wstring Arg(const std::wstring& name, const std::wstring& fallback = L"") {
    auto it = Args().find(name);
    return it == Args().end() ? fallback : it->second;
}

std::vector<std::pair<std::string, std::string>>& Results() {
    static std::vector<std::pair<std::string, std::string>> results;
    return results;
}

std::string Narrow(const std::wstring& s) {
    int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

void Put(const std::string& key, const std::string& value) { Results().emplace_back(key, value); }

void PutF(const std::string& key, const char* format, ...) {
    char buffer[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    Put(key, buffer);
}

// Written in one go at the end, so a result file that exists is complete.
void WriteResults(bool ok, const std::wstring& failure) {
    std::string text = ok ? "result=ok\n" : "result=fail\n";
    if (!ok) {
        std::string why = Narrow(failure);
        std::replace(why.begin(), why.end(), '\n', ' ');
        std::replace(why.begin(), why.end(), '\r', ' ');
        text += "failure=" + why + "\n";
    }
    for (const auto& kv : Results()) text += kv.first + "=" + kv.second + "\n";
    std::wstring path = Arg(L"out", L"kubench-result.txt");
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(h);
}

struct Failure {
    std::wstring what;
};

[[noreturn]] void Fail(const std::wstring& what) { throw Failure{what}; }

// ---------------------------------------------------------------- clock

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// ---------------------------------------------------------------- the program under test

class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    void Start(const std::wstring& exe, const std::wstring& args = L"") {
        std::wstring dir = exe.substr(0, exe.find_last_of(L"\\/") + 1);
        std::wstring commandLine = L"\"" + exe + L"\"";
        if (!args.empty()) commandLine += L" " + args;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            dir.empty() ? nullptr : dir.c_str(), &si, &pi))
            Fail(L"cannot start " + exe);
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        pid_ = pi.dwProcessId;
    }
    DWORD Pid() const { return pid_; }
    bool Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
    bool WaitExit(DWORD ms) const { return WaitForSingleObject(process_, ms) == WAIT_OBJECT_0; }
    void Kill() {
        if (Running()) {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 5000);
        }
    }

    // Under Wine the counters come from the Linux process: the working set is its resident size (shared
    // libraries included), the private figure its anonymous memory; the peak of the latter is only what
    // the samples saw.
    void SampleMemory() {
        PROCESS_MEMORY_COUNTERS_EX pmc{};
        pmc.cb = sizeof pmc;
        if (!GetProcessMemoryInfo(process_, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc)) return;
        peakWorkingSet_ = std::max<SIZE_T>(peakWorkingSet_, pmc.PeakWorkingSetSize);
        peakPrivate_ = std::max<SIZE_T>(peakPrivate_, std::max(pmc.PagefileUsage, pmc.PrivateUsage));
        ++samples_;
    }
    void PutMemory(const std::string& prefix) const {
        PutF(prefix + "peak_working_set_kb", "%llu", static_cast<unsigned long long>(peakWorkingSet_ / 1024));
        PutF(prefix + "peak_private_kb", "%llu", static_cast<unsigned long long>(peakPrivate_ / 1024));
        PutF(prefix + "memory_samples", "%d", samples_);
    }

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    SIZE_T peakWorkingSet_ = 0, peakPrivate_ = 0;
    int samples_ = 0;
};

Program* g_program = nullptr;
double g_deadline = 0;

// The one program a run drives; whatever way the run ends, a program it started does not outlive it.
Program::Program() { g_program = this; }

Program::~Program() {
    if (g_program == this) g_program = nullptr;
    Kill();
    if (process_) CloseHandle(process_);
}

// Every wait samples the program's memory and ends the run when the program has gone or time is up.
void Pause(DWORD ms) {
    Sleep(ms);
    if (g_program) {
        g_program->SampleMemory();
        if (!g_program->Running()) Fail(L"KUPDATE.EXE ended unexpectedly");
    }
    if (Now() > g_deadline) Fail(L"timed out");
}

// ---------------------------------------------------------------- windows

std::wstring ClassOf(HWND h) {
    wchar_t buffer[64] = L"";
    GetClassNameW(h, buffer, 64);
    return buffer;
}

bool ReadText(HWND h, std::wstring& text) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return false;
    std::wstring buffer(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                             5000, &copied))
        return false;
    buffer.resize(std::min<size_t>(copied, length));
    text = buffer;
    return true;
}

struct EnumState {
    DWORD pid;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectTopWindow(HWND h, LPARAM param) {
    auto* s = reinterpret_cast<EnumState*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == s->pid && IsWindowVisible(h)) s->windows.push_back(h);
    return TRUE;
}

std::vector<HWND> VisibleWindows() {
    EnumState s{g_program->Pid(), {}};
    EnumWindows(CollectTopWindow, reinterpret_cast<LPARAM>(&s));
    return s.windows;
}

// A message box is a dialog whose text is the static with ID 0xFFFF.
bool IsMessageBox(HWND h) {
    HWND text = GetDlgItem(h, 0xFFFF);
    return ClassOf(h) == L"#32770" && text && ClassOf(text) == L"Static";
}

// Looked up through the window manager only: no message reaches the program, so polling does not slow it.
HWND FindDialogHolding(int controlId) {
    for (HWND h : VisibleWindows())
        if (ClassOf(h) == L"#32770" && GetDlgItem(h, controlId)) return h;
    return nullptr;
}

HWND FindMessageBox() {
    for (HWND h : VisibleWindows())
        if (IsMessageBox(h)) return h;
    return nullptr;
}

std::wstring MessageBoxText(HWND box) {
    std::wstring text;
    ReadText(GetDlgItem(box, 0xFFFF), text);
    return text;
}

// A message box that the run does not expect ends the benchmark with its text.
void FailOnMessageBox(const wchar_t* during) {
    if (HWND box = FindMessageBox()) Fail(std::wstring(L"message box during ") + during + L": " + MessageBoxText(box));
}

HWND WaitDialogHolding(int controlId, const wchar_t* what) {
    for (;;) {
        if (HWND h = FindDialogHolding(controlId)) return h;
        FailOnMessageBox(what);
        Pause(20);
    }
}

void Click(HWND dialog, int controlId, const wchar_t* what) {
    HWND button = GetDlgItem(dialog, controlId);
    for (int i = 0; button && !IsWindowEnabled(button) && i < 250; ++i) Pause(20);
    if (!button || !IsWindowEnabled(button) || !PostMessageW(button, BM_CLICK, 0, 0))
        Fail(std::wstring(L"cannot press ") + what);
}

// The start every run shares: English, the welcome dialog, the begin dialog with the backup option as
// asked, Install; a disk space warning is answered with Install.
// Returns the time of the click on Install: what follows up to the agreement is the disk-space check,
// the copy dialog with the check of the medium against its list, the backup directory and NOTE.TXT.
double StartRun(bool backup) {
    Click(WaitDialogHolding(IDC_LANSEL_USENGL, L"the language dialog"), IDC_LANSEL_USENGL, L"English");
    Click(WaitDialogHolding(IDC_WELCOME_OK, L"the welcome dialog"), IDC_WELCOME_OK, L"the welcome OK button");
    HWND begin = WaitDialogHolding(IDC_BEGIN_INSTALL, L"the begin dialog");
    HWND check = GetDlgItem(begin, IDC_BEGIN_CHECK1);
    for (int i = 0; i < 100; ++i) {
        DWORD_PTR state = 0;
        SendMessageTimeoutW(check, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
        if ((state == BST_CHECKED) == backup) break;
        if (i % 25 == 0) PostMessageW(check, BM_CLICK, 0, 0);
        Pause(20);
    }
    Click(begin, IDC_BEGIN_INSTALL, L"Install");
    return Now();
}

void AnswerDiskSpace() {
    if (HWND space = FindDialogHolding(IDC_DSK_INSTALL)) {
        Put("disk_space_dialog", "shown");
        Click(space, IDC_DSK_INSTALL, L"Install in the disk space dialog");
        while (IsWindow(space) && IsWindowVisible(space)) Pause(20);
    }
}

// ---------------------------------------------------------------- update

void RunUpdate() {
    const std::wstring success = Arg(L"success");
    if (success.empty()) Fail(L"--success TEXT is needed");
    Program program;
    program.Start(Arg(L"exe"));
    const double installClicked = StartRun(Arg(L"backup") != L"no");

    HWND eula = nullptr;
    while (!(eula = FindDialogHolding(IDC_EULA_ACCEPT))) {
        AnswerDiskSpace();
        if (FindDialogHolding(IDC_FIND_STOP)) Fail(L"the drive search started: the installation was not found");
        FailOnMessageBox(L"the start of the run");
        Pause(5);
    }
    PutF("to_agreement_seconds", "%.3f", Now() - installClicked);
    // Scrolled to the end as a reader would; the dialog's timer then enables the accept button.
    HWND text = GetDlgItem(eula, IDC_EULA_TEXT);
    HWND accept = GetDlgItem(eula, IDC_EULA_ACCEPT);
    for (int i = 0; !IsWindowEnabled(accept); ++i) {
        if (i % 50 == 0) {
            PostMessageW(text, WM_VSCROLL, SB_BOTTOM, 0);
            PostMessageW(text, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
            PostMessageW(text, EM_SCROLLCARET, 0, 0);
        }
        if (i > 500) Fail(L"the accept button stayed disabled");
        Pause(20);
    }

    const double start = Now();
    Click(eula, IDC_EULA_ACCEPT, L"accept");
    HWND box = nullptr;
    while (!(box = FindMessageBox())) Pause(50);
    const double end = Now();
    const std::wstring message = MessageBoxText(box);
    program.SampleMemory();
    if (message.find(success) == std::wstring::npos) Fail(L"the data update ended with: " + message);
    PutF("update_seconds", "%.3f", end - start);
    program.PutMemory("");
    Put("message", Narrow(message));
    PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    if (!program.WaitExit(15000)) Fail(L"KUPDATE.EXE did not end after the success message");
}

// ---------------------------------------------------------------- search

void RunSearch() {
    Program program;
    program.Start(Arg(L"exe"));
    StartRun(false);

    HWND search = nullptr;
    while (!(search = FindDialogHolding(IDC_FIND_STOP))) {
        AnswerDiskSpace();
        if (FindDialogHolding(IDC_EULA_ACCEPT)) Fail(L"the agreement came without a drive search");
        FailOnMessageBox(L"the start of the run");
        Pause(5);
    }
    const double start = Now();
    std::wstring caption;
    ReadText(search, caption);
    // Polled by handle only: the search yields once per directory and must not be kept busy answering.
    while (IsWindow(search) && IsWindowVisible(search)) {
        if (HWND box = FindMessageBox()) Fail(L"message box during the search: " + MessageBoxText(box));
        Pause(20);
    }
    const double end = Now();
    PutF("search_seconds", "%.3f", end - start);
    Put("search_caption", Narrow(caption));
    // What the program shows next tells whether the search found nothing, as the tree is made to: the
    // agreement, or (the installation holds no program) the question whether to update the folder
    // anyway, whose text begins with --notfound.
    const std::wstring notFound = Arg(L"notfound");
    for (int i = 0; i < 1500; ++i) {
        if (FindDialogHolding(IDC_EULA_ACCEPT)) break;
        if (HWND box = FindMessageBox()) {
            if (!notFound.empty() && MessageBoxText(box).rfind(notFound, 0) == 0) break;
            Fail(L"message box during the steps after the search: " + MessageBoxText(box));
        }
        Pause(20);
    }
    program.SampleMemory();
    program.PutMemory("");
}

// ---------------------------------------------------------------- timed commands

// Runs one command line to its end, sampling its memory; returns its exit status.
DWORD RunSampled(const std::wstring& command, SIZE_T& peakWorkingSet, SIZE_T& peakPrivate) {
    std::wstring line = command;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        Fail(L"cannot run " + command);
    // Sampled every 10 ms: once the process has gone its counters are gone with it.
    do {
        PROCESS_MEMORY_COUNTERS_EX pmc{};
        pmc.cb = sizeof pmc;
        if (GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc)) {
            peakWorkingSet = std::max<SIZE_T>(peakWorkingSet, pmc.PeakWorkingSetSize);
            peakPrivate = std::max<SIZE_T>(peakPrivate, std::max(pmc.PagefileUsage, pmc.PrivateUsage));
        }
    } while (WaitForSingleObject(pi.hProcess, 10) == WAIT_TIMEOUT);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

// Every repetition runs --cmd and then --cmd2 (when given); the time is that of both, the memory the
// larger peak of the two processes over all repetitions.
void RunTimed() {
    const std::wstring command = Arg(L"cmd"), second = Arg(L"cmd2");
    const int repeat = std::max(1, _wtoi(Arg(L"repeat", L"1").c_str()));
    std::string list;
    SIZE_T peakWorkingSet = 0, peakPrivate = 0;
    double start = 0, end = 0;
    for (int i = 0; i < repeat; ++i) {
        start = Now();
        for (const std::wstring& c : {command, second}) {
            if (c.empty()) continue;
            DWORD code = RunSampled(c, peakWorkingSet, peakPrivate);
            if (code != 0) {
                PutF("exit_status", "%lu", static_cast<unsigned long>(code));
                Fail(L"the command ended with a non-zero status: " + c);
            }
        }
        end = Now();
        char one[32];
        snprintf(one, sizeof one, "%s%.3f", i ? " " : "", end - start);
        list += one;
    }
    Put("seconds", list);
    PutF("start_clock", "%.6f", start);
    PutF("end_clock", "%.6f", end);
    PutF("peak_working_set_kb", "%llu", static_cast<unsigned long long>(peakWorkingSet / 1024));
    PutF("peak_private_kb", "%llu", static_cast<unsigned long long>(peakPrivate / 1024));
}

// The moment it runs, on the clock the timed commands use (the same for every process of the prefix):
// a setup package runs it before and after its file phase.
void RunStamp() { PutF("clock", "%.6f", Now()); }

// ---------------------------------------------------------------- memory floor

// The system libraries KUPDATE.EXE links, loaded into a program that only shows a message box.
int IdleWindow() {
    for (const wchar_t* dll : {L"version.dll", L"shlwapi.dll", L"shell32.dll", L"ole32.dll", L"comctl32.dll",
                               L"gdi32.dll", L"advapi32.dll"})
        LoadLibraryW(dll);
    MessageBoxW(nullptr, L"kubench idle window", L"kubench", MB_OK);
    return 0;
}

void RunFloor() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    Program program;
    program.Start(self, L"idle");
    HWND box = nullptr;
    while (!(box = FindMessageBox())) Pause(50);
    for (int i = 0; i < 20; ++i) Pause(50);
    program.PutMemory("floor_");
    PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    program.WaitExit(10000);
}

// ---------------------------------------------------------------- floors

std::string Ansi(const std::wstring& s) {
    int n = WideCharToMultiByte(CP_ACP, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, s.c_str(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::vector<std::wstring> FilesIn(const std::wstring& dir, const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            names.emplace_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

void RunInstallFloor() {
    const std::wstring medium = Arg(L"medium"), inst = Arg(L"inst"), backup = Arg(L"backup");
    if (medium.empty() || inst.empty() || backup.empty()) Fail(L"--medium, --inst and --backup are needed");
    int files = 0, failed = 0;
    // The two calls apart, to set beside the same calls in a build of KUpdate with step times.
    double copySeconds = 0, installSeconds = 0;
    const double start = Now();
    for (const DataType& t : kDataTypes) {
        const std::wstring src = medium + t.Subdir, dest = inst + t.Subdir, back = backup + t.Subdir;
        for (size_t cut = back.find(L'\\', 3); cut != std::wstring::npos; cut = back.find(L'\\', cut + 1))
            CreateDirectoryW(back.substr(0, cut).c_str(), nullptr);
        for (const std::wstring& name : FilesIn(src, std::wstring(L"*") + t.MediumExt)) {
            const std::wstring base = name.substr(0, name.find(L'.'));
            const double beforeCopy = Now();
            CopyFileW((dest + base + t.InstalledExt).c_str(), (back + base + t.InstalledExt).c_str(), FALSE);
            char temp[260] = "";
            UINT tempLength = 255;
            std::string srcName = Ansi(base + t.MediumExt), destName = Ansi(base + t.InstalledExt);
            std::string srcAnsi = Ansi(src), destAnsi = Ansi(dest);
            const double beforeInstall = Now();
            DWORD flags = VerInstallFileA(0, srcName.data(), destName.data(), srcAnsi.data(), destAnsi.data(), nullptr,
                                          temp, &tempLength);
            copySeconds += beforeInstall - beforeCopy;
            installSeconds += Now() - beforeInstall;
            if (flags != 0) ++failed;
            ++files;
        }
    }
    const double end = Now();
    PutF("install_floor_seconds", "%.3f", end - start);
    PutF("copy_call_seconds", "%.3f", copySeconds);
    PutF("install_call_seconds", "%.3f", installSeconds);
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc)) {
        PutF("peak_working_set_kb", "%llu", static_cast<unsigned long long>(pmc.PeakWorkingSetSize / 1024));
        PutF("peak_private_kb", "%llu",
             static_cast<unsigned long long>(std::max(pmc.PagefileUsage, pmc.PrivateUsage) / 1024));
    }
    PutF("files", "%d", files);
    if (failed) Fail(L"the version-checked install refused some files");
}

// Per directory what the search must do: list its entries, then look for the name in it.
int WalkTree(const std::wstring& dir, const std::wstring& name) {
    std::vector<std::wstring> subdirs;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileExW((dir + L"*.*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && fd.cFileName[0] != L'.') subdirs.emplace_back(fd.cFileName);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    h = FindFirstFileExW((dir + name).c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0);
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
    int count = 1;
    for (const std::wstring& s : subdirs) count += WalkTree(dir + s + L"\\", name);
    return count;
}

void RunWalk() {
    const std::wstring name = Arg(L"name", L"KSTRVFW.EXE");
    const DWORD mask = GetLogicalDrives();
    int dirs = 0;
    std::wstring drives;
    const double start = Now();
    for (int i = 2; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        std::wstring root = std::wstring(1, static_cast<wchar_t>(L'A' + i)) + L":\\";
        drives += root.substr(0, 2) + L" ";
        dirs += WalkTree(root, name);
    }
    const double end = Now();
    PutF("walk_seconds", "%.3f", end - start);
    PutF("walk_dirs", "%d", dirs);
    Put("drives", Narrow(drives));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        fwprintf(stderr, L"usage: kubench update|search|time|stamp|floor|install-floor|walk --out FILE ...\n");
        return 2;
    }
    const std::wstring mode = argv[1];
    if (mode == L"idle") return IdleWindow();
    for (int i = 2; i + 1 < argc; i += 2) {
        std::wstring key = argv[i];
        if (key.rfind(L"--", 0) == 0) Args()[key.substr(2)] = argv[i + 1];
    }
    g_deadline = Now() + _wtof(Arg(L"timeout", L"1800").c_str());
    try {
        if (mode == L"update") RunUpdate();
        else if (mode == L"search") RunSearch();
        else if (mode == L"time") RunTimed();
        else if (mode == L"floor") RunFloor();
        else if (mode == L"install-floor") RunInstallFloor();
        else if (mode == L"walk") RunWalk();
        else if (mode == L"stamp") RunStamp();
        else Fail(L"unknown mode " + mode);
    } catch (const Failure& f) {
        WriteResults(false, f.what);
        return 1;
    }
    WriteResults(true, L"");
    return 0;
}
