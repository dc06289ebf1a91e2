// frmWelcome: greeting, a short warning to close the application, OK and Exit.
#include "wizard/frmWelcome.h"

#include <cmath>

#include "../../res/resource.h"
#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "ui/ControlFonts.h"
#include "ui/LabelFit.h"
#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "platform/DialogPlacement.h"
#include "platform/EtchedLines.h"
#include "text/Text.h"

namespace {

constexpr int kShapeIndex = 0;  // shpWelcome, the form's only shape
constexpr RECT kShapeDesign{208, 130, 208 + 6019, 130 + 1469};
// Room kept between the running text and the frame, and between the two texts.
constexpr int kTextGap = 90;

}  // namespace

frmWelcome::frmWelcome()
    : PaintedForm(kDesignWidth, kDesignHeight,
           {
               {L"imgWelcome", ControlKind::Image, IDC_WELCOME_IMG, 624, 324, 384, 384},
               {L"lblWelcome", ControlKind::Label, IDC_WELCOME_LBLWELCOME, 1300, 325, 4797, 255},
               {L"lblRunning", ControlKind::Label, IDC_WELCOME_LBLRUNNING, 435, 915, 5535, 255},
               {L"cmdOK", ControlKind::DefButton, IDC_WELCOME_OK, 1365, 1885, 1440, 420},
               {L"cmdExit", ControlKind::Button, IDC_WELCOME_EXIT, 3640, 1885, 1440, 420},
           }) {
    Shapes().push_back(Shape{kShapeDesign, 2, true, true});
}

frmWelcome::~frmWelcome() {
    Unload();
}

void frmWelcome::Form_Load() {
    const RunContext& c = Run();
    ApplyLanguageFont(hwnd_);
    // The table gives the inner area; this system's border and caption come on top.
    SetInnerSizeTwips(kDesignWidth, kDesignHeight);
    SetTexts({{IDC_WELCOME_EXIT, L"resBTNEXIT"}, {IDC_WELCOME_OK, L"resBTNOK"}, {IDC_WELCOME_LBLRUNNING, L"resLBLRUNNING"}},
             LookupText);
    SetCaption(c.settings.SetupTitle);

    // A long caption would be cut off in the title bar: the form grows to show it beside two buttons.
    RECT ok = ControlTwips(IDC_WELCOME_OK);
    int w = static_cast<int16_t>(std::lround((ok.right - ok.left) * 2.0 + TextExtentTwips(*this, c.settings.SetupTitle).cx));
    if (w > WidthTwips()) SetSizeTwips(w, HeightTwips());

    SetControlBold(Item(IDC_WELCOME_LBLWELCOME), true, Dpi());
    SetText(IDC_WELCOME_LBLWELCOME, FormatText(L"resWELCOME", {{L"|1", c.settings.AppTitle}}));
    for (int id : {IDC_WELCOME_LBLWELCOME, IDC_WELCOME_LBLRUNNING}) {
        PaintLabelWithMargin(Item(id));
        FitWrappedLabelHeight(Item(id));
    }

    int iconPx = Px(384);
    icon_ = ScopedIcon(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_KUPDATE), IMAGE_ICON, iconPx, iconPx, 0)));
    HICON shown = icon_.Valid() ? icon_.Get() : LoadIconW(nullptr, IDI_INFORMATION);
    SendMessageW(Item(IDC_WELCOME_IMG), STM_SETICON, reinterpret_cast<WPARAM>(shown), 0);

    MakeRoomForTexts();
    CentreFrameAndButtons();

    RECT shape = Shapes()[kShapeIndex].twips;
    RECT okNow = ControlTwips(IDC_WELCOME_OK);
    int okHeight = static_cast<int>(std::lround(okNow.bottom - okNow.top));
    DrawEtchedLine(hwnd_, static_cast<int>(std::lround(shape.left - 50.0)), okNow.top - okHeight / 2,
                   static_cast<int>(std::lround((shape.right - shape.left) + 100.0)));
    CenterDialog(hwnd_);
}

void frmWelcome::MakeRoomForTexts() {
    RECT welcome = ControlTwips(IDC_WELCOME_LBLWELCOME);
    RECT running = ControlTwips(IDC_WELCOME_LBLRUNNING);
    int push = welcome.bottom + kTextGap - running.top;
    if (push > 0) {
        MoveControl(IDC_WELCOME_LBLRUNNING, running.left, running.top + push, running.right - running.left,
                    running.bottom - running.top);
        running.top += push;
        running.bottom += push;
    }
    RECT& shape = Shapes()[kShapeIndex].twips;
    int grow = running.bottom + kTextGap - shape.bottom;
    if (grow <= 0) return;
    shape.bottom += grow;
    for (int id : {IDC_WELCOME_OK, IDC_WELCOME_EXIT}) {
        RECT b = ControlTwips(id);
        MoveControl(id, b.left, b.top + grow, b.right - b.left, b.bottom - b.top);
    }
    SetSizeTwips(WidthTwips(), HeightTwips() + grow);
}

void frmWelcome::CentreFrameAndButtons() {
    int inner = InnerWidthTwips();
    RECT& shape = Shapes()[kShapeIndex].twips;
    int shapeWidth = shape.right - shape.left;
    int newLeft = static_cast<int>(std::lround(static_cast<double>(inner - shapeWidth))) / 2;
    // The icon and the texts stay inside the frame when it moves.
    int shift = newLeft - shape.left;
    shape.left = newLeft;
    shape.right = newLeft + shapeWidth;
    for (int id : {IDC_WELCOME_IMG, IDC_WELCOME_LBLWELCOME, IDC_WELCOME_LBLRUNNING}) {
        RECT r = ControlTwips(id);
        MoveControl(id, r.left + shift, r.top, r.right - r.left, r.bottom - r.top);
    }

    RECT ok = ControlTwips(IDC_WELCOME_OK);
    RECT exit = ControlTwips(IDC_WELCOME_EXIT);
    int okWidth = ok.right - ok.left;
    int exitWidth = exit.right - exit.left;
    int okLeft = static_cast<int>(std::lround(inner - 1.5 * okWidth - exitWidth)) / 2;
    MoveControl(IDC_WELCOME_OK, okLeft, ok.top, okWidth, ok.bottom - ok.top);
    MoveControl(IDC_WELCOME_EXIT, static_cast<int>(std::lround(okLeft + 1.5 * okWidth)), exit.top, exitWidth,
                exit.bottom - exit.top);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void frmWelcome::RouteCommand(int id, int code) {
    if (code != BN_CLICKED) return;
    switch (id) {
    case IDC_WELCOME_OK:
    case IDOK: cmdOK_Click(); break;
    case IDC_WELCOME_EXIT:
    case IDCANCEL: cmdExit_Click(); break;
    }
}

void frmWelcome::cmdOK_Click() { Unload(); }

void frmWelcome::cmdExit_Click() { ExitUpdate(hwnd_, ExitReason::AskToQuit); }

bool frmWelcome::Form_QueryUnload() {
    cmdExit_Click();
    return true;
}

void ShowWelcomeDialog() { frmWelcome().ShowModal(Run().windows.MainWindow); }
