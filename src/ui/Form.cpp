#include "ui/Form.h"

#include "platform/Dpi.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/Scoped.h"

namespace {

constexpr UINT kMsgActivated = WM_APP + 1;
constexpr UINT kResize = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;

// An empty dialog template: the controls come from the form's table, created at WM_INITDIALOG.
struct EmptyTemplate {
    DLGTEMPLATE dlg;
    WORD menu, cls, title;
};

}  // namespace

Form::Form(int widthTwips, int heightTwips, std::vector<ControlSpec> controls)
    : widthTwips_(widthTwips), heightTwips_(heightTwips), controls_(std::move(controls)) {}

Form::~Form() {
    // No virtual call from here: the derived parts are gone. The window is let go of first, so that
    // none of its last messages reaches this half-destroyed form, then destroyed as Unload does.
    if (!hwnd_) return;
    HWND w = hwnd_;
    hwnd_ = nullptr;
    UnregisterModelessWindow(w);
    if (modal_) owners_.Release(w, owner_);
    DestroyWindow(w);
}

bool Form::Load(HWND owner) {
    owner_ = owner;
    // The window the user was working in gets the keyboard back when a modal form is done (the copy
    // dialog under the agreement, the begin dialog under the path dialog).
    owners_.RememberActive();
    EmptyTemplate t{};
    t.dlg.style = WindowStyle();
    t.dlg.dwExtendedStyle = WindowExStyle();
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &t.dlg, owner, &Form::DialogProc,
                                      reinterpret_cast<LPARAM>(this)) != nullptr;
}

void Form::ShowModeless() {
    if (!hwnd_) return;
    modal_ = false;
    RegisterModelessWindow(hwnd_);
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
}

bool Form::ShowModal(HWND owner) {
    if (!Load(owner)) return false;
    if (!hwnd_) return true;  // it unloaded itself while loading
    modal_ = true;
    // Like any modal window: every other window of the run waits until this one is done.
    owners_.DisableAllBut(hwnd_);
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
    owners_.Release(nullptr, owner_);
    return true;
}

void Form::Forget() {
    UnregisterModelessWindow(hwnd_);
    Form_Unload();
    hwnd_ = nullptr;
}

void Form::Unload() {
    if (!hwnd_) return;
    HWND w = hwnd_;
    Forget();
    // The windows this one disabled are enabled again before it goes, so the activation falls back to
    // one of them and the keyboard stays with the program.
    if (modal_) owners_.Release(w, owner_);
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
    POINT o = FrameOrigin(controls_, id);
    SetWindowPos(Item(id), nullptr, Px(o.x + x), Px(o.y + y), Px(w), Px(h), SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE Form::OuterPixels() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}
SIZE Form::InnerPixels() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return SIZE{r.right, r.bottom};
}
int Form::WidthTwips() const { return Tw(OuterPixels().cx); }
int Form::HeightTwips() const { return Tw(OuterPixels().cy); }
int Form::InnerWidthTwips() const { return Tw(InnerPixels().cx); }
int Form::InnerHeightTwips() const { return Tw(InnerPixels().cy); }

void Form::SetSizeTwips(int w, int h) { SetWindowPos(hwnd_, nullptr, 0, 0, Px(w), Px(h), kResize); }

void Form::SetInnerSizeTwips(int w, int h) {
    using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static auto adjustForDpi = reinterpret_cast<AdjustForDpiFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    RECT r{0, 0, Px(w), Px(h)};
    auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    if (!adjustForDpi || !adjustForDpi(&r, style, FALSE, exStyle, static_cast<UINT>(Dpi())))
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, kResize);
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

void Form::SetTexts(std::initializer_list<ControlText> texts, TextLookup lookup) {
    for (const ControlText& t : texts) {
        if (t.id == kFormCaption)
            SetCaption(lookup(t.key));
        else
            SetText(t.id, lookup(t.key));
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
    if (msg != WM_INITDIALOG && RouteMessage(msg, wp, lp, &result)) {
        if (IsWindow(self)) SetWindowLongPtrW(self, DWLP_MSGRESULT, result);
        return TRUE;
    }
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowPos(hwnd_, nullptr, 0, 0, Px(widthTwips_), Px(heightTwips_), kResize);
        // Until the language font is applied the controls use the standard dialog font at this DPI.
        HFONT base = CachedFont(L"MS Shell Dlg 2", 8, false, false, Dpi());
        SetFormFont(hwnd_, base);
        CreateControls(hwnd_, controls_, Dpi(), base);
        Form_Load();
        return TRUE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && !activated_) {
            activated_ = true;
            PostMessageW(hwnd_, kMsgActivated, 0, 0);
        }
        return FALSE;
    case kMsgActivated: Form_Activate(); return TRUE;
    case WM_COMMAND: RouteCommand(LOWORD(wp), HIWORD(wp)); return TRUE;
    case WM_CLOSE:
        if (!Form_QueryUnload()) Unload();
        return TRUE;
    case WM_DESTROY:
        // Destroyed without Unload (the exit path ends the run from inside any dialog): the other
        // windows must not stay disabled behind it, and the form must not hold on to it.
        Forget();
        if (modal_) owners_.Release(nullptr, owner_);
        return FALSE;
    case WM_PAINT: {
        ScopedPaint paint(hwnd_);
        Form_Paint(paint.Get());
        return TRUE;
    }
    default: return FALSE;
    }
}
