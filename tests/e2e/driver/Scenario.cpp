#include "Scenario.h"

#include "FileChecks.h"
#include "IniFile.h"
#include "Text.h"
#include "Transcript.h"

#include <exception>
#include <mutex>

namespace kud {

std::vector<ScenarioEntry>& Scenarios() {
    static std::vector<ScenarioEntry> all;
    return all;
}

void Fail(const std::wstring& message) { throw Failure{message}; }

void Expect(bool condition, const std::wstring& message) {
    if (!condition)
        Fail(message);
}

void ExpectText(const std::wstring& what, const std::wstring& expected, const std::wstring& actual) {
    if (expected != actual)
        Fail(L"expected " + what + L" " + Quoted(expected) + L", got " + Quoted(actual));
}

void ExpectTextOneOf(const std::wstring& what, const std::vector<std::wstring>& accepted, const std::wstring& actual) {
    for (const std::wstring& a : accepted)
        if (a == actual)
            return;
    std::vector<std::wstring> quoted;
    for (const std::wstring& a : accepted)
        quoted.push_back(Quoted(a));
    Fail(L"expected " + what + L" " + Join(quoted, L" or ") + L", got " + Quoted(actual));
}

namespace {
std::mutex g_stepMutex;

std::wstring VisibleWindowsOf(DWORD pid) {
    std::vector<std::wstring> parts;
    for (HWND h : TopLevelWindows(pid, true)) {
        MessageBoxInfo box;
        if (ReadMessageBox(h, box))
            parts.push_back(L"message box " + Quoted(box.title) + L": " + Quoted(box.text));
        else
            parts.push_back(WindowLabel(DescribeWindow(h)));
    }
    return parts.empty() ? L"none" : Join(parts, L"; ");
}

std::wstring Seconds(DWORD ms) { return Printf(L"%lu.%lu s", ms / 1000, (ms % 1000) / 100); }
}  // namespace

std::wstring Context::Param(const std::wstring& name, const std::wstring& fallback) const {
    auto it = opt.params.find(name);
    return it == opt.params.end() ? fallback : it->second;
}

void Context::Step(const std::wstring& what) {
    {
        std::lock_guard<std::mutex> lock(g_stepMutex);
        step_ = what;
    }
    Log().Line(L"step: " + what);
}

void Context::StartApp() {
    Step(L"starting " + opt.exe + (opt.exeArgs.empty() ? L"" : L" " + opt.exeArgs));
    std::wstring error;
    if (!app.Start(opt.exe, opt.exeArgs, L"", error))
        Fail(error);
    Log().Line(Printf(L"process %lu started", app.Pid()));
}

void Context::LogWindow(HWND hwnd) {
    Log().Line(L"seen " + WindowLabel(DescribeWindow(hwnd)));
    for (const ControlInfo& c : ListControls(hwnd))
        Log().Detail(ControlLabel(c));
}

void Context::LogMessageBox(const MessageBoxInfo& box) {
    std::vector<std::wstring> buttons;
    for (const MessageBoxButton& b : box.buttons)
        buttons.push_back(ButtonName(b.id) + L" " + Quoted(b.text) + (b.isDefault ? L" (default)" : L""));
    Log().Line(L"seen message box " + HexHandle(box.hwnd) + L" title " + Quoted(box.title));
    Log().Detail(L"text " + Quoted(box.text));
    Log().Detail(L"buttons: " + Join(buttons, L", ") + (box.hasIcon ? L"; icon" : L"; no icon"));
}

void Context::MarkSeen() {
    for (HWND h : TopLevelWindows(app.Pid(), true))
        seen_.insert(h);
}

HWND Context::WaitWindow(WindowQuery q, DWORD timeoutMs, const std::wstring& what) {
    Step(L"waiting for " + what + L" (" + q.Describe() + L")");
    if (!q.pid)
        q.pid = app.Pid();
    DWORD start = GetTickCount();
    for (;;) {
        if (HWND h = FindTopWindow(q)) {
            seen_.insert(h);
            LogWindow(h);
            return h;
        }
        if (HWND box = FindMessageBox(q.pid, seen_)) {
            MessageBoxInfo info;
            if (ReadMessageBox(box, info)) {
                LogMessageBox(info);
                Fail(L"expected " + what + L", got message box " + Quoted(info.title) + L": " + Quoted(info.text));
            }
        }
        DWORD code = 0;
        if (app.WaitExit(0, &code))
            Fail(Printf(L"the program ended with exit code %lu while waiting for ", code) + what);
        if (GetTickCount() - start >= timeoutMs)
            Fail(L"no " + what + L" within " + Seconds(timeoutMs) + L"; visible windows: " + VisibleWindowsOf(q.pid));
        Sleep(50);
    }
}

MessageBoxInfo Context::WaitMessageBox(DWORD timeoutMs, const std::wstring& what) {
    Step(L"waiting for " + what);
    DWORD start = GetTickCount();
    for (;;) {
        if (HWND h = FindMessageBox(app.Pid(), seen_)) {
            MessageBoxInfo info;
            // A box caught while it is still being built may not answer yet; try again next round.
            if (ReadMessageBox(h, info) && !info.buttons.empty()) {
                seen_.insert(h);
                LogMessageBox(info);
                return info;
            }
        }
        DWORD code = 0;
        if (app.WaitExit(0, &code))
            Fail(Printf(L"the program ended with exit code %lu while waiting for ", code) + what);
        if (GetTickCount() - start >= timeoutMs)
            Fail(L"no " + what + L" within " + Seconds(timeoutMs) + L"; visible windows: " +
                 VisibleWindowsOf(app.Pid()));
        Sleep(50);
    }
}

void Context::Answer(const MessageBoxInfo& box, int buttonId) {
    Step(L"answering " + ButtonName(buttonId) + L" to message box " + Quoted(box.title));
    MarkSeen();
    std::wstring error;
    if (!AnswerMessageBox(box, buttonId, error))
        Fail(L"cannot answer " + ButtonName(buttonId) + L" to message box " + Quoted(box.text) + L": " + error);
    DWORD start = GetTickCount();
    while (IsWindow(box.hwnd) && IsWindowVisible(box.hwnd)) {
        if (GetTickCount() - start > 5000)
            Fail(L"message box " + Quoted(box.title) + L" did not close after " + ButtonName(buttonId));
        Sleep(20);
    }
}

ControlInfo Context::ControlOf(HWND window, int controlId, const std::wstring& what) {
    HWND h = FindControl(window, controlId);
    Expect(h != nullptr, Printf(L"%ls: the window has no control %d", what.c_str(), controlId));
    for (const ControlInfo& c : ListControls(window))
        if (c.hwnd == h)
            return c;
    Fail(Printf(L"%ls: control %d vanished", what.c_str(), controlId));
}

void Context::Click(HWND window, int controlId, const std::wstring& what) {
    Step(L"clicking " + what);
    HWND button = FindControl(window, controlId);
    Expect(button != nullptr, Printf(L"cannot click %ls: the window has no control %d", what.c_str(), controlId));
    std::wstring error;
    if (!ClickButton(button, error))
        Fail(L"cannot click " + what + L": " + error);
}

void Context::Key(HWND window, UINT vk, unsigned modifiers) {
    Step(L"pressing " + KeyName(vk, modifiers));
    std::wstring error;
    HWND target = nullptr;
    if (!PressKey(window, vk, modifiers, error, &target))
        Fail(L"cannot press " + KeyName(vk, modifiers) + L": " + error);
    std::wstring text;
    ReadText(target, text);
    Log().Detail(Printf(L"posted to control %d %ls", GetDlgCtrlID(target), Quoted(text).c_str()) +
                 (target == window ? L" (the window itself: no control has the focus)" : L""));
}

void Context::TypeText(HWND window, int controlId, const std::wstring& text) {
    Step(Printf(L"typing %ls into control %d", Quoted(text).c_str(), controlId));
    HWND edit = FindControl(window, controlId);
    Expect(edit != nullptr, Printf(L"cannot type: the window has no control %d", controlId));
    std::wstring error;
    if (!SetEditText(edit, text, error))
        Fail(L"cannot type into control " + std::to_wstring(controlId) + L": " + error);
}

DWORD Context::ExpectExit(DWORD timeoutMs, const std::wstring& afterWhat) {
    Step(L"waiting for the program to end after " + afterWhat);
    DWORD start = GetTickCount();
    for (;;) {
        DWORD code = 0;
        if (app.WaitExit(50, &code)) {
            Log().Line(Printf(L"process ended with exit code %lu", code));
            return code;
        }
        for (HWND h : TopLevelWindows(app.Pid(), true)) {
            if (seen_.count(h))
                continue;
            MessageBoxInfo box;
            if (ReadMessageBox(h, box)) {
                LogMessageBox(box);
                Fail(L"after " + afterWhat + L" the program showed a further message box " + Quoted(box.title) +
                     L": " + Quoted(box.text));
            }
            WindowInfo w = DescribeWindow(h);
            Log().Line(L"unexpected " + WindowLabel(w));
            Fail(L"after " + afterWhat + L" the program showed a further " + WindowLabel(w));
        }
        if (GetTickCount() - start >= timeoutMs)
            Fail(L"the program did not end within " + Seconds(timeoutMs) + L" after " + afterWhat +
                 L"; visible windows: " + VisibleWindowsOf(app.Pid()));
    }
}

void Context::ExpectStays(HWND window, DWORD ms, const std::wstring& what) {
    Step(L"checking that " + what + L" stays");
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        Expect(IsWindow(window) && IsWindowVisible(window), L"expected " + what + L" to stay, but it closed");
        DWORD code = 0;
        if (app.WaitExit(0, &code))
            Fail(L"expected " + what + Printf(L" to stay, but the program ended with exit code %lu", code));
        if (HWND box = FindMessageBox(app.Pid(), seen_)) {
            MessageBoxInfo info;
            if (ReadMessageBox(box, info)) {
                LogMessageBox(info);
                Fail(L"expected " + what + L" to stay without a message, but got message box " + Quoted(info.title) +
                     L": " + Quoted(info.text));
            }
        }
        Sleep(50);
    }
}

void Context::ExpectOnlyWindow(HWND only, const std::wstring& what) {
    for (HWND h : TopLevelWindows(app.Pid(), true))
        if (h != only) {
            WindowInfo w = DescribeWindow(h);
            Fail(L"expected " + what + L" to be the only window, but the program also shows " + WindowLabel(w));
        }
}

void Context::Snap(const std::wstring& name) {
    if (opt.snapDir.empty()) {
        Log().Line(L"snap " + name + L" (no screenshots in this run)");
        return;
    }
    // Give the windows time to paint before the shell grabs the screen.
    Sleep(600);
    ++snapCount_;
    std::wstring base = opt.snapDir + Printf(L"\\%03d", snapCount_);
    if (!WriteFileBytes(base + L".tmp", ToUtf8(name)) ||
        !MoveFileExW((base + L".tmp").c_str(), (base + L".req").c_str(), MOVEFILE_REPLACE_EXISTING)) {
        Log().Line(L"snap " + name + L": cannot write the request in " + opt.snapDir);
        return;
    }
    DWORD start = GetTickCount();
    while (!FileExists(base + L".done")) {
        if (GetTickCount() - start > 20000) {
            Log().Line(L"snap " + name + L": no screenshot taken within 20 s");
            return;
        }
        Sleep(50);
    }
    Log().Line(Printf(L"snap %03d %ls taken", snapCount_, name.c_str()));
}

void Context::XKeys(const std::wstring& keys, const std::wstring& what) {
    Step(L"pressing " + keys + L" (" + what + L")");
    Expect(!opt.keysDir.empty(), L"this run has no X keyboard (the runner needs xdotool)");
    ++keysCount_;
    std::wstring base = opt.keysDir + Printf(L"\\%03d", keysCount_);
    Expect(WriteFileBytes(base + L".tmp", ToUtf8(keys)) &&
               MoveFileExW((base + L".tmp").c_str(), (base + L".req").c_str(), MOVEFILE_REPLACE_EXISTING),
           L"cannot write the key request in " + opt.keysDir);
    DWORD start = GetTickCount();
    while (!FileExists(base + L".done")) {
        if (FileExists(base + L".failed")) Fail(L"xdotool could not press " + keys);
        Expect(GetTickCount() - start < 20000, L"no key pressed within 20 s: " + keys);
        Sleep(30);
    }
    // The program takes the keys from its queue in its own time.
    Sleep(400);
    Log().Line(L"pressed " + keys);
}

std::wstring Context::Unix(const std::wstring& op, const std::wstring& a, const std::wstring& b) {
    const std::wstring what = op + L" " + a + (b.empty() ? L"" : L" " + b);
    Step(L"asking the link agent: " + what);
    Expect(!opt.linksDir.empty(), L"this run has no link agent (the runner starts one)");
    ++linksCount_;
    const std::wstring base = opt.linksDir + Printf(L"\\%03d", linksCount_);
    Expect(WriteFileBytes(base + L".tmp", ToUtf8(op + L"\n" + a + L"\n" + b + L"\n")) &&
               MoveFileExW((base + L".tmp").c_str(), (base + L".req").c_str(), MOVEFILE_REPLACE_EXISTING),
           L"cannot write the link request in " + opt.linksDir);
    const DWORD start = GetTickCount();
    std::string out;
    for (;;) {
        if (ReadFileBytes(base + L".failed", out))
            Fail(L"the link agent could not " + what + L": " + FromUtf8(out));
        if (FileExists(base + L".done") && ReadFileBytes(base + L".done", out))
            break;
        Expect(GetTickCount() - start < 20000, L"the link agent did not answer within 20 s: " + what);
        Sleep(30);
    }
    Log().Line(L"link agent: " + what + (out.empty() ? L"" : L" -> " + FromUtf8(out)));
    return FromUtf8(out);
}

std::wstring AccessKeyName(const std::wstring& caption) {
    static const wchar_t* const kCyrillic[] = {
        L"a",  L"be", L"ve",     L"ghe",   L"de",       L"ie",    L"zhe",      L"ze", L"i",  L"shorti", L"ka",
        L"el", L"em", L"en",     L"o",     L"pe",       L"er",    L"es",       L"te", L"u",  L"ef",     L"ha",
        L"tse", L"che", L"sha",  L"shcha", L"hardsign", L"yeru",  L"softsign", L"e",  L"yu", L"ya"};
    size_t amp = caption.find(L'&');
    Expect(amp != std::wstring::npos && amp + 1 < caption.size(), L"the caption " + Quoted(caption) + L" has no access key");
    wchar_t c = caption[amp + 1];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c >= L'a' && c <= L'z') return std::wstring(1, c);
    if (c >= 0x0410 && c <= 0x042F) c = static_cast<wchar_t>(c + 0x20);
    if (c >= 0x0430 && c <= 0x044F) return std::wstring(L"Cyrillic_") + kCyrillic[c - 0x0430];
    Fail(L"no key name for the access letter of " + Quoted(caption));
}

void Context::Finish() {
    if (app.Running()) {
        Log().Line(Printf(L"process %lu still running at the end of the scenario: killed", app.Pid()));
        app.Kill(1);
    }
}

// ---------------------------------------------------------------- runner

namespace {
Context* g_context = nullptr;
HANDLE g_doneEvent = nullptr;
std::mutex g_resultMutex;
bool g_resultWritten = false;

void WriteResult(const Options& opt, bool pass, const std::wstring& message) {
    std::lock_guard<std::mutex> lock(g_resultMutex);
    if (g_resultWritten)
        return;
    g_resultWritten = true;
    Log().Line((pass ? L"RESULT: PASS " : L"RESULT: FAIL ") + opt.scenario + L": " + message);
    if (!opt.result.empty())
        WriteFileBytes(opt.result, ToUtf8((pass ? L"PASS\n" : L"FAIL\n") + message + L"\n"));
}

DWORD WINAPI Watchdog(LPVOID param) {
    const Options& opt = *static_cast<const Options*>(param);
    if (WaitForSingleObject(g_doneEvent, opt.timeoutSec * 1000) == WAIT_OBJECT_0)
        return 0;
    std::wstring step;
    {
        std::lock_guard<std::mutex> lock(g_stepMutex);
        step = g_context ? g_context->CurrentStep() : L"";
    }
    WriteResult(opt, false, Printf(L"scenario timed out after %lu s at step: ", opt.timeoutSec) + step);
    if (g_context && g_context->app.Running())
        TerminateProcess(g_context->app.Handle(), 1);
    Log().Close();
    ExitProcess(3);
}
}  // namespace

int RunScenario(const Options& opt) {
    if (!opt.log.empty() && !Log().Open(opt.log))
        fwprintf(stderr, L"cannot open the transcript %ls\n", opt.log.c_str());
    const ScenarioEntry* entry = nullptr;
    for (const ScenarioEntry& e : Scenarios())
        if (opt.scenario == e.name)
            entry = &e;
    if (!entry) {
        WriteResult(opt, false, L"no scenario of this name");
        return 2;
    }
    Log().Line(L"scenario " + opt.scenario + L": " + entry->summary);
    Log().Line(L"exe " + opt.exe + L", medium " + opt.medium);
    Context ctx(opt);
    g_context = &ctx;
    g_doneEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE watchdog = CreateThread(nullptr, 0, Watchdog, const_cast<Options*>(&opt), 0, nullptr);
    bool pass = false;
    std::wstring message;
    try {
        entry->fn(ctx);
        pass = true;
        message = entry->summary;
    } catch (const Failure& f) {
        message = f.message;
    } catch (const std::exception& e) {
        message = L"exception: " + FromUtf8(e.what());
    }
    ctx.Finish();
    SetEvent(g_doneEvent);
    WaitForSingleObject(watchdog, INFINITE);
    WriteResult(opt, pass, message);
    g_context = nullptr;
    Log().Close();
    return pass ? 0 : 1;
}

}  // namespace kud
