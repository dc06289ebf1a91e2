// frmResult: the end of the run with a list of files, in a window that fits the screen whatever the list.
#include "wizard/frmResult.h"

#include <algorithm>

#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "ui/LabelFit.h"
#include "runstate/RunContext.h"
#include "platform/Scoped.h"
#include "text/Text.h"

namespace {

constexpr int kMargin = 240;
constexpr int kIconSize = 480;
constexpr int kGap = 180;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 420;

const wchar_t* IconFor(int icon) {
    switch (icon) {
    case kIconStop: return IDI_HAND;
    case kIconExclamation: return IDI_EXCLAMATION;
    default: return IDI_ASTERISK;
    }
}

// The work area of the monitor the window is on (the screen without the task bar), in pixels.
RECT WorkArea(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info)) return info.rcWork;
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return r;
}

// The widest entry in the list's font, in pixels, so that the list scrolls sideways to its end.
int WidestEntry(HWND list, const std::vector<std::wstring>& entries) {
    ScopedGetDC dc(list);
    HGDIOBJ old = SelectObject(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (const std::wstring& e : entries) {
        SIZE size{};
        GetTextExtentPoint32W(dc.Get(), e.c_str(), static_cast<int>(e.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    SelectObject(dc.Get(), old);
    return widest;
}

}  // namespace

frmResult::frmResult(const ResultBox& box)
    : Form(kDesignWidth, kDesignHeight,
           {
               {L"imgResult", ControlKind::Image, IDC_RESULT_IMG, kMargin, kMargin, kIconSize, kIconSize},
               {L"lblText", ControlKind::Label, IDC_RESULT_LBLTEXT, 960, kMargin, 7200, 255},
               {L"lstFiles", ControlKind::ListBox, IDC_RESULT_LIST, kMargin, 1200, 7920, 1800, WS_HSCROLL},
               {L"lblAfter", ControlKind::Label, IDC_RESULT_LBLAFTER, kMargin, 3100, 7920, 255},
               {L"cmdOK", ControlKind::DefButton, IDC_RESULT_OK, 6945, 3500, kButtonWidth, kButtonHeight},
           }),
      box_(box) {}

void frmResult::Form_Load() {
    ApplyLanguageFont(hwnd_);
    SetCaption(box_.title);
    SetTexts({{IDC_RESULT_OK, L"resBTNOK"}}, LookupText);
    SendMessageW(Item(IDC_RESULT_IMG), STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IconFor(box_.icon))), 0);
    PaintLabelWithMargin(Item(IDC_RESULT_LBLTEXT));
    PaintLabelWithMargin(Item(IDC_RESULT_LBLAFTER));
    SetText(IDC_RESULT_LBLTEXT, box_.text);
    SetText(IDC_RESULT_LBLAFTER, box_.after);
    if (box_.after.empty()) ShowWindow(Item(IDC_RESULT_LBLAFTER), SW_HIDE);
    HWND list = Item(IDC_RESULT_LIST);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (const std::wstring& entry : box_.list)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // A little beyond the widest path, so its last letter is not under the edge.
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(WidestEntry(list, box_.list) + Px(120)), 0);
    SendMessageW(list, LB_SETCURSEL, 0, 0);

    const RECT work = WorkArea(hwnd_);
    const int workHeight = work.bottom - work.top;
    int rows = std::clamp(static_cast<int>(box_.list.size()), kFewestRows, kMostRows);
    int height = LayOut(rows);
    // A small screen gets a shorter list rather than a window whose button is off the screen.
    while (height > workHeight && rows > kFewestRows) height = LayOut(--rows);

    RECT r{};
    GetWindowRect(hwnd_, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int left = work.left + std::max(0L, (work.right - work.left - w) / 2);
    const int top = work.top + std::max(0, (workHeight - h) / 2);
    SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int frmResult::LayOut(int rows) {
    const RECT work = WorkArea(hwnd_);
    // As wide as the design where there is room; on a narrow screen as wide as the screen allows, the
    // frame of the window included.
    SetInnerSizeTwips(kDesignWidth, kDesignHeight);
    const int frame = WidthTwips() - InnerWidthTwips();
    const int width = std::min(kDesignWidth, Tw(work.right - work.left) - frame);
    const int textLeft = kMargin + kIconSize + kMargin;

    MoveControl(IDC_RESULT_LBLTEXT, textLeft, kMargin, width - textLeft - kMargin, 255);
    FitWrappedLabelHeight(Item(IDC_RESULT_LBLTEXT));
    const RECT text = ControlTwips(IDC_RESULT_LBLTEXT);
    int y = std::max<int>(text.bottom, kMargin + kIconSize) + kGap;

    HWND list = Item(IDC_RESULT_LIST);
    const int itemHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const int listPixels = itemHeight * rows + GetSystemMetrics(SM_CYHSCROLL) + 2 * GetSystemMetrics(SM_CYEDGE);
    MoveControl(IDC_RESULT_LIST, kMargin, y, width - 2 * kMargin, Tw(listPixels) + 1);
    y = ControlTwips(IDC_RESULT_LIST).bottom + kGap;

    if (!box_.after.empty()) {
        MoveControl(IDC_RESULT_LBLAFTER, kMargin, y, width - 2 * kMargin, 255);
        FitWrappedLabelHeight(Item(IDC_RESULT_LBLAFTER));
        y = ControlTwips(IDC_RESULT_LBLAFTER).bottom + kGap;
    }
    MoveControl(IDC_RESULT_OK, width - kMargin - kButtonWidth, y, kButtonWidth, kButtonHeight);
    SetInnerSizeTwips(width, y + kButtonHeight + kMargin);

    RECT r{};
    GetWindowRect(hwnd_, &r);
    return r.bottom - r.top;
}

void frmResult::Form_Activate() {
    // The end of a long copy may find the shell in front; the result must not hide behind it.
    SetForegroundWindow(hwnd_);
    SetFocus(Item(IDC_RESULT_OK));
}

void frmResult::RouteCommand(int id, int code) {
    if ((id == IDC_RESULT_OK && code == BN_CLICKED) || id == IDOK || id == IDCANCEL) Unload();
}

int ShowResultWindow(const ResultBox& box) {
    frmResult form(box);
    if (!form.ShowModal(Run().windows.MainWindow)) return 0;
    return kAnswerOK;
}
