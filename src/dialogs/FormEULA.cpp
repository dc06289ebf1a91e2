// FormEULA: the licence agreement, which must be scrolled to its end before it can be accepted.
#include "dialogs/FormEULA.h"

#include <windows.h>
#include <commctrl.h>

#include <cmath>

#include "dialogs/ControlIds.h"
#include "dialogs/Dialogs.h"
#include "dialogs/Form.h"
#include "driver/RunContext.h"
#include "platform/Utils.h"
#include "text/Text.h"

namespace eula {

int LineHeightTwips(double points) { return static_cast<int>(points * 1440 / 72); }

int VisibleLines(int boxHeightTwips, double points) {
    int line = LineHeightTwips(points);
    return line > 0 ? boxHeightTwips / line : 0;
}

bool LastPageInView(int scrollMax, int scrollPos, int visibleLines) { return scrollPos > scrollMax - visibleLines; }

bool CaretNearEnd(int caret, int textLength) { return caret > textLength - 120; }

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

class FormEULA : public Form {
public:
    FormEULA()
        : Form(7704, 4788,
               {
                   {L"Text1", ControlKind::EditMulti, IDC_EULA_TEXT, 0, 0, 7704, kBoxHeightTwips},
                   {L"Command1", ControlKind::Button, IDC_EULA_DENY, 360, 4284, 2844, 408},
                   {L"Command2", ControlKind::Button, IDC_EULA_ACCEPT, 4608, 4284, 2748, 408},
               }) {}

protected:
    // No control box: the agreement is left only through its two buttons.
    DWORD WindowStyle() const override { return WS_POPUP | WS_CAPTION | DS_MODALFRAME; }

    void Form_Load() override {
        ApplyLanguageFont(hwnd_);
        // The layout's height is that of the area inside the frame: the buttons sit below the text box.
        SetInnerSizeTwips(7620, 4788);
        CenterDialog(hwnd_);
        MoveControl(IDC_EULA_TEXT, 0, 0, InnerWidthTwips(), kBoxHeightTwips);
        SetText(IDC_EULA_DENY, FormatText(L"resEULADENY"));
        SetText(IDC_EULA_ACCEPT, FormatText(L"resEULAACCEPT"));
        SetCaption(FormatText(L"resEULAREAD"));
        SetFontOf(IDC_EULA_TEXT, BoxFontName(), kBoxFontPoints, false);
        SetText(IDC_EULA_TEXT, Ctx().AgreementText);
        HWND text = Item(IDC_EULA_TEXT);
        PlaceCaret();
        SendMessageW(text, EM_SETREADONLY, TRUE, 0);
        EnableWindow(Item(IDC_EULA_ACCEPT), FALSE);
        // Key releases and mouse presses on any control count as reading, as if the form saw them first.
        for (int id : {IDC_EULA_TEXT, IDC_EULA_DENY, IDC_EULA_ACCEPT})
            SetWindowSubclass(Item(id), &FormEULA::ChildProc, static_cast<UINT_PTR>(id), reinterpret_cast<DWORD_PTR>(this));
        SetTimer(hwnd_, kTimer1, 100, nullptr);
    }

    // The dialog manager selects the whole text when the box first gets the focus; the caret is put
    // back where the reader starts once the dialog is up.
    void Form_Activate() override {
        SetFocus(Item(IDC_EULA_TEXT));
        PlaceCaret();
    }

    void OnCommand(int id, int code) override {
        if (code != BN_CLICKED) return;
        if (id == IDC_EULA_DENY) {
            Close();
            Ctx().AgreementDeclined = true;
        } else if (id == IDC_EULA_ACCEPT && IsWindowEnabled(Item(IDC_EULA_ACCEPT))) {
            Close();
            YieldToEvents();
            Ctx().AgreementDeclined = false;
        }
    }

    // A close request from the system leaves the agreement as it was: only the buttons decide.
    bool Form_QueryUnload() override { return true; }

    void OnTimer(UINT_PTR id) override {
        if (id != kTimer1) return;
        HWND text = Item(IDC_EULA_TEXT);
        int visible = eula::VisibleLines(kBoxHeightTwips, kBoxFontPoints);
        int minPos = 0, maxPos = 0;
        GetScrollRange(text, SB_VERT, &minPos, &maxPos);
        int pos = GetScrollPos(text, SB_VERT);
        if (eula::LastPageInView(maxPos, pos, visible)) EnableAccept();
        SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    bool OnMessage(UINT msg, WPARAM, LPARAM, LRESULT*) override {
        if (msg == WM_KEYUP) CheckCaret();
        return false;
    }

private:
    static std::wstring BoxFontName() {
        for (const wchar_t* name : {L"Microsoft Sans Serif", L"MS Sans Serif", L"Tahoma"})
            if (IsFontInstalled(name)) return name;
        return L"Tahoma";
    }

    void PlaceCaret() {
        HWND text = Item(IDC_EULA_TEXT);
        SendMessageW(text, EM_SETSEL, 0, 0);
        SendMessageW(text, EM_SCROLLCARET, 0, 0);
        SendMessageW(text, EM_SETSEL, 710, 710);
        SendMessageW(text, EM_SCROLLCARET, 0, 0);
    }

    void EnableAccept() {
        HWND accept = Item(IDC_EULA_ACCEPT);
        if (!IsWindowEnabled(accept)) EnableWindow(accept, TRUE);
    }

    void CheckCaret() {
        HWND text = Item(IDC_EULA_TEXT);
        DWORD start = 0, end = 0;
        SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        if (eula::CaretNearEnd(static_cast<int>(end), GetWindowTextLengthW(text))) EnableAccept();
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
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            LRESULT r = DefSubclassProc(w, msg, wp, lp);
            self->CheckCaret();
            return r;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // The caret as it is before the click moves it.
            if (GetDlgCtrlID(w) == IDC_EULA_TEXT) self->CheckCaret();
            break;
        }
        return DefSubclassProc(w, msg, wp, lp);
    }
};

}  // namespace

bool LoadAgreementText(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::string bytes;
    char buf[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(h, buf, sizeof buf, &got, nullptr) != FALSE) && got) bytes.append(buf, got);
    CloseHandle(h);
    if (!ok) return false;
    Ctx().AgreementText += eula::DecodeAgreement(bytes);
    return true;
}

void ShowAgreementDialog() {
    FormEULA form;
    if (!form.Load(Ctx().MainWindow)) return;
    form.ShowModal();
}
