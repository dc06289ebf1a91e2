#include "wizard/frmCopy.h"

#include <algorithm>
#include <memory>

#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "ui/LabelFit.h"
#include "wizard/StatusBar.h"
#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "platform/DialogPlacement.h"
#include "platform/Events.h"
#include "runstate/Messages.h"
#include "platform/Scoped.h"
#include "text/Text.h"

namespace {

// Twips. The bar gets a sunken edge like any picture box; its drawing fills the inside.
// lblDestFile wraps like an edit control, so a long path without blanks still breaks at the
// right edge and uses both of its lines. lblCopy keeps a little room below the caption, which it
// touched at the top of the client area; sized to its text it still ends above lblDestFile.
std::vector<ControlSpec> Controls() {
    return {
        {L"lblCopy", ControlKind::Label, IDC_COPY_LBLCOPY, 165, 60, 5640, 240},
        {L"lblDestFile", ControlKind::Label, IDC_COPY_LBLDESTFILE, 168, 300, 5640, 528, SS_EDITCONTROL},
        {L"picStatus", ControlKind::Picture, IDC_COPY_PICSTATUS, 168, 864, 5592, 384},
        {L"cmdExit", ControlKind::DefButton, IDC_COPY_EXIT, 2085, 1368, 1665, 420},
    };
}

// Room kept below the button when the window has to grow: the gap between the bar and the button.
constexpr int kBottomMargin = 120;

std::unique_ptr<frmCopy>& CopyForm() {
    static std::unique_ptr<frmCopy> form;
    return form;
}

frmCopy* LoadedCopyForm() {
    frmCopy* f = CopyForm().get();
    return f && f->IsLoaded() ? f : nullptr;
}

// The file the run is at; the label shows it when the run next shows progress or asks anything.
std::wstring& NotedFile() {
    static std::wstring path;
    return path;
}

// A question about a file is asked with that file on the label.
void ShowNotedFile() {
    frmCopy* f = LoadedCopyForm();
    if (f && !NotedFile().empty()) f->ShowFile(NotedFile());
}

}  // namespace

frmCopy::frmCopy() : Form(5916, 1824, Controls()) {}

frmCopy::~frmCopy() {
    Unload();
}

void frmCopy::Form_Load() {
    ApplyLanguageFont(hwnd_);
    SetTexts({{IDC_COPY_LBLCOPY, L"resLBLDESTFILE"}, {IDC_COPY_EXIT, L"resBTNCANCEL"}}, LookupText);
    FitSingleLineLabel(Item(IDC_COPY_LBLCOPY), InkRoom::None);
    SetCaption(Run().settings.SetupTitle);
    HWND pic = Item(IDC_COPY_PICSTATUS);
    SetWindowLongPtrW(pic, GWL_EXSTYLE, GetWindowLongPtrW(pic, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    SetWindowPos(pic, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    FitClientToControls();
    WindowsToWrite().CopyDialog = hwnd_;
}

// The form's outer height leaves less room under the caption than the button needs with the window
// frames of today; the window grows so the button is never cut off by its lower edge.
void frmCopy::FitClientToControls() {
    int right = 0, bottom = 0;
    for (int id : {IDC_COPY_LBLCOPY, IDC_COPY_LBLDESTFILE, IDC_COPY_PICSTATUS, IDC_COPY_EXIT}) {
        RECT r = ControlTwips(id);
        right = std::max<int>(right, r.right);
        bottom = std::max<int>(bottom, r.bottom);
    }
    int width = InnerWidthTwips(), height = InnerHeightTwips();
    if (right > width || bottom + kBottomMargin > height)
        SetInnerSizeTwips(std::max(width, right), std::max(height, bottom + kBottomMargin));
}

void frmCopy::cmdExit_Click() { ExitUpdate(hwnd_, ExitReason::AskToQuit); }

void frmCopy::RouteCommand(int id, int code) {
    // Enter (the default button) and Esc (the cancel button) both mean the one button.
    if ((id == IDC_COPY_EXIT && code == BN_CLICKED) || id == IDOK || id == IDCANCEL) cmdExit_Click();
}

bool frmCopy::Form_QueryUnload() {
    cmdExit_Click();
    return true;
}

// The path as the label can show it in full; one too long for its two lines loses the middle of its
// directory part, so the start of the path and the last folder with the file name stay readable.
std::wstring frmCopy::FittedPath(const std::wstring& path) const {
    HWND label = Item(IDC_COPY_LBLDESTFILE);
    RECT box{};
    GetClientRect(label, &box);
    // Measured on a memory device of the screen's kind: the same metrics as the label's own, without
    // asking the window system for the label's device once per file.
    if (!measureDc_.Valid()) measureDc_ = ScopedMemoryDC(CreateCompatibleDC(nullptr));
    HDC dc = measureDc_.Get();
    if (!dc) return path;
    // The same breaking as the label's own painting.
    auto fits = [&](const std::wstring& text) { return MeasureLabelText(dc, label, text, box.right).bottom <= box.bottom; };
    // Most paths fit on the label's first line, which one measurement of the whole text shows; the
    // breaking is worked out only for the others. Tabs and line ends break or widen by rules of their
    // own, so such a text always takes the full measurement.
    auto fitsOnOneLine = [&](const std::wstring& text) {
        if (text.find_first_of(L"\t\r\n") != std::wstring::npos) return false;
        ScopedSelect font(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
        SIZE extent{};
        return GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent) &&
               extent.cx <= box.right && extent.cy <= box.bottom;
    };
    if (fitsOnOneLine(path)) return path;
    return ShortenPathInMiddle(path, fits);
}

void frmCopy::ShowFile(const std::wstring& path) {
    if (path == shownFile_) return;
    shownFile_ = path;
    HWND label = Item(IDC_COPY_LBLDESTFILE);
    SetWindowTextW(label, FittedPath(path).c_str());
    UpdateWindow(label);
}

void frmCopy::ShowHeading(const std::wstring& text) {
    SetText(IDC_COPY_LBLCOPY, text);
    FitSingleLineLabel(Item(IDC_COPY_LBLCOPY), InkRoom::None);
    // The label has just grown or shrunk: all of it is painted anew, and the dialog where it was.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void frmCopy::Form_Unload() {
    if (Run().windows.CopyDialog == hwnd_) WindowsToWrite().CopyDialog = nullptr;
}

bool frmCopy::RouteMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    if (msg != WM_DRAWITEM || wp != IDC_COPY_PICSTATUS) return false;
    // picStatus paints the bar kept with it.
    DrawStatusBarItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    *result = TRUE;
    return true;
}

void ShowCopyDialog() {
    frmCopy* f = LoadedCopyForm();
    if (!f) {
        CopyForm() = std::make_unique<frmCopy>();
        f = CopyForm().get();
        if (!f->Load(Run().windows.MainWindow)) {
            CopyForm().reset();
            return;
        }
        CenterDialog(f->Hwnd());
        f->ShowModeless();
        NotedFile().clear();
        SetBeforeBox(ShowNotedFile);
    }
    HWND w = f->Hwnd();
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SendMessageW(w, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(f->Item(IDC_COPY_EXIT)), TRUE);
}

void CloseCopyDialog() {
    SetBeforeBox(nullptr);
    NotedFile().clear();
    if (frmCopy* f = LoadedCopyForm()) f->Unload();
    CopyForm().reset();
}

HWND CopyDialogStatusPicture() {
    frmCopy* f = LoadedCopyForm();
    return f ? f->Item(IDC_COPY_PICSTATUS) : nullptr;
}

void SetCopyDialogFile(const std::wstring& path) {
    NotedFile() = path;
    if (frmCopy* f = LoadedCopyForm()) f->ShowFile(path);
}

void NoteCopyDialogFile(const std::wstring& path) { NotedFile() = path; }

void SetCopyDialogHeading(const std::wstring& text) {
    if (frmCopy* f = LoadedCopyForm()) f->ShowHeading(text);
}

namespace {

// The copy dialog as the engine sees it: nothing happens while the dialog is not up.
class CopyDialogProgress final : public ProgressView {
public:
    void ShowHeading(const std::wstring& text) override { SetCopyDialogHeading(text); }
    void ShowFile(const std::wstring& path) override { SetCopyDialogFile(path); }
    void NoteFile(const std::wstring& path) override { NoteCopyDialogFile(path); }
    void ShowFraction(float fraction, bool exact) override { UpdateStatusBar(CopyDialogStatusPicture(), fraction, exact); }
    void BringToFront() override { BringCopyDialogToFront(); }
};

}  // namespace

ProgressView& CopyDialogView() {
    static CopyDialogProgress view;
    return view;
}

void BringCopyDialogToFront() {
    frmCopy* f = LoadedCopyForm();
    if (!f) return;
    HWND w = f->Hwnd();
    // Moving a window that is already in front costs a round trip to the window system per file.
    for (HWND above = GetWindow(w, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        if (IsWindowVisible(above)) {
            SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            return;
        }
    }
}
