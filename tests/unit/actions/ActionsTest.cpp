// Install actions over the real support library; failures come from its KUSUPP_FAIL seam or are
// passed to CheckLogResult directly, and the scripted seam answers the questions.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "actions/Actions.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"
#include "platform/SupportLib.h"

namespace {

class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, const wchar_t* value) : name_(name) { SetEnvironmentVariableW(name, value); }
    ~ScopedEnv() { SetEnvironmentVariableW(name_.c_str(), nullptr); }

private:
    std::wstring name_;
};

// A seam that can act while a box is up, the way a second failure arrives during a report.
class ReentrantSeam : public ScriptedSeam {
public:
    std::function<void()> whileFirstBoxIsUp;
    int Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) override {
        int answer = ScriptedSeam::Ask(kind, text, style, title);
        if (whileFirstBoxIsUp) {
            auto action = std::move(whileFirstBoxIsUp);
            whileFirstBoxIsUp = nullptr;
            action();
        }
        return answer;
    }
};

const wchar_t kLanguage[] =
    L"[message]\r\n"
    L"resUNEXPECTED=An unexpected error occurred in the setup log.\r\n"
    L"resINCOMPLETE=The update is not complete.\r\n"
    L"resQUITNOW=Quit now?\r\n"
    L"resQUITSETUP=Quit the update.\r\n"
    L"resINTERRUPTED=|1 update interrupted.\r\n"
    L"resCANRUN=Run it again later.\r\n"
    L"resERROR=|1 update failed.\r\n";

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRunContext();
        WriteUtf16File(lang_ / L"kupdata.eng", kLanguage);
        RunContext& c = TestRun();
        c.settings.LanguageFilePath = lang_ / L"kupdata.eng";
        c.settings.SetupTitle = L"Kestroval Setup";
        c.settings.MessageTitle = L"Kestroval Message";
        c.settings.AppTitle = L"Kestroval";
        c.settings.LF = L"\n";
        c.settings.LFLF = L"\n\n";
        c.settings.CRLF = L"\r\n";
        supportlib::UseLibrary(L"");
        CloseAll();
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"KUSUPP_FAIL", nullptr);
        CloseAll();
        ResetRunContext();
    }
    static void CloseAll() {
        for (int i = 0; i < 100 && supportlib::fWithinAction(); ++i) supportlib::AbortAction();
    }
    void ExpectBox(size_t index, int style, const std::wstring& text, const std::wstring& title) {
        ASSERT_LT(index, seam.asked.size());
        EXPECT_EQ(seam.asked[index].style, style) << "box " << index;
        EXPECT_EQ(seam.asked[index].text, text) << "box " << index;
        EXPECT_EQ(seam.asked[index].title, title) << "box " << index;
    }

    const std::wstring unexpected = L"An unexpected error occurred in the setup log.";
    const std::wstring questionB = L"The update is not complete.\n\nQuit now?\n\nQuit the update.";
    ScratchDir lang_;
    ReentrantSeam seam;
    CatchProgramEnd catchEnd;
};

}  // namespace

TEST_F(ActionsTest, SuccessfulCallsShowNothing) {
    BeginLogAction(L"PrivateFile", L"\"C:\\Kestroval\\data\\powder.dat\"");
    EXPECT_TRUE(IsWithinLogAction());
    AddLogNote(L"copied");
    CommitLogAction();
    EXPECT_FALSE(IsWithinLogAction());
    BeginLogAction(L"PrivateFile", L"\"C:\\Kestroval\\NOTE.TXT\"");
    AbortLogAction();
    StopLogging();
    CheckLogResult(0, 2);
    EXPECT_FALSE(IsWithinLogAction());
    EXPECT_TRUE(seam.asked.empty());
}

TEST_F(ActionsTest, FailedNoteAnsweredOkContinues) {
    ScopedEnv fail(L"KUSUPP_FAIL", L"AddActionNote,1");
    BeginLogAction(L"PrivateFile", L"\"C:\\Kestroval\\data\\a.dat\"");
    seam.Answer(kAnswerOK);
    AddLogNote(L"copied");
    ASSERT_EQ(seam.asked.size(), 1u);
    ExpectBox(0, kIconExclamation | kStyleOKCancel, unexpected, L"Kestroval Setup");
    CommitLogAction();  // the action is still committed
    EXPECT_FALSE(IsWithinLogAction());
    EXPECT_EQ(seam.asked.size(), 1u);
}

TEST_F(ActionsTest, FailedNoteCancelledAsksToQuitAndNoContinues) {
    ScopedEnv fail(L"KUSUPP_FAIL", L"AddActionNote,1");
    BeginLogAction(L"PrivateFile", L"\"C:\\Kestroval\\data\\a.dat\"");
    seam.Answer(kAnswerCancel);
    seam.Answer(kAnswerNo);
    AddLogNote(L"copied");
    ASSERT_EQ(seam.asked.size(), 2u);
    ExpectBox(0, kIconExclamation | kStyleOKCancel, unexpected, L"Kestroval Setup");
    ExpectBox(1, kQuestionYesNoDefaultNo, questionB, L"Kestroval Message");
    EXPECT_TRUE(IsWithinLogAction()) << "declining the quit question touches nothing";
    CommitLogAction();
    EXPECT_EQ(seam.asked.size(), 2u);
}

TEST_F(ActionsTest, FailedOpenAnsweredNoContinuesWithTheNextStep) {
    ScopedEnv fail(L"KUSUPP_FAIL", L"NewAction,1");
    seam.Answer(kAnswerOK);
    seam.Answer(kAnswerNo);
    BeginLogAction(L"PrivateFile", L"\"C:\\Kestroval\\data\\a.dat\"");
    ASSERT_EQ(seam.asked.size(), 2u);
    ExpectBox(0, kIconExclamation, unexpected, L"Kestroval Setup");
    ExpectBox(1, kQuestionYesNoDefaultNo, questionB, L"Kestroval Message");
    EXPECT_FALSE(IsWithinLogAction());
    // The report is over: the next failure is reported the same way, not taken for a second one.
    seam.Answer(kAnswerOK);
    seam.Answer(kAnswerNo);
    CommitLogAction();  // nothing open: the library refuses
    ASSERT_EQ(seam.asked.size(), 4u);
    ExpectBox(2, kIconExclamation, unexpected, L"Kestroval Setup");
    ExpectBox(3, kQuestionYesNoDefaultNo, questionB, L"Kestroval Message");
}

TEST_F(ActionsTest, FailedCommitAnsweredYesEndsTheRunIncomplete) {
    BeginLogAction(L"PrivateFile", L"\"C:\\Kestroval\\data\\a.dat\"");
    ScopedEnv fail(L"KUSUPP_FAIL", L"CommitAction,1");
    seam.Answer(kAnswerOK);
    seam.Answer(kAnswerYes);
    try {
        CommitLogAction();
        FAIL() << "the run did not end";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.reason, 4);
    }
    EXPECT_FALSE(IsWithinLogAction()) << "the exit aborts the action left open";
    ASSERT_GE(seam.asked.size(), 3u);
    ExpectBox(0, kIconExclamation, unexpected, L"Kestroval Setup");
    ExpectBox(1, kQuestionYesNoDefaultNo, questionB, L"Kestroval Message");
    // Quitting was the user's answer: no error icon on the closing box.
    EXPECT_EQ(seam.asked[2].style, kIconInformation);
}

TEST_F(ActionsTest, FailureDuringTheExitOfAFailureEndsWithCodeFive) {
    BeginLogAction(L"PrivateFile", L"\"C:\\Kestroval\\data\\a.dat\"");
    // The commit fails, the user quits, and the abort of the open action by that exit fails too.
    ScopedEnv fail(L"KUSUPP_FAIL", L"CommitAction,1;AbortAction,1");
    seam.Answer(kAnswerOK);
    seam.Answer(kAnswerYes);
    try {
        CommitLogAction();
        FAIL() << "the run did not end";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.reason, 5);
    }
    ASSERT_EQ(seam.asked.size(), 4u);
    ExpectBox(0, kIconExclamation, unexpected, L"Kestroval Setup");
    ExpectBox(1, kQuestionYesNoDefaultNo, questionB, L"Kestroval Message");
    ExpectBox(2, kIconExclamation, unexpected, L"Kestroval Setup");  // no second quit question
    ExpectBox(3, kIconStop, L"Kestroval update failed.", L"Kestroval Setup");
    EXPECT_FALSE(IsWithinLogAction());
}

TEST_F(ActionsTest, SecondFailureWhileTheReportIsUpEndsAtOnce) {
    seam.whileFirstBoxIsUp = [] { CheckLogResult(7, 2); };
    try {
        CheckLogResult(1, 1);
        FAIL() << "the run did not end";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.reason, 5);
    }
    ASSERT_EQ(seam.asked.size(), 3u);
    ExpectBox(0, kIconExclamation | kStyleOKCancel, unexpected, L"Kestroval Setup");
    ExpectBox(1, kIconExclamation, unexpected, L"Kestroval Setup");
    EXPECT_EQ(seam.asked[2].style, kIconStop);

    // The run would have ended; once the report is unwound the guard is clear again.
    seam.asked.clear();
    seam.Answer(kAnswerOK);
    seam.Answer(kAnswerNo);
    CheckLogResult(1, 2);
    ASSERT_EQ(seam.asked.size(), 2u);
    ExpectBox(1, kQuestionYesNoDefaultNo, questionB, L"Kestroval Message");
}

TEST_F(ActionsTest, QuitQuestionBelongsToTheCopyDialogWhenItIsOpen) {
    HWND main = CreateWindowExW(0, L"STATIC", L"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND copy = CreateWindowExW(0, L"STATIC", L"copy", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(main && copy);
    TestRun().windows.MainWindow = main;
    TestRun().windows.CopyDialog = copy;
    seam.Answer(kAnswerOK);
    seam.Answer(kAnswerYes);
    try {
        CheckLogResult(3, 2);
        FAIL() << "the run did not end";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.reason, 4);
    }
    EXPECT_FALSE(IsWindow(copy)) << "the exit closes the dialog it was called on";
    if (IsWindow(main)) DestroyWindow(main);
    if (IsWindow(copy)) DestroyWindow(copy);
}
