// A whole run in the row's language, walked through every dialog it can reach: each text must fit the
// control it is shown in (Layout.h says how the driver measures), and each access key of a dialog must
// do what its control does, typed as real keys on the display (with keymap=ru, the Cyrillic letters on
// a Russian keyboard).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Automation.h"
#include "FileChecks.h"
#include "Layout.h"
#include "ScenariosRun.h"
#include "Text.h"
#include "Transcript.h"
#include "ui/ControlIds.h"

namespace kud {
namespace {

using namespace run;

const wchar_t* const kAppDir = L"E:\\Apps\\Kestroval\\";
const wchar_t* const kTempOnShare = L"\\\\server\\share\\tmp";

void AltKey(Context& ctx, HWND window, int id, const std::wstring& what) {
    const std::wstring caption = ctx.ControlOf(window, id, what).text;
    ctx.XKeys(L"alt+" + AccessKeyName(caption), L"the access key of " + Quoted(caption) + L" in " + what);
}

int FocusId(HWND window) {
    HWND focus = FocusedControl(window);
    return focus ? GetDlgCtrlID(focus) : 0;
}

// A label's access key puts the focus into the control it names.
void ExpectLabelKeyFocuses(Context& ctx, HWND window, int label, int target, const std::wstring& what) {
    AltKey(ctx, window, label, what);
    const int focus = FocusId(window);
    Expect(focus == target, Printf(L"the access key of %ls in %ls put the focus on control %d, not on %d",
                                   Quoted(ctx.ControlOf(window, label, what).text).c_str(), what.c_str(), focus, target));
}

void ExpectCheckKeyToggles(Context& ctx, HWND window, int id, const std::wstring& what) {
    const int before = ctx.ControlOf(window, id, what).checked;
    AltKey(ctx, window, id, what);
    const int after = ctx.ControlOf(window, id, what).checked;
    Expect(after != before, L"the access key of " + Quoted(ctx.ControlOf(window, id, what).text) + L" in " + what +
                                L" did not change the option");
    AltKey(ctx, window, id, what);
    Expect(ctx.ControlOf(window, id, what).checked == before, L"the access key of the option in " + what +
                                                                  L" did not change it back");
}

// An Exit button's access key asks whether to quit; No (the default, by Enter) leaves the dialog up.
void ExpectExitKeyAsks(Run& run, HWND window, int exitId, const std::wstring& what) {
    Context& ctx = run.ctx;
    AltKey(ctx, window, exitId, what);
    ExpectMessage(ctx, run.QuestionA());
    ctx.Snap(L"question-a");
    ctx.XKeys(L"Return", L"the question's default button No");
    ctx.ExpectStays(window, 300, what + L" after No");
}

// Dark pixels (of the ink, black on the dialog's light grey) of a picture or of the screen's pixels.
size_t DarkPixels(const std::vector<COLORREF>& pixels) {
    return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [](COLORREF c) {
        return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000 < 128;
    }));
}

// A bold heading must look bold on the screen: it must carry clearly more ink than its text drawn
// here in the regular weight of the same face and size (a face can draw its bold with the regular
// outlines at some sizes, and the font's weight alone then says nothing).
void ExpectBoldOnScreen(Context& ctx, HWND window, int id, const std::wstring& what, const LanguageFontChoice& font) {
    HWND label = GetDlgItem(window, id);
    Expect(label != nullptr, Printf(L"%ls has no control %d", what.c_str(), id));
    const std::wstring text = ctx.ControlOf(window, id, what).text;
    const size_t shown = DarkPixels(ClientPixels(label).pixels);
    Font regular(font.face, font.points, false, ScreenDpi());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, regular.Handle());
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    RECT r{0, 0, 0, 0};
    GetClientRect(label, &r);
    const int w = std::max<int>(r.right, extent.cx + 8), h = std::max<int>(r.bottom, extent.cy) * 3;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    std::vector<COLORREF> drawn(static_cast<size_t>(w) * h, 0x00FFFFFF);
    std::fill(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + drawn.size(), 0x00FFFFFFu);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT box{0, 0, r.right, h};
    DrawTextW(dc, text.c_str(), -1, &box, DT_WORDBREAK | DT_NOPREFIX);
    GdiFlush();
    std::copy(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + drawn.size(), drawn.begin());
    const size_t plain = DarkPixels(drawn);
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    DeleteObject(bitmap);
    DeleteDC(dc);
    Log().Line(Printf(L"%ls, control %d: %zu dark pixels on the screen, %zu in the regular weight", what.c_str(), id,
                      shown, plain));
    Expect(plain > 0, Printf(L"%ls: cannot draw the text of control %d", what.c_str(), id));
    Expect(shown * 10 > plain * 11, Printf(L"%ls: the heading (control %d) does not look bold: %zu dark pixels, "
                                           L"%zu in the regular weight",
                                           what.c_str(), id, shown, plain));
}

KUD_SCENARIO(texts_fit, L"a run in the row's language: every text fits its control, every access key works") {
    Run run(ctx);
    Expect(DirectoryExists(L"E:\\"), L"the row needs the set-up step drive=E");
    Expect(DirectoryExists(L"\\\\server\\share\\"), L"the row needs the set-up step share=server/share");
    InstallPlan plan;
    plan.appDir = kAppDir;  // without an App Paths entry: the run searches, and the search dialog is shown
    plan.appPaths = false;
    MakeInstallation(ctx, plan);
    // TMP on a share: its free space cannot be read, which brings up the disk space dialog.
    Expect(SetEnvironmentVariableW(L"TMP", kTempOnShare) != FALSE, L"cannot set TMP");
    const LanguageFontChoice font = LanguageFontOf(run.medium, run.language.languageFile);
    Log().Line(Printf(L"measuring with %ls at %d dpi", font.Describe().c_str(), ScreenDpi()));

    ctx.StartApp();
    ChooseLanguage(ctx, WaitLanguageDialog(ctx), run.language);
    run.main = WaitMainWindow(ctx, run.title);
    HWND welcome = WaitWelcomeDialog(ctx, run.title);
    ctx.Snap(L"welcome");
    ExpectTextsFit(ctx, welcome, L"the welcome dialog", font, {IDC_WELCOME_LBLWELCOME});
    ExpectBoldOnScreen(ctx, welcome, IDC_WELCOME_LBLWELCOME, L"the welcome dialog", font);
    ExpectExitKeyAsks(run, welcome, IDC_WELCOME_EXIT, L"the welcome dialog");
    ctx.Click(welcome, IDC_WELCOME_OK, L"the welcome dialog's OK");

    HWND begin = run.WaitBegin();
    ctx.Snap(L"begin");
    ExpectTextsFit(ctx, begin, L"the begin dialog", font, {IDC_BEGIN_LBLINSTALLMSG});
    ExpectBoldOnScreen(ctx, begin, IDC_BEGIN_LBLINSTALLMSG, L"the begin dialog", font);
    ExpectCheckKeyToggles(ctx, begin, IDC_BEGIN_CHECK1, L"the begin dialog");
    ExpectExitKeyAsks(run, begin, IDC_BEGIN_EXIT, L"the begin dialog");
    AltKey(ctx, begin, IDC_BEGIN_CHDIR, L"the begin dialog");

    const std::wstring pathWhat = L"the destination dialog";
    HWND path = run.WaitDialog(run.Text(L"resCHANGEDIR"), IDC_PATH_TXTPATH, kWindowMs, pathWhat);
    ctx.Snap(L"destination");
    ExpectTextsFit(ctx, path, pathWhat, font);
    ExpectLabelKeyFocuses(ctx, path, IDC_PATH_LBLDIRS, IDC_PATH_DIRS, pathWhat);
    ExpectLabelKeyFocuses(ctx, path, IDC_PATH_LBLDRIVES, IDC_PATH_DRIVES, pathWhat);
    ExpectLabelKeyFocuses(ctx, path, IDC_PATH_LBLPATH, IDC_PATH_TXTPATH, pathWhat);
    ctx.XKeys(L"Escape", L"Esc in the destination dialog");
    begin = run.WaitBegin(L"the begin dialog after the destination dialog");
    ctx.Click(begin, IDC_BEGIN_INSTALL, L"the install button");

    HWND dsk = FreeSpaceUnreadable(run);
    ExpectTextsFit(ctx, dsk, L"the disk space dialog", font);
    ExpectExitKeyAsks(run, dsk, IDC_DSK_EXIT, L"the disk space dialog");
    AltKey(ctx, dsk, IDC_DSK_CHGDRV, L"the disk space dialog");
    begin = run.WaitBegin(L"the begin dialog after Change Drive");
    ctx.Click(begin, IDC_BEGIN_INSTALL, L"the install button");
    dsk = FreeSpaceUnreadable(run);
    AltKey(ctx, dsk, IDC_DSK_INSTALL, L"the disk space dialog");

    AcceptSearchHit(run, kAppDir, [&](HWND find) {
        ExpectTextsFit(ctx, find, L"the search dialog", font);
        // While it searches, the dialog shows its wait text in the same label.
        ExpectTextFits(ctx, find, IDC_FIND_LABEL3, run.Text(L"resPLEASEWAIT"), L"the search dialog", font);
    });

    // The copy dialog is up behind the agreement; once the agreement is accepted the files of this small
    // medium are copied within moments, so its texts are measured now.
    HWND copy = run.WaitDialog(run.title, IDC_COPY_EXIT, 30000, L"the copy dialog");
    ExpectSizedToText(ctx, copy, IDC_COPY_LBLCOPY, L"the copy dialog", font);
    {
        // The first label keeps clear of the caption above it.
        RECT label{};
        GetWindowRect(GetDlgItem(copy, IDC_COPY_LBLCOPY), &label);
        POINT topLeft{label.left, label.top};
        ScreenToClient(copy, &topLeft);
        Expect(topLeft.y >= 2, Printf(L"the copy dialog's first label starts %ld pixels below the caption", topLeft.y));
    }
    ExpectTextsFit(ctx, copy, L"the copy dialog", font);
    HWND eula = run.WaitDialog(run.Text(L"resEULAREAD"), IDC_EULA_ACCEPT, 30000, L"the agreement dialog");
    ctx.Snap(L"agreement");
    ExpectTextsFit(ctx, eula, L"the agreement dialog", font);
    // No line of the agreement is wider than its box: no horizontal scroll bar either.
    Expect(!(GetWindowLongPtrW(GetDlgItem(eula, IDC_EULA_TEXT), GWL_STYLE) & WS_HSCROLL),
           L"the agreement box has a horizontal scroll bar");
    ctx.XKeys(L"ctrl+End", L"to the end of the agreement");
    DWORD until = GetTickCount() + 5000;
    while (!ctx.ControlOf(eula, IDC_EULA_ACCEPT, L"the agreement").enabled) {
        Expect(GetTickCount() < until, L"the accept button stays disabled at the end of the agreement");
        Sleep(50);
    }
    ctx.Snap(L"agreement-read");
    AltKey(ctx, eula, IDC_EULA_ACCEPT, L"the agreement dialog");
    run.EndsWith(run.MessageS(), 60000);
}

// ---- the copy dialog's percentage while the bar's edge crosses it ----

const COLORREF kBarColour = RGB(0, 0, 128);
const COLORREF kBarBackground = RGB(255, 255, 255);

int Distance(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

int Luminance(COLORREF c) { return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000; }

// One picture of the percentage box as the screen shows it: the bar is read from the top row (the text
// never reaches it), the text is every pixel that differs from what lies behind it there.
struct ProgressFrame {
    ScreenPicture picture;
    int bar = 0;
    int inkLeft = -1, inkRight = -1;
    std::vector<std::wstring> faults;

    explicit ProgressFrame(ScreenPicture p) : picture(std::move(p)) {
        while (bar < picture.w && Distance(picture.At(bar, 0), kBarColour) < 48) ++bar;
        const int contrast = Luminance(kBarBackground) - Luminance(kBarColour);
        for (int x = 0; x < picture.w; ++x)
            for (int y = 0; y < picture.h; ++y) {
                const COLORREF behind = x < bar ? kBarColour : kBarBackground;
                const COLORREF c = picture.At(x, y);
                if (Distance(c, behind) < 48) continue;
                if (inkLeft < 0) inkLeft = x;
                inkRight = x;
                // Ink must stand out from what is behind it by at least half the two colours' contrast.
                if (std::abs(Luminance(c) - Luminance(behind)) * 2 < contrast && faults.size() < 5)
                    faults.push_back(Printf(L"the pixel at %d,%d (%06x) barely differs from the %ls behind it", x, y,
                                            static_cast<unsigned>(c), x < bar ? L"bar" : L"white"));
            }
    }
    double Fraction() const { return picture.w ? static_cast<double>(bar) / picture.w : 0; }
    // The picture row by row: '#' text, '.' nothing, the bar's part in upper case ('X', ':').
    void LogMap() const {
        for (int y = 0; y < picture.h; ++y) {
            std::wstring row;
            for (int x = std::max(0, inkLeft - 3); x <= std::min(picture.w - 1, inkRight + 3); ++x) {
                const bool bar_ = x < bar;
                const bool ink = Distance(picture.At(x, y), bar_ ? kBarColour : kBarBackground) >= 48;
                row += ink ? (bar_ ? L'X' : L'#') : (bar_ ? L':' : L'.');
            }
            Log().Detail(row);
        }
    }
};

ScreenPicture StablePicture(HWND box) {
    // The box may be repainted while it is read: only a picture read twice alike counts.
    for (;;) {
        ScreenPicture first = ClientPixels(box);
        ScreenPicture second = ClientPixels(box);
        if (first.pixels == second.pixels) return second;
    }
}

KUD_SCENARIO(progress_text, L"the copy dialog's percentage stays readable, digit by digit, while the bar's edge crosses it") {
    Run run(ctx);
    MakeInstallation(ctx, InstallPlan{});
    const size_t bulk = FilesOf(ctx.opt.medium + L"data\\pictures\\", L".jpg").size();
    Expect(bulk >= 200, Printf(L"the medium has %zu pictures: the row needs a few hundred (gen=...)", bulk));
    run.StartToWelcomeOk();
    BeginWithBackup(run, false);
    HWND copy = run.WaitDialog(run.title, IDC_COPY_EXIT, 30000, L"the copy dialog");
    HWND box = GetDlgItem(copy, IDC_COPY_PICSTATUS);
    Expect(box != nullptr, L"the copy dialog has no percentage box");
    run.Agreement(true);

    // Where the text stands while the bar is still left of it (the digits of 40 % to 60 % are equally
    // wide): the frames whose edge lies inside that span must show the same span of text, centred.
    ctx.Step(L"watching the percentage from 40 to 60 %");
    int textLeft = -1, textRight = -1, crossings = 0, watched = 0;
    bool snapped = false;
    const DWORD until = GetTickCount() + 120000;
    while (IsWindow(copy) && GetTickCount() < until) {
        ProgressFrame f(StablePicture(box));
        if (f.picture.w == 0 || f.Fraction() < 0.40) {
            Sleep(2);
            continue;
        }
        if (f.Fraction() > 0.60) break;
        ++watched;
        const std::wstring at = Printf(L"at %.1f %% (the edge at x=%d of %d)", f.Fraction() * 100, f.bar, f.picture.w);
        if (!f.faults.empty()) {
            f.LogMap();
            Expect(false, L"the percentage " + at + L": " + Join(f.faults, L"; "));
        }
        Expect(f.inkLeft >= 0, L"the percentage " + at + L" shows no text");
        if (textLeft < 0 && f.bar < f.inkLeft) {
            textLeft = f.inkLeft;
            textRight = f.inkRight;
            Log().Line(Printf(L"the text spans x=%d to %d while the bar is left of it", textLeft, textRight));
            Expect(std::abs((textLeft + textRight + 1) - f.picture.w) <= 6, L"the percentage is not centred " + at);
        }
        if (textLeft >= 0 && f.bar > textLeft && f.bar <= textRight) {
            ++crossings;
            if (std::abs(f.inkLeft - textLeft) > 2 || std::abs(f.inkRight - textRight) > 2) {
                f.LogMap();
                Expect(false, Printf(L"the percentage %ls shows text from x=%d to %d, not from %d to %d: digits are lost "
                                     L"on the %ls side of the edge",
                                     at.c_str(), f.inkLeft, f.inkRight, textLeft, textRight,
                                     f.inkLeft > textLeft + 2 ? L"bar's" : L"white"));
            }
            if (!snapped) {
                f.LogMap();
                ctx.Snap(L"progress-edge");
                snapped = true;
            }
        }
    }
    Log().Line(Printf(L"%d pictures of the percentage from 40 to 60 %%, %d with the edge inside the text", watched,
                      crossings));
    Expect(textLeft >= 0, L"the bar was never seen left of the text between 40 and 60 %");
    Expect(crossings > 0, L"the bar's edge was never seen inside the text: the copy went too fast to watch");
    run.EndsWith(run.MessageS(), 120000);
}

}  // namespace
}  // namespace kud
