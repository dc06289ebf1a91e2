// frmDskSpace: required, available and still-needed space of each drive of the disk space table.
#include "wizard/frmDskSpace.h"

#include <cmath>
#include <cstdint>

#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "ui/LabelFit.h"
#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "install/DiskSpace.h"
#include "platform/DialogPlacement.h"
#include "platform/EtchedLines.h"
#include "text/Text.h"

namespace {
constexpr int kHeadingShape = 0;  // shpHeading
constexpr int kSpaceShape = 1;    // shpSpace
}  // namespace

std::wstring FormatKilobytes(double bytes) {
    // std::llround rounds halves away from zero and gives an integer, so no negative zero survives.
    long long k = std::llround(bytes / 1024.0);
    return std::to_wstring(k) + L" K";
}

frmDskSpace::frmDskSpace()
    : PaintedForm(kDesignWidth, kDesignHeight,
           {
               {L"lblNoSpace", ControlKind::Label, IDC_DSK_LBLNOSPACE, 195, 150, 1000, 255},
               {L"lblDiskH", ControlKind::Label, IDC_DSK_LBLDISKH, 240, 1005, 500, 255},
               // The drive header, sized to its text, reaches into the first column header's empty left
               // part in longer languages; the column headers keep out of the labels above them.
               {L"lblReqH", ControlKind::LabelRight, IDC_DSK_LBLREQH, 804, 804, 1260, 408, WS_CLIPSIBLINGS},
               {L"lblAvailH", ControlKind::LabelRight, IDC_DSK_LBLAVAILH, 2352, 804, 1260, 408, WS_CLIPSIBLINGS},
               {L"lblNeedH", ControlKind::LabelRight, IDC_DSK_LBLNEEDH, 3888, 804, 1260, 408, WS_CLIPSIBLINGS},
               // The templates of the rows (index 0); they stay hidden.
               {L"lblDisk(0)", ControlKind::Label, IDC_DSK_ROW_DISK, 240, 1308, 504, 216},
               {L"lblReq(0)", ControlKind::LabelRight, IDC_DSK_ROW_REQ, 804, 1308, 1260, 216},
               {L"lblAvail(0)", ControlKind::LabelRight, IDC_DSK_ROW_AVAIL, 2340, 1308, 1260, 216},
               {L"lblNeed(0)", ControlKind::LabelRight, IDC_DSK_ROW_NEED, 3888, 1308, 1260, 216},
               {L"cmdChgDrv", ControlKind::DefButton, IDC_DSK_CHGDRV, 192, 1968, 1560, 420},
               {L"cmdInstall", ControlKind::Button, IDC_DSK_INSTALL, 1875, 1965, 1560, 420},
               {L"cmdExit", ControlKind::Button, IDC_DSK_EXIT, 3570, 1965, 1560, 420},
           }) {
    Shapes().push_back(Shape{RECT{192, 744, 192 + 4980, 744 + 480}, 1, false, true});
    Shapes().push_back(Shape{RECT{192, 1224, 192 + 4980, 1224}, 1, false, true});
}

void frmDskSpace::Form_Load() {
    ApplyLanguageFont(hwnd_);
    SetInnerSizeTwips(kDesignWidth, kDesignHeight);
    SetTexts({{IDC_DSK_LBLNOSPACE, L"resLBLNOSPACE"},
              {IDC_DSK_LBLDISKH, L"resLBLDRIVE"},
              {IDC_DSK_LBLREQH, L"resLBLREQUIRED"},
              {IDC_DSK_LBLAVAILH, L"resLBLAVAIL"},
              {IDC_DSK_LBLNEEDH, L"resLBLNEEDED"},
              {IDC_DSK_CHGDRV, L"resBTNCHGDRV"},
              {IDC_DSK_INSTALL, L"resBTNINSTALLNOW"},
              {IDC_DSK_EXIT, L"resBTNEXIT"}},
             LookupText);
    SetCaption(Run().settings.SetupTitle);
    FitSingleLineLabel(Item(IDC_DSK_LBLNOSPACE), InkRoom::Kept);
    FitSingleLineLabel(Item(IDC_DSK_LBLDISKH), InkRoom::Kept);
    for (int id : {IDC_DSK_LBLREQH, IDC_DSK_LBLAVAILH, IDC_DSK_LBLNEEDH}) PaintLabelWithMargin(Item(id));

    AddRows();

    RECT chg = ControlTwips(IDC_DSK_CHGDRV);
    int buttonHeight = chg.bottom - chg.top;
    int separatorY = static_cast<int>(std::lround(chg.top - 0.5 * buttonHeight));
    DrawEtchedLine(hwnd_, 100, separatorY, static_cast<int>(std::lround(InnerWidthTwips() - 200.0)));
    CenterDialog(hwnd_);
}

void frmDskSpace::AddRows() {
    RECT templ = ControlTwips(IDC_DSK_ROW_DISK);
    int16_t step = static_cast<int16_t>(std::lround((templ.bottom - templ.top) * 1.6));
    int16_t top = static_cast<int16_t>(templ.top);
    for (int id : {IDC_DSK_ROW_DISK, IDC_DSK_ROW_REQ, IDC_DSK_ROW_AVAIL, IDC_DSK_ROW_NEED})
        ShowWindow(Item(id), SW_HIDE);

    const std::wstring& drives = DiskSpaceDrives();
    const std::vector<DriveSpace>& table = DiskSpaceTable();
    int rows = 0;
    for (size_t i = 0; i < drives.size() && i < table.size(); ++i) {
        int row = static_cast<int>(i) + 1;
        const DriveSpace& space = table[i];
        double needed = space.FreeBytes < space.NeededBytes
                            ? static_cast<double>(space.NeededBytes) - static_cast<double>(space.FreeBytes)
                            : 0.0;
        AddRowLabel(IDC_DSK_ROW_DISK, row, top, std::wstring(1, drives[i]) + L":");
        AddRowLabel(IDC_DSK_ROW_REQ, row, top, FormatKilobytes(space.NeededBytes));
        AddRowLabel(IDC_DSK_ROW_AVAIL, row, top, FormatKilobytes(space.FreeBytes));
        AddRowLabel(IDC_DSK_ROW_NEED, row, top, FormatKilobytes(needed));
        top = static_cast<int16_t>(top + step);
        ++rows;
    }

    RECT& frame = Shapes()[kSpaceShape].twips;
    frame.bottom = frame.top + step * rows;
    Shapes()[kSpaceShape].visible = rows > 0;
    int buttonTop = frame.bottom + (ControlTwips(IDC_DSK_CHGDRV).bottom - ControlTwips(IDC_DSK_CHGDRV).top);
    int buttonHeight = 0;
    for (int id : {IDC_DSK_CHGDRV, IDC_DSK_INSTALL, IDC_DSK_EXIT}) {
        RECT b = ControlTwips(id);
        buttonHeight = b.bottom - b.top;
        MoveControl(id, b.left, buttonTop, b.right - b.left, buttonHeight);
    }
    SetSizeTwips(WidthTwips(), static_cast<int>(std::lround(buttonTop + 2.5 * buttonHeight)));
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void frmDskSpace::AddRowLabel(int templateId, int row, int topTwips, const std::wstring& text) {
    HWND templ = Item(templateId);
    RECT r = ControlTwips(templateId);
    // Copies of the template: same class, style (without its border) and font, and an ID of the row.
    DWORD style = (static_cast<DWORD>(GetWindowLongPtrW(templ, GWL_STYLE)) & ~(WS_BORDER | SS_SUNKEN)) | WS_VISIBLE;
    HWND label = CreateWindowExW(0, L"STATIC", text.c_str(), style, Px(r.left), Px(topTwips), Px(r.right - r.left),
                                 Px(r.bottom - r.top), hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(templateId + row)),
                                 GetModuleHandleW(nullptr), nullptr);
    SendMessageW(label, WM_SETFONT, SendMessageW(templ, WM_GETFONT, 0, 0), FALSE);
    if ((style & SS_TYPEMASK) == SS_RIGHT) PaintLabelWithMargin(label);
}

void frmDskSpace::RouteCommand(int id, int code) {
    if (code != BN_CLICKED) return;
    switch (id) {
    case IDC_DSK_INSTALL: cmdInstall_Click(); break;
    case IDC_DSK_CHGDRV:
    case IDOK: cmdChgDrv_Click(); break;
    case IDC_DSK_EXIT:
    case IDCANCEL: cmdExit_Click(); break;
    }
}

void frmDskSpace::cmdInstall_Click() {
    choice_ = SpaceChoice::InstallNow;
    Unload();
}

void frmDskSpace::cmdChgDrv_Click() {
    choice_ = SpaceChoice::ChangeDrive;
    Unload();
}

void frmDskSpace::cmdExit_Click() { ExitUpdate(hwnd_, ExitReason::AskToQuit); }

bool frmDskSpace::Form_QueryUnload() {
    cmdExit_Click();
    return true;
}

bool AcceptDiskSpaceShortage() { return ShowDiskSpaceDialog() == SpaceChoice::InstallNow; }

SpaceChoice ShowDiskSpaceDialog() {
    frmDskSpace form;
    if (!form.ShowModal(Run().windows.MainWindow)) return SpaceChoice::None;
    return form.Choice();
}
