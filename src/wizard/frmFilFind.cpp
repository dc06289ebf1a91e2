// frmFilFind: shows the walk over the drives for the application's executable and offers each hit.
#include <windows.h>

#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "ui/Form.h"
#include "runstate/RunContext.h"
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
                   {L"text2", ControlKind::EditMulti, IDC_FIND_TEXT2, 192, 1728, 6468, 636, WS_HSCROLL},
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
        SetTexts({{IDC_FIND_LABEL3, L"resPLEASEWAIT"},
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
        in_ = TextOr(L"resSEARCHIN", L"in");
        stopSearch_ = FormatText(L"resSTOPSEARCH");
        dontUse_ = TextOr(L"resFINDDONTUSE", L"&Don't Use");
        SetText(IDC_FIND_STOP, TextOr(L"resFINDOK", L"&OK"));
        ShowSearching();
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
    // OK and Find Next act only on a hit; Enter on a disabled default button still reaches the form.
    void StopBtn_Click() {
        if (search_.state == DriveSearch::Waiting) search_.state = DriveSearch::Accepted;
    }
    void WeiterBtn_Click() {
        if (search_.state != DriveSearch::Waiting) return;
        search_.state = DriveSearch::Searching;
        ShowSearching();
    }
    void cancelBtn_Click() { search_.state = DriveSearch::Stopped; }

    // The key's text, or the English one when the language file is older than the key.
    static std::wstring TextOr(const wchar_t* key, const wchar_t* english) {
        std::wstring text = FormatText(key);
        return text.empty() ? english : text;
    }

    // While it walks, only stopping does anything: OK and Find Next are off, the stop button is the
    // default and holds the focus (which must not stay on a button that goes off).
    void ShowSearching() {
        SetIfChanged(IDC_FIND_CANCEL, stopSearch_);
        SendMessageW(hwnd_, DM_SETDEFID, IDC_FIND_CANCEL, 0);
        HWND focus = GetFocus();
        if (focus == Item(IDC_FIND_STOP) || focus == Item(IDC_FIND_WEITER) || !focus)
            SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_FIND_CANCEL)), TRUE);
        EnableWindow(Item(IDC_FIND_STOP), FALSE);
        EnableWindow(Item(IDC_FIND_WEITER), FALSE);
    }

    // A hit in hand: OK takes it (the default, with the focus), Find Next goes on, and the third
    // button says that it leaves the hit unused, since it ends the search without a destination.
    void ShowHit() {
        EnableWindow(Item(IDC_FIND_STOP), TRUE);
        EnableWindow(Item(IDC_FIND_WEITER), TRUE);
        SetIfChanged(IDC_FIND_CANCEL, dontUse_);
        SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_FIND_STOP)), TRUE);
        SendMessageW(hwnd_, DM_SETDEFID, IDC_FIND_STOP, 0);
    }

    void EnteringDirectory(const std::wstring& dir, int32_t dirsSearched) override {
        SetText(IDC_FIND_LABEL1, searchFor_ + L"  " + name_ + L"\r\n" + in_ + L"\r\n" + dir);
        SetIfChanged(IDC_FIND_LABEL3, pleaseWait_);
        SetText(IDC_FIND_LABEL2, std::to_wstring(dirsSearched));
        YieldToEvents();
    }

    void OfferHit(const std::wstring& path) override {
        SetIfChanged(IDC_FIND_LABEL3, FormatText(L"resFILEFOUND"));
        SetText(IDC_FIND_TEXT2, path);
        // Waiting for a decision: sleep until input arrives, then let the buttons run.
        search_.state = DriveSearch::Waiting;
        ShowHit();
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
    std::wstring searchFor_, pleaseWait_, in_, stopSearch_, dontUse_;
};

}  // namespace

std::wstring ShowSearchDialog(const std::wstring& fileName) {
    frmFilFind form(fileName);
    if (!form.ShowModal(Run().windows.MainWindow)) return {};
    return form.Found();
}
