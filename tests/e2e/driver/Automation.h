#pragma once
// Cross-process automation of a Win32 program: processes, top-level windows, their controls, clicks,
// typing, keys and message boxes. Everything here only observes or posts the same messages a user's
// input would produce; it never reaches into the program's memory.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace kud {

// ---- processes ----

class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // CreateProcessW with the given working directory (empty: the exe's own directory).
    bool Start(const std::wstring& exe, const std::wstring& args, const std::wstring& workDir,
               std::wstring& error);
    bool Running() const;
    // True when the process ended within the time; its exit code is then in *exitCode.
    bool WaitExit(DWORD timeoutMs, DWORD* exitCode) const;
    void Kill(UINT exitCode);
    DWORD Pid() const { return pid_; }
    HANDLE Handle() const { return process_; }

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// ---- windows ----

struct WindowInfo {
    HWND hwnd = nullptr;
    std::wstring cls;
    std::wstring caption;
    RECT rect{};
    bool visible = false;
    bool enabled = false;
    DWORD pid = 0;
    DWORD style = 0;
    HWND owner = nullptr;
};

WindowInfo DescribeWindow(HWND hwnd);
std::wstring WindowLabel(const WindowInfo& w);  // class, caption, handle and rectangle on one line
std::vector<HWND> TopLevelWindows(DWORD pid, bool visibleOnly);

enum class Match { Any, Exact, Prefix };

struct WindowQuery {
    std::wstring caption;
    Match captionMatch = Match::Any;
    std::wstring cls;       // empty: any class
    DWORD pid = 0;          // 0: any process
    int childId = 0;        // the window must contain a control with this ID (0: no requirement)
    bool visibleOnly = true;
    std::wstring Describe() const;
};

HWND FindTopWindow(const WindowQuery& q);
HWND WaitTopWindow(const WindowQuery& q, DWORD timeoutMs);

// ---- controls ----

struct ControlInfo {
    HWND hwnd = nullptr;
    int id = 0;
    std::wstring cls;
    std::wstring text;
    bool enabled = false;
    bool visible = false;
    int checked = -1;  // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE; -1 when not a check box or radio button
    DWORD style = 0;
    RECT rect{};       // screen coordinates
};

std::vector<ControlInfo> ListControls(HWND parent);  // every descendant, in enumeration order
std::wstring ControlLabel(const ControlInfo& c);
HWND FindControl(HWND parent, int id);                // first descendant with the ID, or nullptr
bool ReadText(HWND hwnd, std::wstring& text, DWORD timeoutMs = 2000);
int CheckState(HWND hwnd);
bool IsCheckable(DWORD buttonStyle);
std::vector<std::wstring> ListBoxItems(HWND listBox);
std::vector<std::wstring> ComboBoxItems(HWND comboBox);
int ListBoxSelection(HWND listBox);
int ComboBoxSelection(HWND comboBox);

// Posts BM_CLICK, as a mouse click would end. A disabled or hidden button refuses, as it would for the user.
bool ClickButton(HWND button, std::wstring& error);
bool SetEditText(HWND edit, const std::wstring& text, std::wstring& error);

enum KeyModifier : unsigned { kNoModifier = 0, kCtrl = 1, kShift = 2, kAlt = 4 };
// Posts WM_KEYDOWN/WM_KEYUP to the control that has the focus in the window's thread (or to the window
// itself). Modifiers are put into the target thread's key state for the duration of the key.
// *target (optional) receives the window the key was posted to.
bool PressKey(HWND window, UINT vk, unsigned modifiers, std::wstring& error, HWND* target = nullptr);
std::wstring KeyName(UINT vk, unsigned modifiers);
HWND FocusedControl(HWND window);

// ---- message boxes ----

struct MessageBoxButton {
    int id = 0;
    std::wstring text;
    bool isDefault = false;
    LONG left = 0;  // screen position, for the left-to-right order
};

struct MessageBoxInfo {
    HWND hwnd = nullptr;
    std::wstring title;
    std::wstring text;
    std::vector<MessageBoxButton> buttons;  // visible buttons only, left to right
    bool hasIcon = false;
    int defaultId = 0;
    // The program's own result window (frmResult): its text is the message, each entry of its list on a
    // line of its own and what follows the list after a blank line, as the program's message seam
    // flattens it; its one button counts as OK.
    bool isResult = false;
};

bool IsMessageBox(HWND hwnd);
// The program's result window, which the driver reads and answers as a message box.
bool IsResultWindow(HWND hwnd);
bool ReadMessageBox(HWND hwnd, MessageBoxInfo& info);
// The first visible message box of the process (pid 0: any) not in `ignore`.
HWND FindMessageBox(DWORD pid, const std::set<HWND>& ignore);
std::wstring ButtonName(int id);  // "OK", "Cancel", "Yes", ... for the standard IDs
bool AnswerMessageBox(const MessageBoxInfo& box, int buttonId, std::wstring& error);
// Which of the platform's message icons the box shows (MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION,
// MB_ICONASTERISK), told apart by the pixels on the screen; 0 when it shows none of them.
int MessageBoxIconStyle(const MessageBoxInfo& box);

// What the screen shows in the client area of a window, rows from the top; empty when it has none.
struct ScreenPicture {
    std::vector<COLORREF> pixels;
    int w = 0, h = 0;
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};
ScreenPicture ClientPixels(HWND window);
std::wstring IconStyleName(int style);

}  // namespace kud
