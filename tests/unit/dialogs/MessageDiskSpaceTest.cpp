// frmMessage's layout, and frmDskSpace's rows, buttons and number format.
#include <gtest/gtest.h>

#include <cmath>

#include "DialogFixture.h"
#include "UiScript.h"
#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "wizard/frmDskSpace.h"
#include "wizard/frmMessage.h"
#include "install/DiskSpace.h"

namespace {

using WaitMessageTest = DialogTest;
using DiskSpaceDialogTest = DialogTest;

TEST_F(WaitMessageTest, TextIsCentredAndALongOneIsCutOffNotGrown) {
    std::wstring longText;
    for (int i = 0; i < 20; ++i) longText += L"Checking the disk space, please wait. ";
    for (const std::wstring& text : {std::wstring(L"Checking the disk space, please wait..."), longText}) {
        ShowWaitMessage(text);
        frmMessage* form = CurrentWaitMessage();
        ASSERT_NE(form, nullptr);
        int tol = OnePixel(*form);
        EXPECT_NEAR(form->InnerHeightTwips(), frmMessage::kDesignHeight, tol);
        EXPECT_NEAR(form->InnerWidthTwips(), frmMessage::kDesignWidth, tol);
        int inner = form->InnerHeightTwips();
        for (int id : {IDC_MSG_IMG, IDC_MSG_LBL}) {
            RECT r = form->ControlTwips(id);
            EXPECT_NEAR(r.top, (inner - (r.bottom - r.top)) / 2, tol) << id;
        }
        EXPECT_EQ(form->GetText(IDC_MSG_LBL), text);
        EXPECT_TRUE(IsWindowVisible(form->Hwnd()));
        // No caption, and kept out of the task bar.
        EXPECT_EQ(GetWindowLongPtrW(form->Hwnd(), GWL_STYLE) & WS_CAPTION, WS_DLGFRAME);
        EXPECT_TRUE(GetWindowLongPtrW(form->Hwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    }
    RECT tall = CurrentWaitMessage()->ControlTwips(IDC_MSG_LBL);
    EXPECT_LT(tall.top, 0);
    CloseWaitMessage();
    EXPECT_EQ(CurrentWaitMessage(), nullptr);
}

TEST(FormatKilobytesTest, RoundsToWholeKilobytesWithoutNegativeZero) {
    struct Case {
        double bytes;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, L"0 K"},
        {1536000, L"1500 K"},
        {1024000, L"1000 K"},
        {512000, L"500 K"},
        {511, L"0 K"},
        {512, L"1 K"},            // a half rounds up
        {1535, L"1 K"},
        {1536, L"2 K"},
        {-1, L"0 K"},             // an unreadable drive's free space
        {-511, L"0 K"},
        {-512, L"-1 K"},          // a half rounds away from zero
        {-2048, L"-2 K"},
        {1264389120.0, L"1234755 K"},  // no thousands separator
        {2147483647.0, L"2097152 K"},
        {-2147483648.0, L"-2097152 K"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatKilobytes(c.bytes), c.text) << c.bytes;
}

struct Row {
    std::wstring disk, req, avail, need;
    int top;
};

std::vector<Row> RowsOf(const frmDskSpace& form, int count) {
    std::vector<Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({form.GetText(IDC_DSK_ROW_DISK + i), form.GetText(IDC_DSK_ROW_REQ + i),
                        form.GetText(IDC_DSK_ROW_AVAIL + i), form.GetText(IDC_DSK_ROW_NEED + i),
                        static_cast<int>(form.ControlTwips(IDC_DSK_ROW_REQ + i).top)});
    return rows;
}

TEST_F(DiskSpaceDialogTest, OneRowPerDriveAndTheButtonsBelowThem) {
    struct Layout {
        std::vector<Row> rows;
        int step, buttonTop, buttonHeight, height, frameBottom;
        bool templatesShown;
    };
    auto load = [](const std::wstring& drives, std::vector<DriveSpace> table) {
        DiskSpaceDrives() = drives;
        DiskSpaceTable() = std::move(table);
        frmDskSpace form;
        EXPECT_TRUE(form.Load(nullptr));
        RECT templ = form.ControlTwips(IDC_DSK_ROW_DISK);
        Layout l;
        l.rows = RowsOf(form, static_cast<int>(drives.size()));
        l.step = static_cast<int>(std::lround((templ.bottom - templ.top) * 1.6));
        RECT chg = form.ControlTwips(IDC_DSK_CHGDRV);
        l.buttonTop = chg.top;
        l.buttonHeight = chg.bottom - chg.top;
        for (int id : {IDC_DSK_INSTALL, IDC_DSK_EXIT}) EXPECT_EQ(form.ControlTwips(id).top, chg.top) << id;
        l.height = form.HeightTwips();
        l.frameBottom = form.Shapes()[1].twips.bottom;
        l.templatesShown = false;
        for (int id : {IDC_DSK_ROW_DISK, IDC_DSK_ROW_REQ, IDC_DSK_ROW_AVAIL, IDC_DSK_ROW_NEED})
            l.templatesShown = l.templatesShown || (GetWindowLongPtrW(form.Item(id), GWL_STYLE) & WS_VISIBLE);
        EXPECT_EQ(form.Item(IDC_DSK_ROW_DISK + static_cast<int>(drives.size()) + 1), nullptr);
        return l;
    };
    Layout one = load(L"C", {DriveSpace{1024000, 1536000}});
    Layout two = load(L"CD", {DriveSpace{1024000, 1536000}, DriveSpace{5000000, 1000}});
    const int tol = 1440 / 96 + 1;

    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.rows[0].disk, L"C:");
    EXPECT_EQ(one.rows[0].req, L"1500 K");
    EXPECT_EQ(one.rows[0].avail, L"1000 K");
    EXPECT_EQ(one.rows[0].need, L"500 K");
    EXPECT_NEAR(one.rows[0].top, 1308, tol);
    EXPECT_FALSE(one.templatesShown);
    EXPECT_NEAR(one.frameBottom, 1224 + one.step, tol);
    EXPECT_NEAR(one.buttonTop, 1224 + one.step + one.buttonHeight, tol);
    EXPECT_NEAR(one.height, one.buttonTop + 2.5 * one.buttonHeight, tol);

    ASSERT_EQ(two.rows.size(), 2u);
    EXPECT_EQ(two.rows[1].disk, L"D:");
    EXPECT_EQ(two.rows[1].req, L"1 K");
    EXPECT_EQ(two.rows[1].avail, L"4883 K");
    EXPECT_EQ(two.rows[1].need, L"0 K");
    EXPECT_NEAR(two.rows[1].top - two.rows[0].top, two.step, tol);
    EXPECT_NEAR(two.buttonTop - one.buttonTop, one.step, tol);
    EXPECT_NEAR(two.height - one.height, one.step, tol);
}

TEST_F(DiskSpaceDialogTest, UnreadableFreeSpaceShowsAsZero) {
    DiskSpaceDrives() = L"\\";
    DiskSpaceTable() = {DriveSpace{-1, 0}};
    frmDskSpace form;
    ASSERT_TRUE(form.Load(nullptr));
    EXPECT_EQ(form.GetText(IDC_DSK_ROW_DISK + 1), L"\\:");
    EXPECT_EQ(form.GetText(IDC_DSK_ROW_AVAIL + 1), L"0 K");
    EXPECT_EQ(form.GetText(IDC_DSK_ROW_NEED + 1), L"0 K");
}

TEST_F(DiskSpaceDialogTest, ButtonsAndKeysSetTheResult) {
    DiskSpaceDrives() = L"C";
    DiskSpaceTable() = {DriveSpace{-1, 0}};
    struct Case {
        const char* name;
        UiScript::Action action;
        SpaceChoice result;
    };
    const Case cases[] = {
        {"install now", UiScript::Click(IDC_DSK_INSTALL), SpaceChoice::InstallNow},
        {"change drive", UiScript::Click(IDC_DSK_CHGDRV), SpaceChoice::ChangeDrive},
        {"Enter", UiScript::Key(VK_RETURN), SpaceChoice::ChangeDrive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiScript script;
        script.When(IDC_DSK_CHGDRV, c.action);
        script.Start();
        EXPECT_EQ(ShowDiskSpaceDialog(), c.result);
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(script.TimedOut());
        EXPECT_TRUE(seam.asked.empty());
    }
}

}  // namespace
