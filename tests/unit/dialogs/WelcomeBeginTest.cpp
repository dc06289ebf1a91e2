// frmWelcome and frmBegin: their run-time layout and what their buttons do to the run.
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "RealKeys.h"
#include "UiScript.h"
#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "wizard/frmBegin.h"
#include "ui/LabelFit.h"
#include "wizard/frmWelcome.h"
#include "platform/Fonts.h"

namespace {

using WelcomeTest = DialogTest;
using BeginTest = DialogTest;

bool HasStyle(HWND w, DWORD style) { return (GetWindowLongPtrW(w, GWL_STYLE) & style) == style; }

int WidthOf(const RECT& r) { return r.right - r.left; }

TEST_F(WelcomeTest, WidensOnlyForACaptionWiderThanTheDesign) {
    struct Case {
        std::wstring title;
        bool widens;
    };
    const Case cases[] = {
        {L"Kestroval data Update", false},
        {L"Kestroval data Update for the ballistics workstations of the shooting club, version 4.2.7 (all "
         L"languages, all data types, all pictures)",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widens);
        TestRun().settings.SetupTitle = c.title;
        frmWelcome form;
        ASSERT_TRUE(form.Load(nullptr));
        int tol = OnePixel(form);
        int frameWidth = form.WidthTwips() - form.InnerWidthTwips();
        RECT ok = form.ControlTwips(IDC_WELCOME_OK);
        int wanted = 2 * WidthOf(ok) + TextExtentTwips(form, c.title).cx;
        if (c.widens) {
            EXPECT_GT(wanted, frmWelcome::kDesignWidth + frameWidth);
            EXPECT_NEAR(form.WidthTwips(), wanted, tol);
        } else {
            EXPECT_NEAR(form.InnerWidthTwips(), frmWelcome::kDesignWidth, tol);
        }
        // Frame and buttons are centred in whatever width the form got.
        int inner = form.InnerWidthTwips();
        const RECT& shape = form.Shapes()[0].twips;
        EXPECT_NEAR(shape.left, (inner - 6019) / 2, tol);
        EXPECT_EQ(WidthOf(shape), 6019);
        RECT exit = form.ControlTwips(IDC_WELCOME_EXIT);
        EXPECT_NEAR(ok.left, (inner - 1.5 * WidthOf(ok) - WidthOf(exit)) / 2, tol);
        EXPECT_NEAR(exit.left, ok.left + 1.5 * WidthOf(ok), tol);
        // The icon and the texts stay inside the frame.
        for (int id : {IDC_WELCOME_IMG, IDC_WELCOME_LBLWELCOME, IDC_WELCOME_LBLRUNNING}) {
            RECT r = form.ControlTwips(id);
            EXPECT_GE(r.left, shape.left) << id;
            EXPECT_LE(r.right, shape.right) << id;
        }
    }
}

TEST_F(WelcomeTest, ShowsTheTitledGreetingInBold) {
    frmWelcome form;
    ASSERT_TRUE(form.Load(nullptr));
    EXPECT_EQ(form.GetText(IDC_WELCOME_LBLWELCOME), L"Welcome to the Kestroval data update!");
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form.Item(IDC_WELCOME_LBLWELCOME), WM_GETFONT, 0, 0)), sizeof lf,
               &lf);
    EXPECT_GE(lf.lfWeight, FW_BOLD);
    wchar_t caption[128] = {};
    GetWindowTextW(form.Hwnd(), caption, 128);
    EXPECT_STREQ(caption, L"Kestroval data Update");
}

// Dark pixels of a painted label, as WM_PRINTCLIENT draws it into a white bitmap.
size_t LabelInk(HWND label) {
    RECT rc{};
    GetClientRect(label, &rc);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = rc.right;
    bi.bmiHeader.biHeight = -rc.bottom;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
    size_t ink = 0;
    for (size_t i = 0; i < static_cast<size_t>(rc.right) * rc.bottom; ++i)
        if (((static_cast<DWORD*>(bits)[i] >> 8) & 0xFF) < 128) ++ink;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ink;
}

// The headings are bold at every resolution: at 8 points the platform's Tahoma draws its bold with the
// regular outlines from 13 pixels up (144 DPI), where the heading looked like the text below it.
TEST(BoldHeading, DrawsHeavierThanTheRegularTextAtEveryDpi) {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 600, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    for (int dpi : {96, 120, 144, 192}) {
        size_t ink[2] = {};
        for (bool bold : {false, true}) {
            HWND label = CreateWindowExW(0, L"STATIC", L"Welcome to the Kestroval 3.7 Data update!", WS_CHILD | WS_VISIBLE,
                                         0, 0, 560, 60, parent, nullptr, nullptr, nullptr);
            SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(CachedFont(L"Tahoma", 8, bold, false, dpi)), FALSE);
            PaintLabelWithMargin(label);
            ink[bold] = LabelInk(label);
            DestroyWindow(label);
        }
        EXPECT_GT(ink[1] * 10, ink[0] * 11) << dpi << " dpi: bold " << ink[1] << " dark pixels, regular " << ink[0];
        EXPECT_GT(ink[0], 100u) << dpi << " dpi";
    }
    DestroyWindow(parent);
}

TEST_F(BeginTest, ForcedDefaultDirectoryHidesTheFrameAndLiftsExit) {
    struct Layout {
        int exitTop;
        int height;
        bool frameShown;
        std::wstring installText;
    };
    auto loadWith = [](bool force) {
        TestRun().settings.ForceUseDefDir = force;
        frmBegin form;
        EXPECT_TRUE(form.Load(nullptr));
        bool shown = true;
        for (int id : {IDC_BEGIN_FRADIR, IDC_BEGIN_LBLDESTDIR, IDC_BEGIN_CHDIR})
            shown = shown && HasStyle(form.Item(id), WS_VISIBLE);
        return Layout{form.ControlTwips(IDC_BEGIN_EXIT).top, form.HeightTwips(), shown,
                      form.GetText(IDC_BEGIN_LBLINSTALLMSG)};
    };
    Layout normal = loadWith(false);
    Layout forced = loadWith(true);
    const int tol = 1440 / 96 + 1;
    EXPECT_TRUE(normal.frameShown);
    EXPECT_NEAR(normal.exitTop, 3030, tol);
    EXPECT_EQ(normal.installText, L"The Kestroval data files will be installed in the directory shown below.");
    EXPECT_FALSE(forced.frameShown);
    EXPECT_NEAR(forced.exitTop, frmBegin::kExitTopIfNoDestDir, tol);
    EXPECT_NEAR(normal.height - forced.height, normal.exitTop - forced.exitTop, tol);
    EXPECT_EQ(forced.installText, L"The Kestroval data files will be installed in your Kestroval directory.");
}

TEST_F(BeginTest, PictureButtonHasAPictureAndAnAccessibleName) {
    TestRun().destination.InstallDir = L"C:\\Program Files\\Kestroval\\";
    frmBegin form;
    ASSERT_TRUE(form.Load(nullptr));
    HWND install = form.Item(IDC_BEGIN_INSTALL);
    EXPECT_TRUE(HasStyle(install, BS_BITMAP));
    EXPECT_NE(SendMessageW(install, BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(form.GetText(IDC_BEGIN_INSTALL), L"Start the update");
    EXPECT_EQ(SendMessageW(form.Hwnd(), DM_GETDEFID, 0, 0), MAKELRESULT(IDC_BEGIN_INSTALL, DC_HASDEFID));
    EXPECT_EQ(form.GetText(IDC_BEGIN_LBLDESTDIR), L"C:\\Program Files\\Kestroval\\");
    EXPECT_EQ(IsDlgButtonChecked(form.Hwnd(), IDC_BEGIN_CHECK1), BST_UNCHECKED);
}

TEST(InstallPicture, GreenBecomesTheBackground) {
    const COLORREF face = RGB(212, 208, 200);
    HBITMAP bmp = MakeInstallPicture(70, 64, face);
    ASSERT_NE(bmp, nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 70;
    bi.bmiHeader.biHeight = -64;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<DWORD> px(70 * 64);
    HDC dc = GetDC(nullptr);
    ASSERT_EQ(GetDIBits(dc, bmp, 0, 64, px.data(), &bi, DIB_RGB_COLORS), 64);
    ReleaseDC(nullptr, dc);
    DeleteObject(bmp);
    int background = 0, green = 0;
    for (DWORD p : px) {
        p &= 0x00FFFFFF;
        if (p == 0x0000FF00) ++green;
        if (p == ((212u << 16) | (208u << 8) | 200u)) ++background;
    }
    EXPECT_EQ(green, 0);
    EXPECT_GT(background, 0);             // the corners at least
    EXPECT_LT(background, 70 * 64 * 9 / 10);  // and there is a picture
}

TEST_F(BeginTest, InstallSetsSkipBackupFromTheBox) {
    for (bool tick : {false, true}) {
        SCOPED_TRACE(tick);
        TestRun().destination.SkipBackup = tick;  // the opposite of what the dialog must leave
        UiScript script;
        if (tick)
            script.When(IDC_BEGIN_CHECK1, [](HWND dlg) { PostMessageW(GetDlgItem(dlg, IDC_BEGIN_CHECK1), BM_CLICK, 0, 0); });
        script.When(IDC_BEGIN_INSTALL, UiScript::Click(IDC_BEGIN_INSTALL));
        script.Start();
        const BeginChoice begun = ShowBeginDialog();
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(script.TimedOut());
        EXPECT_EQ(begun.skipBackup, !tick);
        EXPECT_TRUE(seam.asked.empty());
    }
}

TEST_F(BeginTest, DestinationInsideTheMediumIsRefusedAndTheDialogStays) {
    TestRun().destination.InstallDir = TestRun().settings.SourceDir + L"DATA\\";
    bool stayed = false;
    UiScript script;
    script.When(IDC_BEGIN_INSTALL, UiScript::Click(IDC_BEGIN_INSTALL))
        .When(IDC_BEGIN_INSTALL,
              [&](HWND dlg) {
                  stayed = true;
                  // The user picks another directory; the next press goes through.
                  TestRun().destination.InstallDir = dir / L"Kestroval\\";
                  UiScript::Click(IDC_BEGIN_INSTALL)(dlg);
              });
    script.Start();
    ShowBeginDialog();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(stayed);
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].style, kIconExclamation);
}

TEST_F(BeginTest, ChangeDirectoryShowsTheNewDestinationOnlyWhenAccepted) {
    std::wstring other = dir / L"Other\\";
    CreateDirectoryW(other.c_str(), nullptr);
    const std::wstring before = TestRun().destination.InstallDir;
    struct Case {
        bool accept;
        std::wstring shown;
    };
    for (const Case& c : {Case{false, before}, Case{true, other}}) {
        SCOPED_TRACE(c.accept);
        TestRun().destination.InstallDir = before;
        std::wstring label;
        UiScript script;
        script.When(IDC_BEGIN_CHDIR, UiScript::Click(IDC_BEGIN_CHDIR))
            .When(IDC_PATH_TXTPATH, c.accept ? UiScript::Then(UiScript::SetText(IDC_PATH_TXTPATH, other),
                                                              UiScript::Click(IDC_PATH_OK))
                                             : UiScript::Click(IDC_PATH_CANCEL))
            .When(IDC_BEGIN_LBLDESTDIR,
                  [&](HWND dlg) {
                      wchar_t text[MAX_PATH] = {};
                      GetDlgItemTextW(dlg, IDC_BEGIN_LBLDESTDIR, text, MAX_PATH);
                      label = text;
                      UiScript::Click(IDC_BEGIN_INSTALL)(dlg);
                  });
        script.Start();
        const BeginChoice begun = ShowBeginDialog();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(label, c.shown);
        EXPECT_EQ(begun.installDir, c.shown);
    }
}

// With the keyboard alone: the path dialog opened by its access key and left with Esc gives the keyboard
// back to the begin dialog, where Esc then asks whether to quit.
TEST_F(BeginTest, TheKeyboardComesBackAfterThePathDialog) {
    seam.Answer(kAnswerNo);
    bool active = false, focusInside = false;
    UiScript script;
    script.When(IDC_BEGIN_CHDIR, [](HWND) { realkeys::Chord({VK_MENU, 'D'}); }, 300)
        .When(IDC_PATH_TXTPATH, [](HWND) { realkeys::Chord({VK_ESCAPE}); }, 300)
        .When(IDC_BEGIN_CHDIR,
              [&](HWND dlg) {
                  active = GetActiveWindow() == dlg;
                  focusInside = IsChild(dlg, GetFocus()) != FALSE;
                  realkeys::Chord({VK_ESCAPE});
              },
              300)
        .When(IDC_BEGIN_CHDIR, UiScript::Click(IDC_BEGIN_INSTALL), 500);
    script.Start();
    ShowBeginDialog();
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.TimedOut());
    EXPECT_TRUE(active);
    EXPECT_TRUE(focusInside);
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].text, L"Do you really want to quit the update?");
}

}  // namespace
