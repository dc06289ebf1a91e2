// FormEULA: the licence agreement, which must be scrolled to its end before it can be accepted.
#include "wizard/FormEULA.h"

#include <windows.h>
#include <commctrl.h>

#include <cmath>

#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "ui/ControlFonts.h"
#include "ui/Form.h"
#include "ui/LabelFit.h"
#include "runstate/RunContext.h"
#include "platform/DialogPlacement.h"
#include "platform/Events.h"
#include "platform/FileHash.h"
#include "platform/Fonts.h"
#include "text/Text.h"

namespace eula {

int VisibleLines(int areaHeight, int lineHeight) { return lineHeight > 0 ? areaHeight / lineHeight : 0; }

int LastShownCharacter(const std::wstring& text) {
    size_t last = text.find_last_not_of(L" \t\r\n");
    return last == std::wstring::npos ? -1 : static_cast<int>(last);
}

bool LastLineInView(int firstVisibleLine, int lastTextLine, int visibleLines) {
    // A box too low for one whole line still counts the line it shows.
    return lastTextLine < firstVisibleLine + (visibleLines > 0 ? visibleLines : 1);
}

std::wstring DecodeAgreement(const std::string& bytes) {
    std::wstring text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        text.assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    } else {
        UINT cp = CP_ACP;
        size_t skip = 0;
        if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) cp = CP_UTF8, skip = 3;
        int n = MultiByteToWideChar(cp, 0, bytes.data() + skip, static_cast<int>(bytes.size() - skip), nullptr, 0);
        text.resize(static_cast<size_t>(n));
        MultiByteToWideChar(cp, 0, bytes.data() + skip, static_cast<int>(bytes.size() - skip), text.data(), n);
    }
    std::wstring out;
    out.reserve(text.size() + text.size() / 30);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos) {
            out.append(text, start, std::wstring::npos);
            out += L"\r\n";
            break;
        }
        out.append(text, start, end - start);
        out += L"\r\n";
        start = end + ((text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ? 2 : 1);
    }
    return out;
}

}  // namespace eula

namespace {

constexpr UINT_PTR kTimer1 = 1;
constexpr double kBoxFontPoints = 7.8;
constexpr int kBoxHeightTwips = 4200;
constexpr int kStartCaret = 710;

class FormEULA : public Form {
public:
    FormEULA()
        : Form(7704, 4788,
               {
                   {L"Text1", ControlKind::EditMulti, IDC_EULA_TEXT, 0, 0, 7704, kBoxHeightTwips},
                   {L"Command1", ControlKind::Button, IDC_EULA_DENY, 360, 4284, 2844, 408},
                   {L"Command2", ControlKind::Button, IDC_EULA_ACCEPT, 4608, 4284, 2748, 408},
               }) {}

    AgreementAnswer Answer() const { return answer_; }

protected:
    // No control box: the agreement is left only through its two buttons.
    DWORD WindowStyle() const override { return WS_POPUP | WS_CAPTION | DS_MODALFRAME; }

    void Form_Load() override {
        ApplyLanguageFont(hwnd_);
        // The layout's height is that of the area inside the frame: the buttons sit below the text box.
        SetInnerSizeTwips(7704, 4788);
        CenterDialog(hwnd_);
        MoveControl(IDC_EULA_TEXT, 0, 0, InnerWidthTwips(), kBoxHeightTwips);
        SetTexts({{IDC_EULA_DENY, L"resEULADENY"}, {IDC_EULA_ACCEPT, L"resEULAACCEPT"}, {kFormCaption, L"resEULAREAD"}},
                 LookupText);
        SetControlFont(Item(IDC_EULA_TEXT), BoxFontName(), kBoxFontPoints, false, Dpi());
        SetText(IDC_EULA_TEXT, Run().agreement.AgreementText);
        HWND text = Item(IDC_EULA_TEXT);
        // Subclassed before the dialog manager gives the box the focus: it must not select the text.
        for (int id : {IDC_EULA_TEXT, IDC_EULA_DENY, IDC_EULA_ACCEPT})
            SetWindowSubclass(Item(id), &FormEULA::ChildProc, static_cast<UINT_PTR>(id), reinterpret_cast<DWORD_PTR>(this));
        SendMessageW(text, EM_SETSEL, kStartCaret, kStartCaret);
        SendMessageW(text, EM_SCROLLCARET, 0, 0);
        SendMessageW(text, EM_SETREADONLY, TRUE, 0);
        EnableWindow(Item(IDC_EULA_ACCEPT), FALSE);
        SetTimer(hwnd_, kTimer1, 100, nullptr);
    }

    void RouteCommand(int id, int code) override {
        if (code != BN_CLICKED) return;
        if (id == IDC_EULA_DENY) Command1_Click();
        else if (id == IDC_EULA_ACCEPT && IsWindowEnabled(Item(IDC_EULA_ACCEPT))) Command2_Click();
    }

    // A close request from the system leaves the agreement as it was: only the buttons decide.
    bool Form_QueryUnload() override { return true; }

    bool RouteMessage(UINT msg, WPARAM wp, LPARAM, LRESULT* result) override {
        if (msg == WM_TIMER && wp == kTimer1) {
            Timer1_Timer();
            *result = 0;
            return true;
        }
        if (msg == WM_KEYUP) Form_KeyUp();
        return false;
    }

private:
    void Command1_Click() {
        Close();
        answer_ = AgreementAnswer::Declined;
    }

    void Command2_Click() {
        Close();
        YieldToEvents();
        answer_ = AgreementAnswer::Accepted;
    }

    void Timer1_Timer() {
        CheckEndShown();
        SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    // Key releases anywhere in the dialog, the scroll bar, the wheel and the mouse over the text are
    // answered at once; the timer catches the rest.
    void Form_KeyUp() { CheckEndShown(); }
    void Text1_Scroll() { CheckEndShown(); }
    void Text1_MouseUp() { CheckEndShown(); }

    static std::wstring BoxFontName() {
        for (const wchar_t* name : {L"Microsoft Sans Serif", L"MS Sans Serif", L"Tahoma"})
            if (IsFontInstalled(name)) return name;
        return L"Tahoma";
    }

    AgreementAnswer answer_ = AgreementAnswer::None;

    void EnableAccept() {
        HWND accept = Item(IDC_EULA_ACCEPT);
        if (!IsWindowEnabled(accept)) EnableWindow(accept, TRUE);
    }

    // What the box shows decides, not where a caret or a selection is: the box's own first visible
    // line, its formatting area and the height of a line of its font, at whatever DPI it was made.
    void CheckEndShown() {
        HWND text = Item(IDC_EULA_TEXT);
        if (!text || IsWindowEnabled(Item(IDC_EULA_ACCEPT))) return;
        int last = eula::LastShownCharacter(GetText(IDC_EULA_TEXT));
        int lastLine = last < 0 ? 0 : static_cast<int>(SendMessageW(text, EM_LINEFROMCHAR, static_cast<WPARAM>(last), 0));
        int first = static_cast<int>(SendMessageW(text, EM_GETFIRSTVISIBLELINE, 0, 0));
        RECT area{};
        SendMessageW(text, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
        if (eula::LastLineInView(first, lastLine, eula::VisibleLines(area.bottom - area.top, LineHeightPixels(text))))
            EnableAccept();
    }

    void Close() {
        KillTimer(hwnd_, kTimer1);
        for (int id : {IDC_EULA_TEXT, IDC_EULA_DENY, IDC_EULA_ACCEPT})
            RemoveWindowSubclass(Item(id), &FormEULA::ChildProc, static_cast<UINT_PTR>(id));
        Unload();
    }

    static LRESULT CALLBACK ChildProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
        auto* self = reinterpret_cast<FormEULA*>(data);
        switch (msg) {
        case WM_GETDLGCODE:
            // The dialog manager selects the whole text of a box that says it has a selection whenever
            // the box gets the focus by Tab, which also scrolls it to the end: the reader's place
            // would be lost and the end would show without having been read to.
            if (GetDlgCtrlID(w) == IDC_EULA_TEXT) return DefSubclassProc(w, msg, wp, lp) & ~DLGC_HASSETSEL;
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            LRESULT r = DefSubclassProc(w, msg, wp, lp);
            self->Form_KeyUp();
            return r;
        }
        case WM_VSCROLL:
        case WM_MOUSEWHEEL:
        case WM_LBUTTONUP: {
            LRESULT r = DefSubclassProc(w, msg, wp, lp);
            if (msg != WM_LBUTTONUP) self->Text1_Scroll();
            else if (GetDlgCtrlID(w) == IDC_EULA_TEXT) self->Text1_MouseUp();
            return r;
        }
        }
        return DefSubclassProc(w, msg, wp, lp);
    }
};

}  // namespace

bool LoadAgreementText(const std::wstring& path) {
    std::string bytes;
    if (ReadWholeFile(path, bytes) != WholeFileRead::Read) return false;
    AgreementToWrite().AgreementText += eula::DecodeAgreement(bytes);
    return true;
}

AgreementAnswer ShowAgreementDialog() {
    FormEULA form;
    if (!form.ShowModal(Run().windows.MainWindow)) return AgreementAnswer::None;
    return form.Answer();
}
