// frmBegin: the destination, the backup option and the button that starts the update.
#include "wizard/frmBegin.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "wizard/Bitmap32.h"
#include "ui/ControlFonts.h"
#include "ui/LabelFit.h"
#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "install/DestDirs.h"
#include "platform/DialogPlacement.h"
#include "platform/EtchedLines.h"
#include "platform/Events.h"
#include "platform/Scoped.h"
#include "text/Text.h"

namespace {

constexpr COLORREF kTransparent = RGB(0, 255, 0);
// Least room between a text and the control under it.
constexpr int kTextGap = 60;

// Draws in a 64 x 64 grid scaled to the bitmap: a screen with an arrow pointing into it, over a box.
void DrawPicture(HDC dc, int width, int height) {
    RECT all{0, 0, width, height};
    FillRect(dc, &all, ScopedGdiObject<HBRUSH>(CreateSolidBrush(kTransparent)).Get());
    int side = std::min(width, height);
    int ox = (width - side) / 2, oy = (height - side) / 2;
    auto X = [&](int v) { return ox + v * side / 64; };
    auto Y = [&](int v) { return oy + v * side / 64; };
    int pen = std::max(1, side / 48);

    auto polygon = [&](std::initializer_list<POINT> grid, COLORREF fill, COLORREF edge) {
        std::vector<POINT> pts;
        for (POINT p : grid) pts.push_back(POINT{X(p.x), Y(p.y)});
        ScopedGdiObject<HBRUSH> b(CreateSolidBrush(fill));
        ScopedGdiObject<HPEN> p(CreatePen(PS_SOLID, pen, edge));
        ScopedSelect brushIn(dc, b.Get()), penIn(dc, p.Get());
        Polygon(dc, pts.data(), static_cast<int>(pts.size()));
    };
    const COLORREF black = RGB(0, 0, 0);
    // The box the data comes from.
    polygon({{6, 44}, {30, 44}, {30, 60}, {6, 60}}, RGB(196, 148, 84), black);
    polygon({{6, 44}, {12, 38}, {36, 38}, {30, 44}}, RGB(224, 184, 120), black);
    polygon({{30, 44}, {36, 38}, {36, 54}, {30, 60}}, RGB(160, 112, 56), black);
    // The computer: case, screen and stand.
    polygon({{24, 6}, {60, 6}, {60, 36}, {24, 36}}, RGB(192, 192, 192), black);
    polygon({{28, 10}, {56, 10}, {56, 32}, {28, 32}}, RGB(0, 64, 160), black);
    polygon({{38, 36}, {46, 36}, {48, 42}, {36, 42}}, RGB(160, 160, 160), black);
    polygon({{30, 42}, {54, 42}, {56, 46}, {28, 46}}, RGB(192, 192, 192), black);
    // The arrow from the box into the screen.
    polygon({{14, 36}, {14, 22}, {30, 22}, {30, 16}, {42, 25}, {30, 34}, {30, 28}, {20, 28}, {20, 36}},
            RGB(255, 200, 0), black);
}

}  // namespace

HBITMAP MakeInstallPicture(int width, int height, COLORREF background) {
    if (width <= 0 || height <= 0) return nullptr;
    DWORD* px = nullptr;
    HBITMAP bmp = CreateBitmap32(width, height, &px);
    if (!bmp) return nullptr;
    {
        ScopedMemoryDC dc(CreateCompatibleDC(nullptr));
        ScopedSelect bitmapIn(dc.Get(), bmp);
        DrawPicture(dc.Get(), width, height);
        GdiFlush();
    }
    // The button draws the bitmap as it is, so the transparent colour becomes the button's own.
    const DWORD key = 0x0000FF00;  // green as the DIB stores it (0x00RRGGBB)
    const DWORD face = (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
    for (int i = 0; i < width * height; ++i)
        if ((px[i] & 0x00FFFFFF) == key) px[i] = face;
    return bmp;
}

frmBegin::frmBegin()
    : PaintedForm(kDesignWidth, kDesignHeight,
           {
               {L"lblBegin", ControlKind::Label, IDC_BEGIN_LBLBEGIN, 288, 132, 6456, 255},
               {L"cmdInstall", ControlKind::DefButton, IDC_BEGIN_INSTALL, 330, 510, 1224, 1128, BS_BITMAP},
               {L"lblInstallMsg", ControlKind::Label, IDC_BEGIN_LBLINSTALLMSG, 1728, 912, 5568, 255},
               {L"Check1", ControlKind::CheckBox, IDC_BEGIN_CHECK1, 1752, 1656, 5508, 276},
               {L"fraDir", ControlKind::Frame, IDC_BEGIN_FRADIR, 135, 2010, 7296, 660},
               {L"lblDestDir", ControlKind::Label, IDC_BEGIN_LBLDESTDIR, 135, 300, 4440, 240, SS_NOTIFY,
                IDC_BEGIN_FRADIR},
               {L"cmdChDir", ControlKind::Button, IDC_BEGIN_CHDIR, 4890, 195, 2310, 390, 0, IDC_BEGIN_FRADIR},
               {L"cmdExit", ControlKind::Button, IDC_BEGIN_EXIT, 2610, 3030, 2205, 420},
           }),
      skipBackup_(Run().destination.SkipBackup) {}

frmBegin::~frmBegin() {
    Unload();
}

void frmBegin::Form_Load() {
    const RunContext& c = Run();
    ApplyLanguageFont(hwnd_);
    SetInnerSizeTwips(kDesignWidth, kDesignHeight);

    CheckDlgButton(hwnd_, IDC_BEGIN_CHECK1, BST_UNCHECKED);
    // The picture button has no visible text; its window text is what screen readers announce.
    SetTexts({{IDC_BEGIN_FRADIR, L"resFRMDIRECTORY"},
              {IDC_BEGIN_CHDIR, L"resBTNCHGDIR"},
              {IDC_BEGIN_EXIT, L"resBTNEXIT"},
              {IDC_BEGIN_LBLBEGIN, L"resLBLBEGIN"},
              {IDC_BEGIN_INSTALL, L"resBTNTOOLTIPBEGIN"},
              {IDC_BEGIN_CHECK1, L"resCBXDESKTOPICON"}},
             LookupText);
    AddTooltip(IDC_BEGIN_INSTALL, GetText(IDC_BEGIN_INSTALL));
    SetCaption(c.settings.SetupTitle);

    SetControlBold(Item(IDC_BEGIN_LBLINSTALLMSG), true, Dpi());
    SetText(IDC_BEGIN_LBLINSTALLMSG,
            FormatText(c.settings.ForceUseDefDir ? L"resSPECNODEST" : L"resSPECDEST", {{L"|1", c.settings.AppTitle}}));
    for (int id : {IDC_BEGIN_LBLBEGIN, IDC_BEGIN_LBLINSTALLMSG}) {
        PaintLabelWithMargin(Item(id));
        FitWrappedLabelHeight(Item(id));
    }
    // A long destination keeps its last folder in sight; the whole path is in the tooltip.
    PaintPathShortenedInMiddle(Item(IDC_BEGIN_LBLDESTDIR));
    AddTooltip(IDC_BEGIN_LBLDESTDIR, c.destination.InstallDir);
    ShowDestination(c.destination.InstallDir);

    RECT button = ControlTwips(IDC_BEGIN_INSTALL);
    int inset = 2 * GetSystemMetrics(SM_CXEDGE) + 4;
    picture_ = ScopedGdiObject<HBITMAP>(MakeInstallPicture(Px(button.right - button.left) - inset, Px(button.bottom - button.top) - inset,
                                  GetSysColor(COLOR_BTNFACE)));
    SendMessageW(Item(IDC_BEGIN_INSTALL), BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_.Get()));

    KeepTextsApart();

    if (c.settings.ForceUseDefDir) {
        // The frame's contents are the form's own children: they go with it.
        for (int id : {IDC_BEGIN_FRADIR, IDC_BEGIN_LBLDESTDIR, IDC_BEGIN_CHDIR}) ShowWindow(Item(id), SW_HIDE);
        RECT exit = ControlTwips(IDC_BEGIN_EXIT);
        int d = static_cast<int16_t>(exit.top - exitTopIfNoDestDir_);
        MoveControl(IDC_BEGIN_EXIT, exit.left, exit.top - d, exit.right - exit.left, exit.bottom - exit.top);
        SetSizeTwips(WidthTwips(), HeightTwips() - d);
    }

    RECT frame = ControlTwips(IDC_BEGIN_FRADIR);
    RECT exit = ControlTwips(IDC_BEGIN_EXIT);
    DrawEtchedLine(hwnd_, frame.left, exit.top - (exit.bottom - exit.top) / 2, frame.right - frame.left);
    CenterDialog(hwnd_);
}

void frmBegin::AddTooltip(int id, const std::wstring& text) {
    if (!tooltip_) {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        if (!tooltip_) return;
        // A path as long as the platform allows, in lines no wider than the screen's half.
        SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN) / 2);
    }
    TTTOOLINFOW tool{};
    // The oldest layout of the record, which every version of the control accepts.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(Item(id));
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void frmBegin::ShowDestination(const std::wstring& dir) {
    SetText(IDC_BEGIN_LBLDESTDIR, dir);
    if (!tooltip_) return;
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(Item(IDC_BEGIN_LBLDESTDIR));
    tool.lpszText = const_cast<wchar_t*>(dir.c_str());
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// A long text in another language must not run into the controls below it: those move down (with
// the marker line) and the form grows by as much. With the texts of the design nothing moves.
void frmBegin::KeepTextsApart() {
    auto pushBelow = [this](int labelId, int belowId) {
        int below = ControlTwips(belowId).top;
        int push = MakeRoomUnder(*this, labelId, belowId, kTextGap);
        if (push > 0 && exitTopIfNoDestDir_ >= below) exitTopIfNoDestDir_ += push;
    };
    pushBelow(IDC_BEGIN_LBLBEGIN, IDC_BEGIN_INSTALL);
    pushBelow(IDC_BEGIN_LBLINSTALLMSG, IDC_BEGIN_CHECK1);
}

bool frmBegin::BackupTicked() const { return IsDlgButtonChecked(hwnd_, IDC_BEGIN_CHECK1) == BST_CHECKED; }

void frmBegin::RouteCommand(int id, int code) {
    if (code != BN_CLICKED) return;
    switch (id) {
    case IDC_BEGIN_CHECK1: Check1_Click(); break;
    case IDC_BEGIN_CHDIR: cmdChDir_Click(); break;
    case IDC_BEGIN_INSTALL:
    case IDOK: cmdInstall_Click(); break;
    case IDC_BEGIN_EXIT:
    case IDCANCEL: cmdExit_Click(); break;
    }
}

void frmBegin::Check1_Click() { skipBackup_ = !BackupTicked(); }

std::wstring frmBegin::Destination() const { return chosenDir_.empty() ? Run().destination.InstallDir : chosenDir_; }

void frmBegin::cmdChDir_Click() {
    const std::wstring chosen = ChooseDestination(Destination());
    if (!hwnd_) return;
    if (!chosen.empty()) {
        chosenDir_ = chosen;
        ShowDestination(chosenDir_);
        SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_BEGIN_INSTALL)), TRUE);
    }
}

void frmBegin::cmdInstall_Click() {
    if (!CheckNotInSourceDir(Destination())) return;
    skipBackup_ = !BackupTicked();
    Unload();
    YieldToEvents();
}

void frmBegin::cmdExit_Click() { ExitUpdate(hwnd_, ExitReason::AskToQuit); }

bool frmBegin::Form_QueryUnload() {
    cmdExit_Click();
    return true;
}

BeginChoice ShowBeginDialog() {
    frmBegin form;
    form.ShowModal(Run().windows.MainWindow);
    return form.Choice();
}
