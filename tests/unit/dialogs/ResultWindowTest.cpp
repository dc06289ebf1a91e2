// frmResult, the window that ends a run with a list of files: it fits the screen however long the
// list, shows every entry, and Enter, Esc, the close box and OK all close it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "UiScript.h"
#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "wizard/frmResult.h"

namespace {

class ResultWindowTest : public DialogTest {
protected:
    // `count` installed paths of a destination of about 80 characters.
    static std::vector<std::wstring> LongPaths(size_t count) {
        std::vector<std::wstring> paths;
        for (size_t i = 1; i <= count; ++i)
            paths.push_back(L"C:\\Program Files\\Ballistics Department\\Kestroval Professional Edition 2024\\data\\"
                            L"powders\\bulk" + std::to_wstring(1000 + i) + L".pro");
        return paths;
    }
    static ResultBox Box(size_t count, const std::wstring& after = L"") {
        ResultBox box;
        box.text = L"The Kestroval data update has been completed successfully.\r\n\r\nThe following files were not "
                   L"updated:";
        box.list = LongPaths(count);
        box.after = after;
        box.icon = kIconExclamation;
        box.title = L"Kestroval data Update";
        return box;
    }
    static RECT WorkArea() {
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        return work;
    }
    static RECT ScreenRect(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    }
};

// However many entries, the window stays inside the work area with its button, the list holds every
// entry (no "and N more"), and the parts follow each other from top to bottom without overlapping.
TEST_F(ResultWindowTest, FitsTheScreenAndListsEveryEntry) {
    for (size_t count : {1u, 30u, 400u}) {
        SCOPED_TRACE(count);
        for (const std::wstring& after : {std::wstring(), std::wstring(L"Copy them back by hand.")}) {
            frmResult form(Box(count, after));
            ASSERT_TRUE(form.Load(nullptr));
            const RECT work = WorkArea(), outer = ScreenRect(form.Hwnd());
            EXPECT_GE(outer.left, work.left);
            EXPECT_GE(outer.top, work.top);
            EXPECT_LE(outer.right, work.right);
            EXPECT_LE(outer.bottom, work.bottom);

            HWND list = form.Item(IDC_RESULT_LIST);
            ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(count));
            wchar_t last[512] = {};
            SendMessageW(list, LB_GETTEXT, count - 1, reinterpret_cast<LPARAM>(last));
            EXPECT_EQ(std::wstring(last), LongPaths(count).back());
            // A path wider than the list scrolls sideways to its end.
            RECT client{};
            GetClientRect(list, &client);
            EXPECT_GT(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), client.right);

            const RECT text = form.ControlTwips(IDC_RESULT_LBLTEXT), box = form.ControlTwips(IDC_RESULT_LIST),
                       icon = form.ControlTwips(IDC_RESULT_IMG), ok = form.ControlTwips(IDC_RESULT_OK);
            EXPECT_EQ(form.GetText(IDC_RESULT_LBLTEXT), Box(count).text);
            EXPECT_LE(text.bottom, box.top);
            EXPECT_LE(icon.bottom, box.top);
            int below = box.bottom;
            if (!after.empty()) {
                const RECT tail = form.ControlTwips(IDC_RESULT_LBLAFTER);
                EXPECT_TRUE(IsWindowVisible(form.Item(IDC_RESULT_LBLAFTER)) || !IsWindowVisible(form.Hwnd()));
                EXPECT_EQ(form.GetText(IDC_RESULT_LBLAFTER), after);
                EXPECT_LE(box.bottom, tail.top);
                below = tail.bottom;
            }
            EXPECT_LE(below, ok.top);
            EXPECT_LE(ok.bottom, form.InnerHeightTwips());
            EXPECT_LE(ok.right, form.InnerWidthTwips());
            EXPECT_EQ(form.GetText(IDC_RESULT_OK), L"OK");
            EXPECT_EQ(GetWindowLongPtrW(form.Item(IDC_RESULT_OK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
            // The list is reached with Tab and read by a screen reader as a list of its own.
            EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & WS_TABSTOP);
        }
    }
}

// A long list gets a list of the most rows that scrolls, a short one no room it does not need.
TEST_F(ResultWindowTest, ShortListsMakeASmallWindow) {
    frmResult small(Box(2)), large(Box(200));
    ASSERT_TRUE(small.Load(nullptr));
    ASSERT_TRUE(large.Load(nullptr));
    const RECT s = small.ControlTwips(IDC_RESULT_LIST), l = large.ControlTwips(IDC_RESULT_LIST);
    EXPECT_LT(s.bottom - s.top, l.bottom - l.top);
    EXPECT_LT(small.HeightTwips(), large.HeightTwips());
    HWND list = large.Item(IDC_RESULT_LIST);
    RECT client{};
    GetClientRect(list, &client);
    const LRESULT item = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    EXPECT_LT(client.bottom / item, 200);
    EXPECT_GE(client.bottom / item, frmResult::kFewestRows);
}

TEST_F(ResultWindowTest, CaptionAndIconAreTheBoxs) {
    for (int icon : {kIconInformation, kIconExclamation, kIconStop}) {
        ResultBox box = Box(3);
        box.icon = icon;
        frmResult form(box);
        ASSERT_TRUE(form.Load(nullptr));
        wchar_t caption[128] = {};
        GetWindowTextW(form.Hwnd(), caption, 128);
        EXPECT_EQ(std::wstring(caption), L"Kestroval data Update");
        const wchar_t* expected = icon == kIconStop ? IDI_HAND : icon == kIconExclamation ? IDI_EXCLAMATION : IDI_ASTERISK;
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(form.Item(IDC_RESULT_IMG), STM_GETICON, 0, 0)),
                  LoadIconW(nullptr, expected))
            << icon;
    }
}

TEST_F(ResultWindowTest, OkEnterEscAndTheCloseBoxCloseIt) {
    struct Case {
        const char* name;
        UiScript::Action action;
    };
    const Case cases[] = {
        {"OK", UiScript::Click(IDC_RESULT_OK)},
        {"Enter", UiScript::Key(VK_RETURN)},
        {"Esc", UiScript::Key(VK_ESCAPE)},
        {"close box", UiScript::CloseBox()},
        // From inside the list too: Tab has gone there first.
        {"Enter in the list", [](HWND dlg) {
             SetFocus(GetDlgItem(dlg, IDC_RESULT_LIST));
             UiScript::Key(VK_RETURN)(dlg);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiScript script;
        script.When(IDC_RESULT_OK, c.action, 100);
        script.Start();
        EXPECT_EQ(ShowResultWindow(Box(30)), kAnswerOK);
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(script.TimedOut());
        EXPECT_TRUE(seam.asked.empty());
    }
}

}  // namespace
