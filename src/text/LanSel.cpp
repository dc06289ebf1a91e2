// frmLanSel. Its texts are fixed and in several languages at once: no language is known yet.
#include "text/LanSel.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "ui/ControlFonts.h"
#include "ui/ControlIds.h"
#include "ui/Form.h"
#include "runstate/RunContext.h"
#include "platform/DialogPlacement.h"
#include "platform/EndProgram.h"
#include "platform/Fonts.h"
#include "runstate/Messages.h"
#include "platform/Paths.h"
#include "platform/Scoped.h"
#include "text/Text.h"

namespace {

enum class Flag { StarsAndStripes, Tricolour, Bands, CrossesOnBlue, WhiteBlueRed };

struct LanguageButton {
    int id;
    const wchar_t* languageFile;
    const wchar_t* agreementFile;
};

// In the order the buttons are enabled.
const std::array<LanguageButton, 5> kButtons{{
    {IDC_LANSEL_UKENGL, L"kupdata.eng", L"eula.eng"},
    {IDC_LANSEL_USENGL, L"kupdata.eng", L"eula.eng"},
    {IDC_LANSEL_GERMAN, L"kupdata.ger", L"eula.ger"},
    {IDC_LANSEL_FRANCAIS, L"kupdata.fra", L"eula.fra"},
    {IDC_LANSEL_RUSSIAN, L"kupdata.rus", L"eula.rus"},
}};

struct FlagPicture {
    int id;
    Flag flag;
    bool stretched;
};

const std::array<FlagPicture, 5> kPictures{{
    {IDC_LANSEL_IMAGE0, Flag::StarsAndStripes, true},   // beside usengl
    {IDC_LANSEL_IMAGE0 + 1, Flag::Tricolour, true},     // beside francais
    {IDC_LANSEL_IMAGE0 + 2, Flag::Bands, true},         // beside german
    {IDC_LANSEL_IMAGE0 + 3, Flag::CrossesOnBlue, false},  // beside ukengl
    {IDC_LANSEL_IMAGE0 + 4, Flag::WhiteBlueRed, false},   // beside russian
}};

// The form's inner size; the caption and the border come on top of it.
constexpr int kClientWidth = 5952;
constexpr int kClientHeight = 2148;

std::vector<ControlSpec> LanSelControls() {
    // Tab order is the order of this table: the left column, then the right one.
    return {
        // The frame as wide as the form: a few twips more put its right edge past the client area.
        {L"Label2", ControlKind::Frame, IDC_LANSEL_FRAME, 0, 0, kClientWidth, 1976},
        {L"&English", ControlKind::DefButton, IDC_LANSEL_USENGL, 1020, 480, 1095, 375},
        {L"&Fran\u00e7ais", ControlKind::Button, IDC_LANSEL_FRANCAIS, 1020, 960, 1095, 375},
        {L"&Deutsch", ControlKind::Button, IDC_LANSEL_GERMAN, 1020, 1440, 1095, 375},
        {L"E&nglish", ControlKind::Button, IDC_LANSEL_UKENGL, 4000, 480, 1095, 375},
        {L"&Russian", ControlKind::Button, IDC_LANSEL_RUSSIAN, 4000, 960, 1095, 375},
        {L"Image0", ControlKind::Picture, IDC_LANSEL_IMAGE0, 360, 480, 375, 375},
        {L"Image1", ControlKind::Picture, IDC_LANSEL_IMAGE0 + 1, 360, 960, 375, 375},
        {L"Image2", ControlKind::Picture, IDC_LANSEL_IMAGE0 + 2, 360, 1440, 375, 375},
        {L"Image3", ControlKind::Picture, IDC_LANSEL_IMAGE0 + 3, 3420, 456, 432, 432},
        {L"Image4", ControlKind::Picture, IDC_LANSEL_IMAGE0 + 4, 3420, 936, 432, 432},
    };
}

// The face the buttons were designed with, or the nearest one this system has.
std::wstring ButtonFace() {
    for (const wchar_t* face : {L"Microsoft Sans Serif", L"MS Sans Serif", L"Tahoma"})
        if (IsFontInstalled(face)) return face;
    return L"MS Shell Dlg";
}

// --- The flags, drawn with plain GDI so they scale to any box. ---

void FillBox(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
    RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush.Get());
}

void Line(HDC dc, int x1, int y1, int x2, int y2, int width, COLORREF colour) {
    LOGBRUSH lb{BS_SOLID, colour, 0};
    ScopedGdiObject<HPEN> pen(
        ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, std::max(1, width), &lb, 0, nullptr));
    ScopedSelect selected(dc, pen.Get());
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void HorizontalBands(HDC dc, const RECT& r, COLORREF a, COLORREF b, COLORREF c) {
    int h = r.bottom - r.top;
    FillBox(dc, r.left, r.top, r.right, r.top + h / 3, a);
    FillBox(dc, r.left, r.top + h / 3, r.right, r.top + 2 * h / 3, b);
    FillBox(dc, r.left, r.top + 2 * h / 3, r.right, r.bottom, c);
}

void StarsAndStripes(HDC dc, const RECT& r) {
    const COLORREF red = RGB(191, 10, 48), white = RGB(255, 255, 255), blue = RGB(0, 40, 104);
    int w = r.right - r.left, h = r.bottom - r.top;
    const int stripes = 7;
    for (int i = 0; i < stripes; ++i)
        FillBox(dc, r.left, r.top + h * i / stripes, r.right, r.top + h * (i + 1) / stripes, i % 2 ? white : red);
    int cantonW = w * 2 / 5, cantonH = h * 4 / stripes;
    FillBox(dc, r.left, r.top, r.left + cantonW, r.top + cantonH, blue);
    // Stars as small white dots in a staggered grid.
    int dot = std::max(1, std::min(w, h) / 24);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            int x = r.left + cantonW * (2 * col + 1 + (row % 2 ? 1 : 0)) / 7;
            int y = r.top + cantonH * (2 * row + 1) / 6;
            FillBox(dc, x - dot / 2, y - dot / 2, x - dot / 2 + dot, y - dot / 2 + dot, white);
        }
}

void CrossesOnBlue(HDC dc, const RECT& r) {
    const COLORREF blue = RGB(1, 33, 105), white = RGB(255, 255, 255), red = RGB(200, 16, 46);
    int w = r.right - r.left, h = r.bottom - r.top;
    FillBox(dc, r.left, r.top, r.right, r.bottom, blue);
    ScopedGdiObject<HRGN> clip(CreateRectRgn(r.left, r.top, r.right, r.bottom));
    SelectClipRgn(dc, clip.Get());
    int unit = std::max(1, h / 10);
    Line(dc, r.left, r.top, r.right, r.bottom, unit * 2, white);
    Line(dc, r.left, r.bottom, r.right, r.top, unit * 2, white);
    Line(dc, r.left, r.top, r.right, r.bottom, std::max(1, unit * 2 / 3), red);
    Line(dc, r.left, r.bottom, r.right, r.top, std::max(1, unit * 2 / 3), red);
    int cx = r.left + w / 2, cy = r.top + h / 2;
    int whiteHalf = std::max(1, unit * 3 / 2), redHalf = std::max(1, unit * 3 / 4);
    FillBox(dc, cx - whiteHalf, r.top, cx + whiteHalf, r.bottom, white);
    FillBox(dc, r.left, cy - whiteHalf, r.right, cy + whiteHalf, white);
    FillBox(dc, cx - redHalf, r.top, cx + redHalf, r.bottom, red);
    FillBox(dc, r.left, cy - redHalf, r.right, cy + redHalf, red);
    SelectClipRgn(dc, nullptr);
}

void DrawFlag(HDC dc, const RECT& r, Flag flag) {
    switch (flag) {
    case Flag::StarsAndStripes: StarsAndStripes(dc, r); break;
    case Flag::CrossesOnBlue: CrossesOnBlue(dc, r); break;
    case Flag::Bands: HorizontalBands(dc, r, RGB(0, 0, 0), RGB(221, 0, 0), RGB(255, 206, 0)); break;
    case Flag::WhiteBlueRed: HorizontalBands(dc, r, RGB(255, 255, 255), RGB(0, 57, 166), RGB(213, 43, 30)); break;
    case Flag::Tricolour: {
        int w = r.right - r.left;
        FillBox(dc, r.left, r.top, r.left + w / 3, r.bottom, RGB(0, 35, 149));
        FillBox(dc, r.left + w / 3, r.top, r.left + 2 * w / 3, r.bottom, RGB(255, 255, 255));
        FillBox(dc, r.left + 2 * w / 3, r.top, r.right, r.bottom, RGB(237, 41, 57));
        break;
    }
    }
}

// A framed picture box. A stretched picture fills the box; the others keep a flag's 3:2 shape,
// as wide as the box and centred in its height.
void DrawPicture(const DRAWITEMSTRUCT& item, const FlagPicture& picture) {
    HDC dc = item.hDC;
    RECT box = item.rcItem;
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    RECT inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    if (!picture.stretched) {
        int w = inner.right - inner.left;
        int h = std::min<int>(inner.bottom - inner.top, w * 2 / 3);
        inner.top += (inner.bottom - inner.top - h) / 2;
        inner.bottom = inner.top + h;
    }
    DrawFlag(dc, inner, picture.flag);
    RECT frame{inner.left - 1, inner.top - 1, inner.right + 1, inner.bottom + 1};
    FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

class LanSelForm : public Form {
public:
    explicit LanSelForm(const std::array<bool, 5>& available)
        : Form(kClientWidth, kClientHeight, LanSelControls()), available_(available) {}

    // Empty when the dialog was closed without a choice.
    const LanguageChoice& Chosen() const { return chosen_; }

protected:
    DWORD WindowStyle() const override { return WS_POPUP | WS_CAPTION | DS_MODALFRAME; }

    void Form_Load() override {
        SetCaption(L"Kestroval Update");
        SetText(IDC_LANSEL_FRAME, L"Select language / Choisier langue / W\u00e4hle Sprache");
        ApplyFonts();
        // The layout gives the inner size; the border and caption of this system come on top.
        SetInnerSizeTwips(kClientWidth, kClientHeight);
        CenterDialog(hwnd_);
        // Enter presses the button the focus is on, as in every dialog of the platform: the default
        // moves with the focus, so a language tabbed to is the one Enter chooses.
        for (size_t i = 0; i < kButtons.size(); ++i) EnableWindow(Item(kButtons[i].id), available_[i]);
        // The focus starts on the first language there is; the dialog manager puts it there without
        // making it the default, so Enter would press the disabled English one.
        for (const ControlSpec& c : LanSelControls())
            if (c.kind != ControlKind::Frame && c.kind != ControlKind::Picture && IsWindowEnabled(Item(c.id))) {
                SendMessageW(hwnd_, DM_SETDEFID, static_cast<WPARAM>(c.id), 0);
                break;
            }
        MakeTopmost(hwnd_);
    }

    void RouteCommand(int id, int code) override {
        if (code != BN_CLICKED) return;
        for (const LanguageButton& b : kButtons)
            if (b.id == id) {
                // Enter reaches here for the default button even while it is disabled.
                if (IsWindowEnabled(Item(id))) LanguageButton_Click(b);
                return;
            }
        // Esc and anything else: the only way out is a language.
    }

    bool Form_QueryUnload() override { return true; }

    bool RouteMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
        if (msg != WM_DRAWITEM) return false;
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        for (const FlagPicture& p : kPictures)
            if (static_cast<int>(item->CtlID) == p.id) {
                DrawPicture(*item, p);
                *result = TRUE;
                return true;
            }
        return false;
    }

private:
    // usengl, ukengl, german, francais and russian: each sets the files of its language.
    void LanguageButton_Click(const LanguageButton& b) {
        chosen_ = {b.languageFile, b.agreementFile};
        Unload();
    }

    void ApplyFonts() {
        std::wstring face = ButtonFace();
        for (const LanguageButton& b : kButtons) SetControlFont(Item(b.id), face, 7.8, false, Dpi());
        SetControlFont(Item(IDC_LANSEL_FRAME), face, 8, false, Dpi());
    }

    std::array<bool, 5> available_;
    LanguageChoice chosen_;
};

}  // namespace

void MakeTopmost(HWND form) { SetWindowPos(form, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

LanguageChoice ShowLanguageSelection() {
    // The files decide before any window exists: without one there is nothing to choose, and the
    // program ends before anything is shown or started.
    std::wstring dir = Run().settings.SourceDir.empty() ? ExeDirectory() : Run().settings.SourceDir;
    std::array<bool, 5> available{};
    bool any = false;
    for (size_t i = 0; i < kButtons.size(); ++i) {
        // Only an ordinary file counts: a directory, or a hidden or system file of the name, is no language file.
        available[i] = IsNormalFilePresent(dir + kButtons[i].languageFile);
        any = any || available[i];
    }
    if (!any) {
        ShowPlainMessageBox(L"Fatal Error : No SETUP-Language file found. Setup stopped.", kIconStop, L"");
        EndProgram(0);
    }
    LanSelForm form(available);
    form.ShowModal(nullptr);
    return form.Chosen();
}
