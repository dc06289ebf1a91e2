#include "CopyDialogFixture.h"

#include "../dialogs/UiScript.h"
#include "RealKeys.h"
#include "platform/Dpi.h"
#include "platform/Events.h"

namespace {

using CopyDialogTest = CopyDialogFixture;

RECT ClientRectOf(HWND dialog, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(CopyDialogTest, LaysOutItsControlsFromTheTwipsTable) {
    int dpi = WindowDpi(dialog);
    auto px = [dpi](int twips) { return TwipsToPixels(twips, dpi); };
    struct Expected {
        int id, x, y, w, h;
    };
    const Expected table[] = {
        {IDC_COPY_LBLDESTFILE, 168, 300, 5640, 528},
        {IDC_COPY_PICSTATUS, 168, 864, 5592, 384},
        {IDC_COPY_EXIT, 2085, 1368, 1665, 420},
    };
    for (const Expected& e : table) {
        RECT r = ClientRectOf(dialog, Item(e.id));
        EXPECT_EQ(r.left, px(e.x)) << e.id;
        EXPECT_EQ(r.top, px(e.y)) << e.id;
        EXPECT_EQ(r.right - r.left, px(e.w)) << e.id;
        EXPECT_EQ(r.bottom - r.top, px(e.h)) << e.id;
    }
    RECT label = ClientRectOf(dialog, Item(IDC_COPY_LBLCOPY));
    EXPECT_EQ(label.left, px(165));
    // Clear of the caption above it and of the path below it.
    EXPECT_EQ(label.top, px(60));
    EXPECT_LE(label.bottom, px(300));

    RECT outer{};
    GetWindowRect(dialog, &outer);
    EXPECT_EQ(outer.right - outer.left, px(5916));
    // Nothing is cut off by the window's edges.
    RECT client{};
    GetClientRect(dialog, &client);
    for (int id : {IDC_COPY_LBLCOPY, IDC_COPY_LBLDESTFILE, IDC_COPY_PICSTATUS, IDC_COPY_EXIT}) {
        RECT r = ClientRectOf(dialog, Item(id));
        EXPECT_LE(r.right, client.right) << id;
        EXPECT_LE(r.bottom, client.bottom) << id;
    }
}

TEST_F(CopyDialogTest, ShowsTheTitleAndTextsWithTheFocusOnTheButton) {
    EXPECT_EQ(Text(dialog), L"Kestroval Data Setup");
    EXPECT_EQ(Text(Item(IDC_COPY_LBLCOPY)), L"Destination file:");
    EXPECT_EQ(Text(Item(IDC_COPY_LBLDESTFILE)), L"");
    EXPECT_EQ(Text(Item(IDC_COPY_EXIT)), L"&Cancel");
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(GetFocus(), Item(IDC_COPY_EXIT));
    EXPECT_EQ(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), IDC_COPY_EXIT);
    EXPECT_EQ(CopyDialogStatusPicture(), Item(IDC_COPY_PICSTATUS));
}

TEST_F(CopyDialogTest, ShowsTheWholePathOfTheFileLastHandled) {
    std::wstring path =
        L"C:\\Program Files\\Kestroval\\data\\pictures\\propell\\a very long picture name of a powder.jpg";
    SetCopyDialogFile(path);
    EXPECT_EQ(Text(Item(IDC_COPY_LBLDESTFILE)), path);
    SetCopyDialogFile(L"C:\\x.pro");
    EXPECT_EQ(Text(Item(IDC_COPY_LBLDESTFILE)), L"C:\\x.pro");
}

TEST_F(CopyDialogTest, APathTooLongForTwoLinesKeepsItsStartItsLastFolderAndItsFileName) {
    std::wstring middle;
    for (int i = 0; i < 12; ++i) middle += L"\\subdirectory" + std::to_wstring(i);
    std::wstring path = L"C:\\Documents and Settings\\someone\\My Documents\\Kestroval" + middle + L"\\bullet.bul";
    SetCopyDialogFile(path);
    std::wstring shown = Text(Item(IDC_COPY_LBLDESTFILE));
    ASSERT_NE(shown, path);
    EXPECT_EQ(shown.substr(0, 3), L"C:\\");
    const std::wstring tail = L"...\\subdirectory11\\bullet.bul";
    ASSERT_GT(shown.size(), tail.size());
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
    EXPECT_EQ(path.substr(0, shown.size() - tail.size()), shown.substr(0, shown.size() - tail.size()));
    // What is shown fits the label's two lines.
    HWND label = Item(IDC_COPY_LBLDESTFILE);
    RECT box{};
    GetClientRect(label, &box);
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    RECT r{0, 0, box.right, 0};
    DrawTextW(dc, shown.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    EXPECT_LE(r.bottom, box.bottom);
    EXPECT_GT(r.bottom, tm.tmHeight);  // and uses both of them
}

// Enter, Esc, a click and the close box all ask first; No leaves the dialog where it is.
struct QuitRequest {
    const char* name;
    UINT message;
    WPARAM wp;
    bool toButton;
};

void PrintTo(const QuitRequest& q, std::ostream* os) { *os << q.name; }

class CopyDialogQuitTest : public CopyDialogFixture, public ::testing::WithParamInterface<QuitRequest> {
protected:
    void Send(const QuitRequest& q) {
        HWND target = q.toButton ? Item(IDC_COPY_EXIT) : dialog;
        PostMessageW(target, q.message, q.wp, 0);
        if (q.message == WM_KEYDOWN) PostMessageW(target, WM_KEYUP, q.wp, 0);
        YieldToEvents();
    }
};

TEST_P(CopyDialogQuitTest, AsksAndStaysWhenTheAnswerIsNo) {
    seam.Answer(kAnswerNo);
    Send(GetParam());
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].text, L"Quit the update?");
    EXPECT_EQ(seam.asked[0].style, kQuestionYesNoDefaultNo);
    EXPECT_EQ(seam.asked[0].title, L"Kestroval Data Setup");
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(TestRun().windows.CopyDialog, dialog);
}

TEST_P(CopyDialogQuitTest, EndsTheRunAndClosesTheDialogWhenTheAnswerIsYes) {
    seam.Answer(kAnswerYes);
    seam.Answer(kAnswerOK);
    int reason = 0;
    try {
        Send(GetParam());
    } catch (const ProgramEnded& e) {
        reason = e.reason;
    }
    EXPECT_EQ(reason, 3);
    ASSERT_EQ(seam.asked.size(), 2u);
    EXPECT_EQ(seam.asked[1].text, L"Kestroval was interrupted.\n\nRun it again later.");
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(TestRun().windows.CopyDialog, nullptr);
    EXPECT_EQ(CopyDialogStatusPicture(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Requests, CopyDialogQuitTest,
                         ::testing::Values(QuitRequest{"click", BM_CLICK, 0, true},
                                           QuitRequest{"enter", WM_KEYDOWN, VK_RETURN, true},
                                           QuitRequest{"escape", WM_KEYDOWN, VK_ESCAPE, true},
                                           QuitRequest{"closeBox", WM_CLOSE, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CopyDialogTest, ClosingFromTheProgramAsksNothing) {
    CloseCopyDialog();
    EXPECT_TRUE(seam.asked.empty());
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(TestRun().windows.CopyDialog, nullptr);
    SetCopyDialogFile(L"C:\\x.pro");  // nothing to show it in, nothing happens
    UpdateStatusBar(CopyDialogStatusPicture(), 0.5f, false);
}

TEST_F(CopyDialogTest, ShowingItAgainMakesANewWindowAfterTheOldOneWasClosed) {
    CloseCopyDialog();
    ShowCopyDialog();
    EXPECT_NE(TestRun().windows.CopyDialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(TestRun().windows.CopyDialog));
    UpdateStatusBar(CopyDialogStatusPicture(), 0.25f, false);
    std::vector<COLORREF> px;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadStatusBarPixels(CopyDialogStatusPicture(), px, w, h));
}

// A modal dialog over the copy dialog (the agreement) gives the keyboard back when it closes: the copy
// dialog is active with the focus on its button, and a real Esc asks whether to quit.
TEST_F(CopyDialogTest, HasTheKeyboardBackAfterAModalDialogOverIt) {
    TestRun().agreement.AgreementText = L"Short licence.\r\n";
    UiScript script;
    script.When(IDC_EULA_ACCEPT, UiScript::Click(IDC_EULA_ACCEPT), 300);
    script.Start();
    ShowAgreementDialog();
    script.Stop();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_EQ(GetFocus(), Item(IDC_COPY_EXIT));
    seam.Answer(kAnswerNo);
    ASSERT_TRUE(realkeys::Chord({VK_ESCAPE}));
    for (ULONGLONG until = GetTickCount64() + 10000; seam.asked.empty() && GetTickCount64() < until;) {
        YieldToEvents();
        Sleep(20);
    }
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].text, L"Quit the update?");
    EXPECT_TRUE(IsWindow(dialog));
}

}  // namespace
