// frmMessage: the wait message the driver shows around work that takes time.
#include "dialogs/frmMessage.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "dialogs/ControlIds.h"
#include "dialogs/Dialogs.h"
#include "driver/RunContext.h"
#include "platform/DialogPlacement.h"
#include "text/Text.h"

namespace {
std::unique_ptr<frmMessage>& Current() {
    static std::unique_ptr<frmMessage> form;
    return form;
}
}  // namespace

frmMessage::frmMessage()
    : Form(kDesignWidth, kDesignHeight,
           {
               {L"imgMsg", ControlKind::Image, IDC_MSG_IMG, 276, 204, 384, 384},
               {L"lblMsg", ControlKind::Label, IDC_MSG_LBL, 945, 360, 4110, 255},
           }) {}

void frmMessage::Form_Load() {
    ApplyLanguageFont(hwnd_);
    SetSizeTwips(kDesignWidth + WidthTwips() - InnerWidthTwips(), kDesignHeight + HeightTwips() - InnerHeightTwips());
    SetCaption(L"");
    PaintLabelWithMargin(Item(IDC_MSG_LBL));
    SendMessageW(Item(IDC_MSG_IMG), STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_INFORMATION)), 0);
}

void frmMessage::LayOut(const std::wstring& text) {
    SetText(IDC_MSG_LBL, text);
    FitWrappedLabelHeight(Item(IDC_MSG_LBL));
    int inner = InnerHeightTwips();
    for (int id : {IDC_MSG_IMG, IDC_MSG_LBL}) {
        RECT r = ControlTwips(id);
        int height = r.bottom - r.top;
        MoveControl(id, r.left, (inner - height) / 2, r.right - r.left, height);
    }
}

frmMessage* CurrentWaitMessage() { return Current().get(); }

namespace {

std::wstring WindowText(HWND w) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
    return text;
}

UINT DrawFlagsOf(HWND label) {
    LONG_PTR style = GetWindowLongPtrW(label, GWL_STYLE);
    UINT flags = DT_WORDBREAK | DT_EXPANDTABS;
    if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
    switch (style & SS_TYPEMASK) {
    case SS_RIGHT: flags |= DT_RIGHT; break;
    case SS_CENTER: flags |= DT_CENTER; break;
    default: break;
    }
    return flags;
}

// The text as it is painted: wrapped short of the right edge. With DT_CALCRECT it only measures and
// returns the rectangle the text needs.
RECT DrawLabelText(HWND label, HDC dc, RECT area, UINT extra) {
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    area.right -= LabelMarginPixels(label);
    std::wstring text = WindowText(label);
    if (text.empty() && (extra & DT_CALCRECT)) text = L" ";
    DrawTextW(dc, text.c_str(), -1, &area, DrawFlagsOf(label) | extra);
    SelectObject(dc, old);
    return area;
}

void PaintLabel(HWND w, HDC dc) {
    RECT rc;
    GetClientRect(w, &rc);
    // The colours the dialog gives its static controls.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(w), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(w)));
    FillRect(dc, &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(w)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // DT_NOCLIP: the ink that runs past the measured text belongs in the margin.
    DrawLabelText(w, dc, rc, DT_NOCLIP);
}

LRESULT CALLBACK LabelProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        PaintLabel(w, dc);
        EndPaint(w, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: PaintLabel(w, reinterpret_cast<HDC>(wp)); return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
        // The static control paints these changes at once in its own way; paint them again.
        LRESULT r = DefSubclassProc(w, msg, wp, lp);
        InvalidateRect(w, nullptr, TRUE);
        return r;
    }
    case WM_NCDESTROY: RemoveWindowSubclass(w, &LabelProc, 1); break;
    }
    return DefSubclassProc(w, msg, wp, lp);
}

}  // namespace

void PaintLabelWithMargin(HWND label) {
    if (label) SetWindowSubclass(label, &LabelProc, 1, 0);
}

int LabelMarginPixels(HWND label) {
    RECT rc{};
    GetClientRect(label, &rc);
    // About three per cent, what the widest script needs, and never less than two pixels.
    return std::max(2L, rc.right / 32);
}

void FitWrappedLabelHeight(HWND label) {
    RECT rc{};
    GetClientRect(label, &rc);
    HDC dc = GetDC(label);
    RECT needed = DrawLabelText(label, dc, RECT{0, 0, rc.right, 0}, DT_CALCRECT);
    ReleaseDC(label, dc);
    SetWindowPos(label, nullptr, 0, 0, rc.right, needed.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveControlsDown(HWND form, int fromTopPx, int byPx) {
    struct Move {
        HWND form;
        int fromTop, by;
    } move{form, fromTopPx, byPx};
    EnumChildWindows(
        form,
        [](HWND child, LPARAM p) -> BOOL {
            const auto* m = reinterpret_cast<const Move*>(p);
            if (GetParent(child) != m->form) return TRUE;
            RECT r{};
            GetWindowRect(child, &r);
            MapWindowPoints(nullptr, m->form, reinterpret_cast<POINT*>(&r), 2);
            if (r.top >= m->fromTop)
                SetWindowPos(child, nullptr, r.left, r.top + m->by, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&move));
}

void FitSingleLineLabel(HWND label) {
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    std::wstring text = WindowText(label);
    RECT calc{0, 0, 0, 0};
    UINT prefix = (GetWindowLongPtrW(label, GWL_STYLE) & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE | prefix);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    int width = calc.right + 2 + std::max(2L, calc.right / 32);
    SetWindowPos(label, nullptr, 0, 0, width, calc.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowWaitMessage(const std::wstring& text) {
    CloseWaitMessage();
    auto form = std::make_unique<frmMessage>();
    if (!form->Load(Ctx().MainWindow)) return;
    form->LayOut(text);
    CenterDialog(form->Hwnd());
    form->ShowModeless();
    RedrawWindow(form->Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Current() = std::move(form);
}

void CloseWaitMessage() { Current().reset(); }
