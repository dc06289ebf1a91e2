#include "Automation.h"

#include "Text.h"
#include "ui/ControlIds.h"

#include <algorithm>

namespace kud {

// ---------------------------------------------------------------- processes

Process::~Process() {
    if (process_)
        CloseHandle(process_);
}

bool Process::Start(const std::wstring& exe, const std::wstring& args, const std::wstring& workDir,
                    std::wstring& error) {
    std::wstring dir = workDir;
    if (dir.empty()) {
        size_t slash = exe.find_last_of(L"\\/");
        dir = slash == std::wstring::npos ? L"" : exe.substr(0, slash + 1);
    }
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!args.empty())
        commandLine += L" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
        error = Printf(L"CreateProcessW(%ls) failed with error %lu", exe.c_str(), GetLastError());
        return false;
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    return true;
}

bool Process::Running() const {
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

bool Process::WaitExit(DWORD timeoutMs, DWORD* exitCode) const {
    if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0)
        return false;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    if (exitCode)
        *exitCode = code;
    return true;
}

void Process::Kill(UINT exitCode) {
    if (Running()) {
        TerminateProcess(process_, exitCode);
        WaitForSingleObject(process_, 5000);
    }
}

// ---------------------------------------------------------------- windows

namespace {

std::wstring ClassOf(HWND hwnd) {
    wchar_t buffer[256] = L"";
    GetClassNameW(hwnd, buffer, 256);
    return buffer;
}

std::wstring TextOrMark(HWND hwnd) {
    std::wstring text;
    if (!ReadText(hwnd, text))
        return L"<no answer to WM_GETTEXT>";
    return text;
}

}  // namespace

bool ReadText(HWND hwnd, std::wstring& text, DWORD timeoutMs) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &length))
        return false;
    std::wstring buffer(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&buffer[0]),
                             SMTO_ABORTIFHUNG, timeoutMs, &copied))
        return false;
    buffer.resize(copied < buffer.size() ? copied : length);
    text = buffer;
    return true;
}

WindowInfo DescribeWindow(HWND hwnd) {
    WindowInfo w;
    w.hwnd = hwnd;
    w.cls = ClassOf(hwnd);
    w.caption = TextOrMark(hwnd);
    GetWindowRect(hwnd, &w.rect);
    w.visible = IsWindowVisible(hwnd) != FALSE;
    w.enabled = IsWindowEnabled(hwnd) != FALSE;
    GetWindowThreadProcessId(hwnd, &w.pid);
    w.style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    w.owner = GetWindow(hwnd, GW_OWNER);
    return w;
}

std::wstring WindowLabel(const WindowInfo& w) {
    return Printf(L"window %ls class %ls caption %ls at (%ld,%ld) size %ldx%ld%ls%ls", HexHandle(w.hwnd).c_str(),
                  Quoted(w.cls).c_str(), Quoted(w.caption).c_str(), w.rect.left, w.rect.top,
                  w.rect.right - w.rect.left, w.rect.bottom - w.rect.top, w.visible ? L"" : L" hidden",
                  w.enabled ? L"" : L" disabled");
}

namespace {
struct EnumTopState {
    DWORD pid;
    bool visibleOnly;
    std::vector<HWND>* out;
};

BOOL CALLBACK EnumTopProc(HWND hwnd, LPARAM param) {
    auto* s = reinterpret_cast<EnumTopState*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if ((s->pid == 0 || pid == s->pid) && (!s->visibleOnly || IsWindowVisible(hwnd)))
        s->out->push_back(hwnd);
    return TRUE;
}

bool CaptionMatches(const WindowQuery& q, const std::wstring& caption) {
    switch (q.captionMatch) {
    case Match::Any: return true;
    case Match::Exact: return caption == q.caption;
    case Match::Prefix: return caption.compare(0, q.caption.size(), q.caption) == 0;
    }
    return false;
}
}  // namespace

std::vector<HWND> TopLevelWindows(DWORD pid, bool visibleOnly) {
    std::vector<HWND> out;
    EnumTopState s{pid, visibleOnly, &out};
    EnumWindows(EnumTopProc, reinterpret_cast<LPARAM>(&s));
    return out;
}

std::wstring WindowQuery::Describe() const {
    std::vector<std::wstring> parts;
    if (!cls.empty())
        parts.push_back(L"class " + Quoted(cls));
    if (captionMatch == Match::Exact)
        parts.push_back(L"caption " + Quoted(caption));
    if (captionMatch == Match::Prefix)
        parts.push_back(L"caption starting with " + Quoted(caption));
    if (childId)
        parts.push_back(Printf(L"holding control %d", childId));
    if (pid)
        parts.push_back(Printf(L"of process %lu", pid));
    return parts.empty() ? L"any window" : Join(parts, L", ");
}

HWND FindTopWindow(const WindowQuery& q) {
    for (HWND h : TopLevelWindows(q.pid, q.visibleOnly)) {
        if (!q.cls.empty() && ClassOf(h) != q.cls)
            continue;
        if (q.captionMatch != Match::Any) {
            std::wstring caption;
            if (!ReadText(h, caption) || !CaptionMatches(q, caption))
                continue;
        }
        if (q.childId && !FindControl(h, q.childId))
            continue;
        return h;
    }
    return nullptr;
}

HWND WaitTopWindow(const WindowQuery& q, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (HWND h = FindTopWindow(q))
            return h;
        if (GetTickCount() - start >= timeoutMs)
            return nullptr;
        Sleep(50);
    }
}

// ---------------------------------------------------------------- controls

namespace {
BOOL CALLBACK EnumChildProc(HWND hwnd, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> out;
    EnumChildWindows(parent, EnumChildProc, reinterpret_cast<LPARAM>(&out));
    return out;
}
}  // namespace

bool IsCheckable(DWORD style) {
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return true;
    default:
        return false;
    }
}

int CheckState(HWND hwnd) {
    if (!IEquals(ClassOf(hwnd), L"Button") || !IsCheckable(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE))))
        return -1;
    DWORD_PTR state = 0;
    if (!SendMessageTimeoutW(hwnd, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state))
        return -1;
    return static_cast<int>(state);
}

std::vector<ControlInfo> ListControls(HWND parent) {
    std::vector<ControlInfo> out;
    for (HWND h : Descendants(parent)) {
        ControlInfo c;
        c.hwnd = h;
        c.id = static_cast<int>(GetDlgCtrlID(h));
        c.cls = ClassOf(h);
        c.text = TextOrMark(h);
        c.enabled = IsWindowEnabled(h) != FALSE;
        c.visible = IsWindowVisible(h) != FALSE;
        c.style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
        c.checked = CheckState(h);
        GetWindowRect(h, &c.rect);
        out.push_back(c);
    }
    return out;
}

std::wstring ControlLabel(const ControlInfo& c) {
    std::wstring s = Printf(L"control %d %ls %ls%ls%ls", c.id, c.cls.c_str(), Quoted(c.text).c_str(),
                            c.enabled ? L"" : L" disabled", c.visible ? L"" : L" hidden");
    if (c.checked >= 0)
        s += c.checked == BST_CHECKED ? L" checked" : c.checked == BST_UNCHECKED ? L" unchecked" : L" indeterminate";
    s += Printf(L" at (%ld,%ld) size %ldx%ld", c.rect.left, c.rect.top, c.rect.right - c.rect.left,
                c.rect.bottom - c.rect.top);
    return s;
}

HWND FindControl(HWND parent, int id) {
    for (HWND h : Descendants(parent))
        if (GetDlgCtrlID(h) == id)
            return h;
    return nullptr;
}

namespace {
std::vector<std::wstring> ReadItems(HWND hwnd, UINT countMsg, UINT lengthMsg, UINT textMsg) {
    std::vector<std::wstring> items;
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutW(hwnd, countMsg, 0, 0, SMTO_ABORTIFHUNG, 2000, &count) ||
        static_cast<LONG_PTR>(count) < 0)
        return items;
    for (DWORD_PTR i = 0; i < count; ++i) {
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(hwnd, lengthMsg, i, 0, SMTO_ABORTIFHUNG, 2000, &length) ||
            static_cast<LONG_PTR>(length) < 0) {
            items.push_back(L"<unreadable item>");
            continue;
        }
        std::wstring buffer(length + 1, L'\0');
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(hwnd, textMsg, i, reinterpret_cast<LPARAM>(&buffer[0]), SMTO_ABORTIFHUNG, 2000, &copied);
        buffer.resize(static_cast<LONG_PTR>(copied) >= 0 && copied <= length ? copied : length);
        items.push_back(buffer);
    }
    return items;
}

int ReadSelection(HWND hwnd, UINT msg) {
    DWORD_PTR sel = 0;
    if (!SendMessageTimeoutW(hwnd, msg, 0, 0, SMTO_ABORTIFHUNG, 2000, &sel))
        return -1;
    return static_cast<int>(static_cast<LONG_PTR>(sel));
}
}  // namespace

std::vector<std::wstring> ListBoxItems(HWND listBox) {
    return ReadItems(listBox, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

std::vector<std::wstring> ComboBoxItems(HWND comboBox) {
    return ReadItems(comboBox, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

int ListBoxSelection(HWND listBox) { return ReadSelection(listBox, LB_GETCURSEL); }
int ComboBoxSelection(HWND comboBox) { return ReadSelection(comboBox, CB_GETCURSEL); }

bool ClickButton(HWND button, std::wstring& error) {
    if (!IsWindow(button)) {
        error = L"the button does not exist";
        return false;
    }
    if (!IsWindowVisible(button)) {
        error = L"the button is hidden";
        return false;
    }
    if (!IsWindowEnabled(button)) {
        error = L"the button is disabled";
        return false;
    }
    if (!PostMessageW(button, BM_CLICK, 0, 0)) {
        error = Printf(L"PostMessage(BM_CLICK) failed with error %lu", GetLastError());
        return false;
    }
    return true;
}

bool SetEditText(HWND edit, const std::wstring& text, std::wstring& error) {
    DWORD_PTR ok = 0;
    if (!SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                             5000, &ok)) {
        error = L"no answer to WM_SETTEXT";
        return false;
    }
    if (!ok) {
        error = L"WM_SETTEXT was refused";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- keys

HWND FocusedControl(HWND window) {
    GUITHREADINFO gti{};
    gti.cbSize = sizeof gti;
    DWORD tid = GetWindowThreadProcessId(window, nullptr);
    if (!GetGUIThreadInfo(tid, &gti) || !gti.hwndFocus)
        return nullptr;
    if (gti.hwndFocus == window || IsChild(window, gti.hwndFocus))
        return gti.hwndFocus;
    return nullptr;
}

namespace {
LPARAM KeyParam(UINT vk, bool up, bool extended) {
    UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    LPARAM lp = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
    if (extended)
        lp |= 1 << 24;
    if (up)
        lp |= (static_cast<LPARAM>(1) << 30) | (static_cast<LPARAM>(1) << 31);
    return lp;
}

bool IsExtendedKey(UINT vk) {
    switch (vk) {
    case VK_END: case VK_HOME: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_PRIOR: case VK_NEXT: case VK_INSERT: case VK_DELETE:
        return true;
    default:
        return false;
    }
}

struct ModifierKey {
    unsigned flag;
    UINT vk;
};
const ModifierKey kModifierKeys[] = {{kCtrl, VK_CONTROL}, {kShift, VK_SHIFT}, {kAlt, VK_MENU}};
}  // namespace

std::wstring KeyName(UINT vk, unsigned modifiers) {
    std::wstring name;
    if (modifiers & kCtrl) name += L"Ctrl+";
    if (modifiers & kShift) name += L"Shift+";
    if (modifiers & kAlt) name += L"Alt+";
    switch (vk) {
    case VK_RETURN: return name + L"Enter";
    case VK_ESCAPE: return name + L"Esc";
    case VK_END: return name + L"End";
    case VK_HOME: return name + L"Home";
    case VK_TAB: return name + L"Tab";
    case VK_SPACE: return name + L"Space";
    case VK_NEXT: return name + L"PageDown";
    case VK_PRIOR: return name + L"PageUp";
    case VK_DOWN: return name + L"Down";
    case VK_UP: return name + L"Up";
    default:
        if ((vk >= L'0' && vk <= L'9') || (vk >= L'A' && vk <= L'Z'))
            return name + static_cast<wchar_t>(vk);
        return name + Printf(L"VK_%02X", vk);
    }
}

bool PressKey(HWND window, UINT vk, unsigned modifiers, std::wstring& error, HWND* posted) {
    if (!IsWindow(window)) {
        error = L"the window does not exist";
        return false;
    }
    HWND target = FocusedControl(window);
    if (!target)
        target = window;
    if (posted)
        *posted = target;
    DWORD tid = GetWindowThreadProcessId(window, nullptr);
    // The receiving control asks GetKeyState for Ctrl and Shift; posted messages do not change that state,
    // so the modifiers are set in the key state the two threads share while attached.
    bool attached = false;
    BYTE saved[256]{};
    if (modifiers) {
        attached = AttachThreadInput(GetCurrentThreadId(), tid, TRUE) != FALSE;
        if (!attached) {
            error = Printf(L"AttachThreadInput failed with error %lu", GetLastError());
            return false;
        }
        GetKeyboardState(saved);
        BYTE state[256];
        memcpy(state, saved, sizeof state);
        for (const ModifierKey& m : kModifierKeys)
            if (modifiers & m.flag) {
                state[m.vk] |= 0x80;
                PostMessageW(target, m.flag == kAlt ? WM_SYSKEYDOWN : WM_KEYDOWN, m.vk, KeyParam(m.vk, false, false));
            }
        SetKeyboardState(state);
    }
    const UINT down = (modifiers & kAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    const UINT up = (modifiers & kAlt) ? WM_SYSKEYUP : WM_KEYUP;
    bool ok = PostMessageW(target, down, vk, KeyParam(vk, false, IsExtendedKey(vk))) &&
              PostMessageW(target, up, vk, KeyParam(vk, true, IsExtendedKey(vk)));
    if (!ok)
        error = Printf(L"PostMessage failed with error %lu", GetLastError());
    if (modifiers) {
        // Let the target thread take the key while the modifiers are still down.
        Sleep(300);
        for (const ModifierKey& m : kModifierKeys)
            if (modifiers & m.flag)
                PostMessageW(target, m.flag == kAlt ? WM_SYSKEYUP : WM_KEYUP, m.vk, KeyParam(m.vk, true, false));
        SetKeyboardState(saved);
        if (attached)
            AttachThreadInput(GetCurrentThreadId(), tid, FALSE);
    }
    return ok;
}

// ---------------------------------------------------------------- message boxes

namespace {
const int kMessageTextId = 0xFFFF;
const int kStandardButtons[] = {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDTRYAGAIN, IDCONTINUE};
}  // namespace

bool IsResultWindow(HWND hwnd) {
    HWND list = GetDlgItem(hwnd, IDC_RESULT_LIST);
    return ClassOf(hwnd) == L"#32770" && list && IEquals(ClassOf(list), L"ListBox") && GetDlgItem(hwnd, IDC_RESULT_OK);
}

bool IsMessageBox(HWND hwnd) {
    if (ClassOf(hwnd) != L"#32770")
        return false;
    HWND text = GetDlgItem(hwnd, kMessageTextId);
    return (text && IEquals(ClassOf(text), L"Static")) || IsResultWindow(hwnd);
}

namespace {

bool ReadResultWindow(HWND hwnd, MessageBoxInfo& info) {
    info = MessageBoxInfo{};
    info.hwnd = hwnd;
    info.isResult = true;
    std::wstring after;
    if (!ReadText(hwnd, info.title) || !ReadText(GetDlgItem(hwnd, IDC_RESULT_LBLTEXT), info.text) ||
        !ReadText(GetDlgItem(hwnd, IDC_RESULT_LBLAFTER), after))
        return false;
    HWND list = GetDlgItem(hwnd, IDC_RESULT_LIST);
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &count))
        return false;
    for (DWORD_PTR i = 0; i < count; ++i) {
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(list, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, 2000, &length))
            return false;
        // A list box of another process answers LB_GETTEXT into this one's buffer: Wine marshals it.
        std::wstring entry(length + 1, L'\0');
        DWORD_PTR got = 0;
        SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&entry[0]), SMTO_ABORTIFHUNG, 2000, &got);
        entry.resize(got);
        info.text += L"\n" + entry;
    }
    if (!after.empty() && IsWindowVisible(GetDlgItem(hwnd, IDC_RESULT_LBLAFTER)))
        info.text += L"\n\n" + after;
    HWND ok = GetDlgItem(hwnd, IDC_RESULT_OK);
    MessageBoxButton button;
    button.id = IDOK;
    ReadText(ok, button.text);
    button.isDefault = (static_cast<DWORD>(GetWindowLongPtrW(ok, GWL_STYLE)) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    RECT r;
    GetWindowRect(ok, &r);
    button.left = r.left;
    info.buttons.push_back(button);
    if (button.isDefault)
        info.defaultId = IDOK;
    DWORD_PTR icon = 0;
    SendMessageTimeoutW(GetDlgItem(hwnd, IDC_RESULT_IMG), STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &icon);
    info.hasIcon = icon != 0;
    return true;
}

}  // namespace

std::wstring ButtonName(int id) {
    switch (id) {
    case IDOK: return L"OK";
    case IDCANCEL: return L"Cancel";
    case IDABORT: return L"Abort";
    case IDRETRY: return L"Retry";
    case IDIGNORE: return L"Ignore";
    case IDYES: return L"Yes";
    case IDNO: return L"No";
    case IDTRYAGAIN: return L"Try Again";
    case IDCONTINUE: return L"Continue";
    default: return Printf(L"button %d", id);
    }
}

bool ReadMessageBox(HWND hwnd, MessageBoxInfo& info) {
    if (!IsMessageBox(hwnd))
        return false;
    if (IsResultWindow(hwnd))
        return ReadResultWindow(hwnd, info);
    info = MessageBoxInfo{};
    info.hwnd = hwnd;
    if (!ReadText(hwnd, info.title) || !ReadText(GetDlgItem(hwnd, kMessageTextId), info.text))
        return false;
    for (int id : kStandardButtons) {
        HWND b = GetDlgItem(hwnd, id);
        if (!b || !IsWindowVisible(b))
            continue;
        MessageBoxButton button;
        button.id = id;
        ReadText(b, button.text);
        DWORD style = static_cast<DWORD>(GetWindowLongPtrW(b, GWL_STYLE));
        button.isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        RECT r;
        GetWindowRect(b, &r);
        button.left = r.left;
        info.buttons.push_back(button);
    }
    // In the order the user sees them, left to right.
    std::stable_sort(info.buttons.begin(), info.buttons.end(),
                     [](const MessageBoxButton& x, const MessageBoxButton& y) { return x.left < y.left; });
    // The default button carries the default push-button style; a message box keeps the dialog's own
    // default ID at IDOK whatever button it made the default.
    for (const MessageBoxButton& b : info.buttons)
        if (b.isDefault)
            info.defaultId = b.id;
    DWORD_PTR defId = 0;
    if (!info.defaultId && SendMessageTimeoutW(hwnd, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 2000, &defId) &&
        HIWORD(defId) == DC_HASDEFID)
        info.defaultId = LOWORD(defId);
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        DWORD style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        if (IEquals(ClassOf(child), L"Static") && (style & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child)) {
            DWORD_PTR icon = 0;
            SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &icon);
            info.hasIcon = info.hasIcon || icon != 0;
        }
    }
    return true;
}

HWND FindMessageBox(DWORD pid, const std::set<HWND>& ignore) {
    for (HWND h : TopLevelWindows(pid, true))
        if (!ignore.count(h) && IsMessageBox(h))
            return h;
    return nullptr;
}

namespace {

// The pixels of a rectangle of the screen (bottom-up rows of 32-bit colours).
std::vector<COLORREF> Pixels(HDC source, int x, int y, int w, int h) {
    std::vector<COLORREF> pixels(static_cast<size_t>(w) * h);
    HDC mem = CreateCompatibleDC(source);
    HBITMAP bmp = CreateCompatibleBitmap(source, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, source, x, y, SRCCOPY);
    SelectObject(mem, old);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    GetDIBits(mem, bmp, 0, h, pixels.data(), &bi, DIB_RGB_COLORS);
    DeleteObject(bmp);
    DeleteDC(mem);
    return pixels;
}

bool Near(COLORREF a, COLORREF b) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a & 0xFF, b & 0xFF) + d((a >> 8) & 0xFF, (b >> 8) & 0xFF) + d((a >> 16) & 0xFF, (b >> 16) & 0xFF) < 48;
}

}  // namespace

ScreenPicture ClientPixels(HWND window) {
    ScreenPicture picture;
    RECT r{};
    if (!GetClientRect(window, &r) || r.right <= 0 || r.bottom <= 0) return picture;
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    std::vector<COLORREF> bottomUp = Pixels(screen, origin.x, origin.y, r.right, r.bottom);
    ReleaseDC(nullptr, screen);
    picture.w = r.right;
    picture.h = r.bottom;
    picture.pixels.resize(bottomUp.size());
    // GetDIBits gives 0x00RRGGBB; a COLORREF is 0x00BBGGRR.
    for (int y = 0; y < picture.h; ++y)
        for (int x = 0; x < picture.w; ++x) {
            const COLORREF p = bottomUp[static_cast<size_t>(picture.h - 1 - y) * picture.w + x];
            picture.pixels[static_cast<size_t>(y) * picture.w + x] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    return picture;
}

// An icon handle belongs to the process that loaded it, so the box's icon cannot be asked for its
// image: what the box painted is compared with each system icon drawn here on the box's background.
int MessageBoxIconStyle(const MessageBoxInfo& box) {
    HWND iconControl = nullptr;
    for (HWND child = GetWindow(box.hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        DWORD style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        if (IEquals(ClassOf(child), L"Static") && (style & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child))
            iconControl = child;
    }
    if (!iconControl)
        return 0;
    RECT r;
    GetWindowRect(iconControl, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return 0;
    // Painted by now, as a user would see it.
    RedrawWindow(box.hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(200);
    HDC screen = GetDC(nullptr);
    const std::vector<COLORREF> shown = Pixels(screen, r.left, r.top, w, h);
    const COLORREF background = shown.back();  // the top right corner, which no system icon covers
    const struct {
        int style;
        LPCWSTR id;
    } candidates[] = {{MB_ICONHAND, IDI_HAND}, {MB_ICONQUESTION, IDI_QUESTION},
                      {MB_ICONEXCLAMATION, IDI_EXCLAMATION}, {MB_ICONASTERISK, IDI_ASTERISK}};
    int best = 0;
    size_t bestDiff = shown.size();
    for (const auto& c : candidates) {
        HDC mem = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = SelectObject(mem, bmp);
        HBRUSH brush = CreateSolidBrush(background & 0xFFFFFF);
        RECT all = {0, 0, w, h};
        FillRect(mem, &all, brush);
        DeleteObject(brush);
        DrawIconEx(mem, 0, 0, LoadIconW(nullptr, c.id), 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
        const std::vector<COLORREF> drawn = Pixels(mem, 0, 0, w, h);
        SelectObject(mem, old);
        size_t diff = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            if (!Near(shown[i] & 0xFFFFFF, drawn[i] & 0xFFFFFF))
                ++diff;
        DeleteObject(bmp);
        DeleteDC(mem);
        if (diff < bestDiff) {
            bestDiff = diff;
            best = c.style;
        }
    }
    ReleaseDC(nullptr, screen);
    // Another icon differs in far more than a tenth of its pixels.
    return bestDiff * 10 < shown.size() ? best : 0;
}

std::wstring IconStyleName(int style) {
    switch (style) {
    case MB_ICONHAND: return L"the stop icon (16)";
    case MB_ICONQUESTION: return L"the question icon (32)";
    case MB_ICONEXCLAMATION: return L"the exclamation icon (48)";
    case MB_ICONASTERISK: return L"the information icon (64)";
    default: return L"no system icon";
    }
}

bool AnswerMessageBox(const MessageBoxInfo& box, int buttonId, std::wstring& error) {
    for (const MessageBoxButton& b : box.buttons)
        if (b.id == buttonId)
            return ClickButton(GetDlgItem(box.hwnd, box.isResult ? IDC_RESULT_OK : buttonId), error);
    error = L"the message box has no " + ButtonName(buttonId) + L" button";
    return false;
}

}  // namespace kud
