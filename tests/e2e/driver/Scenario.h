#pragma once
// Scenarios: named functions that drive the program under test and fail with a message that says what
// was expected and what was seen. The Context carries the options of the run, the started process,
// the windows seen so far and the screenshot hook.
#include "Automation.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kud {

struct Options {
    std::wstring scenario;
    std::wstring exe;        // program under test
    std::wstring exeArgs;
    std::wstring medium;     // root of the update medium, with a trailing backslash
    std::wstring log;        // transcript
    std::wstring result;     // PASS or FAIL and the message, read by the shell runner
    std::wstring snapDir;    // screenshot requests go here; empty: no screenshots
    std::wstring keysDir;    // X keyboard requests go here; empty: the run has no X keyboard
    std::wstring linksDir;   // requests to the runner's link agent go here; empty: the run has none
    DWORD timeoutSec = 90;   // watchdog for the whole scenario
    std::map<std::wstring, std::wstring> params;  // every other --name value pair
};

// Thrown by the expectations; the runner turns it into the FAIL line.
struct Failure {
    std::wstring message;
};

[[noreturn]] void Fail(const std::wstring& message);
void Expect(bool condition, const std::wstring& message);
// "expected WHAT "X", got "Y"" with line breaks spelt out.
void ExpectText(const std::wstring& what, const std::wstring& expected, const std::wstring& actual);
void ExpectTextOneOf(const std::wstring& what, const std::vector<std::wstring>& accepted, const std::wstring& actual);

class Context {
public:
    explicit Context(const Options& options) : opt(options) {}

    const Options opt;
    Process app;

    std::wstring Param(const std::wstring& name, const std::wstring& fallback = L"") const;
    // The step being worked on; a timeout of the watchdog names it.
    void Step(const std::wstring& what);
    const std::wstring& CurrentStep() const { return step_; }

    void StartApp();
    // Waits for a top-level window of the program; fails naming `what` when none comes in time.
    HWND WaitWindow(WindowQuery q, DWORD timeoutMs, const std::wstring& what);
    MessageBoxInfo WaitMessageBox(DWORD timeoutMs, const std::wstring& what);
    void Answer(const MessageBoxInfo& box, int buttonId);
    void Click(HWND window, int controlId, const std::wstring& what);
    void Key(HWND window, UINT vk, unsigned modifiers = kNoModifier);
    void TypeText(HWND window, int controlId, const std::wstring& text);
    ControlInfo ControlOf(HWND window, int controlId, const std::wstring& what);

    // The process ends within the time and shows no window that was not seen before.
    DWORD ExpectExit(DWORD timeoutMs, const std::wstring& afterWhat);
    // The window is still there after `ms` and no other window of the process came up.
    void ExpectStays(HWND window, DWORD ms, const std::wstring& what);
    // At this moment the process shows no visible top-level window other than `only`.
    void ExpectOnlyWindow(HWND only, const std::wstring& what);

    // Records every visible window of the process as seen: later checks for "no further window" allow them.
    void MarkSeen();
    void LogWindow(HWND hwnd);
    void LogMessageBox(const MessageBoxInfo& box);
    void Snap(const std::wstring& name);
    // Real key presses on the X display of the run (xdotool key names, blank-separated: "ctrl+End",
    // "alt+Cyrillic_pe", "Escape"). They go to whatever window has the keyboard focus, as a user's
    // keys would; nothing is posted to a chosen window.
    void XKeys(const std::wstring& keys, const std::wstring& what);
    // An operation on the run's files made from the Unix side by the runner's agent, for what a program
    // under Wine cannot make itself (see tests/e2e/README.md): "symlink TARGET LINK", "hardlink FILE
    // LINK", "move FROM TO", "remove PATH" (a link or a file), "readlink PATH" (the Windows path the link
    // leads to, "" when PATH is no link). Paths on C: or D:. Returns what the operation printed.
    std::wstring Unix(const std::wstring& op, const std::wstring& a, const std::wstring& b = L"");

    // Kills the program when it is still running at the end of the scenario.
    void Finish();

private:
    std::set<HWND> seen_;
    std::wstring step_;
    int snapCount_ = 0;
    int keysCount_ = 0;
    int linksCount_ = 0;
};

// The xdotool name of the key that types the access letter of a caption ("&Next", "Сменить &папку") on
// the keyboard of its language: the small letter, as typed without Shift.
std::wstring AccessKeyName(const std::wstring& caption);

using ScenarioFn = void (*)(Context&);

struct ScenarioEntry {
    const wchar_t* name;
    const wchar_t* summary;
    ScenarioFn fn;
};

std::vector<ScenarioEntry>& Scenarios();

struct ScenarioRegistrar {
    ScenarioRegistrar(const wchar_t* name, const wchar_t* summary, ScenarioFn fn) {
        Scenarios().push_back({name, summary, fn});
    }
};

#define KUD_SCENARIO(name, summary)                                                  \
    static void Scenario_##name(::kud::Context& ctx);                                \
    static ::kud::ScenarioRegistrar registrar_##name(L## #name, summary, Scenario_##name); \
    static void Scenario_##name(::kud::Context& ctx)

// Runs the named scenario with a watchdog; writes the result file; returns the process exit code.
int RunScenario(const Options& options);

}  // namespace kud
