// Every way of asking a wizard dialog to quit goes through the quit question; No keeps the dialog.
#include <gtest/gtest.h>

#include <functional>

#include "DialogFixture.h"
#include "UiScript.h"
#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "install/DiskSpace.h"

namespace {

struct QuitDialog {
    const char* name;
    std::function<void()> show;
    int exitId;
    int goOnId;  // the button that ends the dialog normally afterwards
};

struct QuitTrigger {
    const char* name;
    std::function<UiScript::Action(int exitId)> make;
};

using QuitRequestTest = DialogTest;

TEST_F(QuitRequestTest, AskedAndDeclinedKeepsTheDialog) {
    DiskSpaceDrives() = L"C";
    DiskSpaceTable() = {DriveSpace{-1, 0}};
    const QuitDialog dialogs[] = {
        {"frmWelcome", [] { ShowWelcomeDialog(); }, IDC_WELCOME_EXIT, IDC_WELCOME_OK},
        {"frmBegin", [] { ShowBeginDialog(); }, IDC_BEGIN_EXIT, IDC_BEGIN_INSTALL},
        {"frmDskSpace", [] { ShowDiskSpaceDialog(); }, IDC_DSK_EXIT, IDC_DSK_INSTALL},
    };
    const QuitTrigger triggers[] = {
        {"exit button", [](int id) { return UiScript::Click(id); }},
        {"Esc", [](int) { return UiScript::Key(VK_ESCAPE); }},
        {"close box", [](int) { return UiScript::CloseBox(); }},
    };
    for (const QuitDialog& d : dialogs)
        for (const QuitTrigger& t : triggers) {
            SCOPED_TRACE(testing::Message() << d.name << ", " << t.name);
            seam.asked.clear();
            seam.Answer(kAnswerNo);
            bool stayed = false;
            UiScript script;
            script.When(d.exitId, t.make(d.exitId)).When(d.goOnId, [&](HWND dlg) {
                stayed = true;
                UiScript::Click(d.goOnId)(dlg);
            });
            script.Start();
            d.show();
            EXPECT_FALSE(script.TimedOut());
            EXPECT_TRUE(stayed);
            ASSERT_EQ(seam.asked.size(), 1u);
            // The question of a quit request (code 3), not of an interrupted copy.
            EXPECT_EQ(seam.asked[0].text, L"Do you really want to quit the update?");
            EXPECT_EQ(seam.asked[0].style, kQuestionYesNoDefaultNo);
            EXPECT_EQ(seam.asked[0].title, L"Kestroval data Update");
        }
}

TEST_F(QuitRequestTest, AcceptedEndsTheRunWithTheInterruptedMessage) {
    seam.Answer(kAnswerYes);
    UiScript script;
    script.When(IDC_WELCOME_EXIT, UiScript::Click(IDC_WELCOME_EXIT));
    script.Start();
    int reason = 0;
    try {
        ShowWelcomeDialog();
    } catch (const ProgramEnded& e) {
        reason = e.reason;
    }
    EXPECT_EQ(reason, 3);
    ASSERT_EQ(seam.asked.size(), 2u);
    EXPECT_EQ(seam.asked[1].style, kIconInformation);
    EXPECT_EQ(UiScript::FindDialogWith(IDC_WELCOME_EXIT), nullptr);
}

}  // namespace
