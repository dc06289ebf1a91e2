#include "dialogs/Form.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/Dpi.h"
#include "platform/EtchedLines.h"
#include "platform/Events.h"
#include "platform/Fonts.h"

namespace {

constexpr UINT kMsgActivated = WM_APP + 1;

struct ClassAndStyle {
    const wchar_t* cls;
    DWORD style;
    DWORD exStyle;
};

ClassAndStyle StyleOf(ControlKind kind) {
    const DWORD child = WS_CHILD | WS_VISIBLE;
    switch (kind) {
    case ControlKind::Button: return {L"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::DefButton: return {L"BUTTON", child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0};
    case ControlKind::Label: return {L"STATIC", child | SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::LabelRight: return {L"STATIC", child | SS_RIGHT | SS_NOPREFIX, 0};
    case ControlKind::LabelCenter: return {L"STATIC", child | SS_CENTER | SS_NOPREFIX, 0};
    case ControlKind::Edit: return {L"EDIT", child | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::EditMulti:
        return {L"EDIT", child | WS_TABSTOP | ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL,
                WS_EX_CLIENTEDGE};
    case ControlKind::CheckBox: return {L"BUTTON", child | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    case ControlKind::Frame: return {L"BUTTON", child | BS_GROUPBOX, 0};
    case ControlKind::Image: return {L"STATIC", child | SS_ICON | SS_CENTERIMAGE | SS_REALSIZECONTROL, 0};
    case ControlKind::Picture: return {L"STATIC", child | SS_OWNERDRAW, 0};
    case ControlKind::ListBox:
        return {L"LISTBOX", child | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE};
    case ControlKind::DropDown: return {L"COMBOBOX", child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    }
    return {L"STATIC", child, 0};
}

// An empty dialog template: the controls come from the form's table, created at WM_INITDIALOG.
struct EmptyTemplate {
    DLGTEMPLATE dlg;
    WORD menu, cls, title;
};

}  // namespace

Form::Form(int widthTwips, int heightTwips, std::vector<ControlSpec> controls)
    : widthTwips_(widthTwips), heightTwips_(heightTwips), controls_(std::move(controls)) {}

Form::~Form() {
    if (hwnd_) Unload();
}

bool Form::Load(HWND owner) {
    owner_ = owner;
    // The window the user was working in gets the keyboard back when a modal form is done (the copy
    // dialog under the agreement, the begin dialog under the path dialog). Taken before the form
    // exists, since placing it may already activate it. Disabling a window takes the focus from it,
    // and a dialog re-activated without a saved focus leaves the keyboard nowhere: the control is
    // remembered too and given back at the end.
    returnTo_ = GetActiveWindow();
    returnFocus_ = GetFocus();
    EmptyTemplate t{};
    t.dlg.style = WindowStyle();
    t.dlg.dwExtendedStyle = WindowExStyle();
    HWND created = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &t.dlg, owner, &Form::DialogProc,
                                              reinterpret_cast<LPARAM>(this));
    return created != nullptr;
}

void Form::ShowModeless() {
    if (!hwnd_) return;
    modal_ = false;
    RegisterModelessWindow(hwnd_);
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
}

void Form::ShowModal() {
    if (!hwnd_) return;
    modal_ = true;
    // Like any modal window: every other window of the run waits until this one is done.
    disabled_.clear();
    std::pair<HWND, std::vector<HWND>*> enumState(hwnd_, &disabled_);
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            auto* self = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(p);
            if (w != self->first && IsWindowVisible(w) && IsWindowEnabled(w)) {
                EnableWindow(w, FALSE);
                self->second->push_back(w);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&enumState));
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    UpdateWindow(hwnd_);
    MSG msg;
    while (hwnd_) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!RouteDialogMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // A loop left by a quit request still owes the other windows their input.
    ReleaseOwners(nullptr);
}

void Form::ReleaseOwners(HWND closing) {
    std::vector<HWND> disabled;
    disabled.swap(disabled_);
    for (HWND w : disabled)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    HWND back = returnTo_, focus = returnFocus_;
    returnTo_ = returnFocus_ = nullptr;
    // Only a window that is still active hands the activation on; the system would otherwise look for
    // an enabled window after the destruction and, with the owners still disabled, find none.
    if (!closing || GetActiveWindow() != closing) return;
    auto usable = [](HWND w) { return w && IsWindow(w) && IsWindowVisible(w) && IsWindowEnabled(w); };
    if (!usable(back)) back = owner_;
    if (!usable(back)) return;
    SetActiveWindow(back);
    if (usable(focus) && (focus == back || IsChild(back, focus)))
        SetFocus(focus);
    else if (GetFocus() != back && !IsChild(back, GetFocus()))
        SetFocus(back);  // a dialog passes it on to its first control
}

void Form::Unload() {
    if (!hwnd_) return;
    HWND w = hwnd_;
    UnregisterModelessWindow(w);
    ForgetEtchedLines(w);
    hwnd_ = nullptr;
    // The windows this one disabled are enabled again before it goes, so the activation falls back to
    // one of them and the keyboard stays with the program.
    if (modal_) ReleaseOwners(w);
    DestroyWindow(w);
}

int Form::Dpi() const { return WindowDpi(hwnd_); }
int Form::Px(int twips) const { return TwipsToPixels(twips, Dpi()); }
int Form::Tw(int pixels) const { return PixelsToTwips(pixels, Dpi()); }

RECT Form::ControlTwips(int id) const {
    RECT r{};
    HWND c = Item(id);
    if (!c) return r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    return RECT{Tw(r.left), Tw(r.top), Tw(r.right), Tw(r.bottom)};
}

void Form::MoveControl(int id, int x, int y, int w, int h) {
    int ox = 0, oy = 0;
    for (const ControlSpec& s : controls_)
        if (s.id == id && s.frame)
            for (const ControlSpec& f : controls_)
                if (f.id == s.frame) ox = f.x, oy = f.y;
    SetWindowPos(Item(id), nullptr, Px(ox + x), Px(oy + y), Px(w), Px(h), SWP_NOZORDER | SWP_NOACTIVATE);
}

int Form::WidthTwips() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return Tw(r.right - r.left);
}
int Form::HeightTwips() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return Tw(r.bottom - r.top);
}
int Form::InnerWidthTwips() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return Tw(r.right);
}
int Form::InnerHeightTwips() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return Tw(r.bottom);
}

void Form::SetSizeTwips(int w, int h) {
    SetWindowPos(hwnd_, nullptr, 0, 0, Px(w), Px(h), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetInnerSizeTwips(int w, int h) {
    RECT r{0, 0, Px(w), Px(h)};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE Form::TextExtentTwips(const std::wstring& text, HWND fontSource) const {
    HDC dc = GetDC(hwnd_);
    HFONT font = fontSource ? reinterpret_cast<HFONT>(SendMessageW(fontSource, WM_GETFONT, 0, 0)) : GetFormFont(hwnd_);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE s{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
    if (old) SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return SIZE{Tw(s.cx), Tw(s.cy)};
}

void Form::FitLabelHeight(int id) {
    HWND c = Item(id);
    RECT r{};
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    std::wstring text = GetText(id);
    HDC dc = GetDC(c);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)));
    RECT calc{0, 0, r.right - r.left, 0};
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(c, dc);
    SetWindowPos(c, nullptr, 0, 0, r.right - r.left, calc.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::FitLabelToText(int id) {
    HWND c = Item(id);
    std::wstring text = GetText(id);
    HDC dc = GetDC(c);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)));
    RECT calc{0, 0, 0, 0};
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(c, dc);
    SetWindowPos(c, nullptr, 0, 0, calc.right + 2, calc.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A lookup by ID asks the window server for the dialog's whole child list; the copy dialog does it
// for every file. A remembered handle is taken only while it is still this dialog's control of that ID.
HWND Form::Item(int id) const {
    auto it = items_.find(id);
    if (it != items_.end() && IsWindow(it->second) && GetParent(it->second) == hwnd_ && GetDlgCtrlID(it->second) == id)
        return it->second;
    HWND item = hwnd_ ? GetDlgItem(hwnd_, id) : nullptr;
    if (item)
        items_[id] = item;
    else
        items_.erase(id);
    return item;
}

void Form::SetText(int id, const std::wstring& text) { SetWindowTextW(Item(id), text.c_str()); }

std::wstring Form::GetText(int id) const {
    HWND c = Item(id);
    int n = GetWindowTextLengthW(c);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(c, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

void Form::SetCaption(const std::wstring& text) { SetWindowTextW(hwnd_, text.c_str()); }

void Form::SetBold(int id, bool bold) {
    HWND c = Item(id);
    HFONT f = reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    if (!f || !GetObjectW(f, sizeof lf, &lf)) return;
    double points = -lf.lfHeight * 72.0 / Dpi();
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(CachedFont(lf.lfFaceName, points, bold, lf.lfItalic, Dpi())),
                 TRUE);
}

void Form::SetFontOf(int id, const std::wstring& name, double points, bool bold) {
    SendMessageW(Item(id), WM_SETFONT, reinterpret_cast<WPARAM>(CachedFont(name, points, bold, false, Dpi())), TRUE);
}

void Form::CreateControls() {
    int dpi = Dpi();
    SetWindowPos(hwnd_, nullptr, 0, 0, Px(widthTwips_), Px(heightTwips_), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Until the language font is applied the controls use the standard dialog font at this DPI.
    HFONT base = CachedFont(L"MS Shell Dlg 2", 8, false, false, dpi);
    SetFormFont(hwnd_, base);
    for (const ControlSpec& s : controls_) {
        int ox = 0, oy = 0;
        if (s.frame)
            for (const ControlSpec& f : controls_)
                if (f.id == s.frame) ox = f.x, oy = f.y;
        ClassAndStyle cs = StyleOf(s.kind);
        int h = s.h;
        if (s.kind == ControlKind::DropDown) h = s.h * 8;  // room for the open list
        HWND c = CreateWindowExW(cs.exStyle, cs.cls, s.name, cs.style | s.extraStyle, Px(ox + s.x), Px(oy + s.y),
                                 Px(s.w), Px(h), hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id)),
                                 GetModuleHandleW(nullptr), nullptr);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(base), FALSE);
        // Controls the form shows no text on keep their name as caption only where it is invisible.
        if (s.kind == ControlKind::Label || s.kind == ControlKind::LabelRight || s.kind == ControlKind::LabelCenter ||
            s.kind == ControlKind::Edit || s.kind == ControlKind::EditMulti || s.kind == ControlKind::Picture)
            SetWindowTextW(c, L"");
        if (s.kind == ControlKind::DefButton) SendMessageW(hwnd_, DM_SETDEFID, static_cast<WPARAM>(s.id), 0);
    }
    // Frames are drawn first so the controls inside them stay on top.
    for (const ControlSpec& s : controls_)
        if (s.kind == ControlKind::Frame)
            SetWindowPos(Item(s.id), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form::PaintShapes(HDC dc) {
    for (const Shape& s : shapes_) {
        if (!s.visible) continue;
        HPEN pen = CreatePen(PS_INSIDEFRAME, std::max(1, s.borderPixels * Dpi() / 96), RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        RECT r{Px(s.twips.left), Px(s.twips.top), Px(s.twips.right), Px(s.twips.bottom)};
        if (s.rounded) {
            int corner = std::min(r.right - r.left, r.bottom - r.top) / 4;
            RoundRect(dc, r.left, r.top, r.right, r.bottom, corner, corner);
        } else {
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
        }
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
}

INT_PTR CALLBACK Form::DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Form* self;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<Form*>(lp);
        SetWindowLongPtrW(hwnd, DWLP_USER, lp);
        self->hwnd_ = hwnd;
    } else {
        self = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (!self || self->hwnd_ != hwnd) return FALSE;
    return self->Route(msg, wp, lp);
}

INT_PTR Form::Route(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    HWND self = hwnd_;
    if (msg != WM_INITDIALOG && OnMessage(msg, wp, lp, &result)) {
        if (IsWindow(self)) SetWindowLongPtrW(self, DWLP_MSGRESULT, result);
        return TRUE;
    }
    switch (msg) {
    case WM_INITDIALOG:
        CreateControls();
        Form_Load();
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && !activated_) {
            activated_ = true;
            PostMessageW(hwnd_, kMsgActivated, 0, 0);
        }
        return FALSE;
    case kMsgActivated:
        Form_Activate();
        return TRUE;
    case WM_COMMAND:
        OnCommand(LOWORD(wp), HIWORD(wp));
        return TRUE;
    case WM_CLOSE:
        if (!Form_QueryUnload()) Unload();
        return TRUE;
    case WM_TIMER:
        OnTimer(wp);
        return TRUE;
    case WM_DESTROY:
        // Destroyed without Unload (the exit path ends the run from inside any dialog): the other
        // windows must not stay disabled behind it.
        if (modal_) ReleaseOwners(nullptr);
        return FALSE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        PaintShapes(dc);
        PaintEtchedLines(hwnd_, dc);
        OnPaint(dc);
        EndPaint(hwnd_, &ps);
        return TRUE;
    }
    default:
        return FALSE;
    }
}
