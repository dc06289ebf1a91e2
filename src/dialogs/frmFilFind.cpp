// frmFilFind: shows the walk over the drives for the application's executable and offers each hit.
#include <windows.h>

#include "dialogs/ControlIds.h"
#include "dialogs/Dialogs.h"
#include "dialogs/Form.h"
#include "driver/RunContext.h"
#include "install/DriveSearch.h"
#include "platform/DialogPlacement.h"
#include "platform/Events.h"
#include "text/Text.h"

namespace {

class frmFilFind : public Form, private DriveSearch::Observer {
public:
    explicit frmFilFind(const std::wstring& name)
        : Form(6804, 3120,
               {
                   {L"Label1", ControlKind::Label, IDC_FIND_LABEL1, 240, 75, 6390, 1020},
                   {L"cancelBtn", ControlKind::Button, IDC_FIND_CANCEL, 4770, 1248, 1890, 390},
                   {L"Label3", ControlKind::Label, IDC_FIND_LABEL3, 228, 1368, 4188, 252},
                   {L"text2", ControlKind::EditMulti, IDC_FIND_TEXT2, 192, 1728, 6468, 636, 0},
                   {L"StopBtn", ControlKind::Button, IDC_FIND_STOP, 225, 2550, 1890, 408},
                   {L"Label2", ControlKind::LabelCenter, IDC_FIND_LABEL2, 2745, 2610, 1500, 285},
                   {L"WeiterBtn", ControlKind::Button, IDC_FIND_WEITER, 4770, 2550, 1890, 408},
               }),
          search_(name, *this),
          name_(name) {}

    // The full path of the hit the user accepted, or empty.
    const std::wstring& Found() const { return found_; }

protected:
    DWORD WindowStyle() const override { return WS_POPUP | WS_CAPTION | DS_MODALFRAME; }

    void Form_Load() override {
        ApplyLanguageFont(hwnd_);
        SetInnerSizeTwips(6804, 3120);
        CenterDialog(hwnd_);
        SetTexts({{IDC_FIND_CANCEL, L"resSTOPSEARCH"},
                  {IDC_FIND_LABEL3, L"resPLEASEWAIT"},
                  {IDC_FIND_STOP, L"resBTNOK"},
                  {IDC_FIND_WEITER, L"resNEXTFILE"},
                  {kFormCaption, L"resKESTROVAL"}},
                 LookupText);
        // The hit is shown in a box with a horizontal scroll bar only: one line, scrollable.
        HWND text2 = Item(IDC_FIND_TEXT2);
        SetWindowLongPtrW(text2, GWL_STYLE, (GetWindowLongPtrW(text2, GWL_STYLE) & ~WS_VSCROLL) | WS_HSCROLL);
        SetText(IDC_FIND_TEXT2, L"");
        search_.state = DriveSearch::Searching;
        searchFor_ = FormatText(L"resSEARCHFOR");
        pleaseWait_ = FormatText(L"resPLEASEWAIT");
    }

    void Form_Activate() override {
        found_ = search_.SearchAllDrives(GetLogicalDrives());
        Unload();
    }

    void RouteCommand(int id, int code) override {
        if (code != BN_CLICKED) return;
        if (id == IDC_FIND_STOP) StopBtn_Click();
        else if (id == IDC_FIND_WEITER) WeiterBtn_Click();
        else if (id == IDC_FIND_CANCEL || id == IDCANCEL) cancelBtn_Click();
    }

    // Closing the window stops the search, as the stop button does.
    bool Form_QueryUnload() override {
        cancelBtn_Click();
        return true;
    }

private:
    void StopBtn_Click() { search_.state = DriveSearch::Accepted; }
    void WeiterBtn_Click() { search_.state = DriveSearch::Searching; }
    void cancelBtn_Click() { search_.state = DriveSearch::Stopped; }

    void EnteringDirectory(const std::wstring& dir, int32_t dirsSearched) override {
        SetText(IDC_FIND_LABEL1, searchFor_ + L"  " + name_ + L"\r\nin\r\n" + dir);
        SetIfChanged(IDC_FIND_LABEL3, pleaseWait_);
        SetText(IDC_FIND_LABEL2, std::to_wstring(dirsSearched));
        YieldToEvents();
    }

    void OfferHit(const std::wstring& path) override {
        SetIfChanged(IDC_FIND_LABEL3, FormatText(L"resFILEFOUND"));
        SetText(IDC_FIND_TEXT2, path);
        SetFocus(Item(IDC_FIND_STOP));
        SendMessageW(hwnd_, DM_SETDEFID, IDC_FIND_STOP, 0);
        // Waiting for a decision: sleep until input arrives, then let the buttons run.
        search_.state = DriveSearch::Waiting;
        while (search_.state == DriveSearch::Waiting && IsLoaded()) {
            WaitMessage();
            YieldToEvents();
        }
    }

    void SetIfChanged(int id, const std::wstring& text) {
        if (GetText(id) != text) SetText(id, text);
    }

    DriveSearch search_;
    std::wstring name_;
    std::wstring found_;
    std::wstring searchFor_, pleaseWait_;
};

}  // namespace

std::wstring ShowSearchDialog(const std::wstring& fileName) {
    frmFilFind form(fileName);
    if (!form.ShowModal(Ctx().MainWindow)) return {};
    return form.Found();
}
