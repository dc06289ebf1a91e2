// The ends of a run and the driver's error handler, with scripted answers.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "sequence/Driver.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"
#include "exit/Exit.h"
#include "platform/RunError.h"

namespace {

class ExitTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareRun(dir,
                   L"resASKEXIT=Quit |1 now?\r\n"
                   L"resINCOMPLETE=Incomplete.\r\nresQUITNOW=Quit now?\r\nresQUITSETUP=Quit setup.\r\n"
                   L"resQUITUNDO=The undo will be offered.\r\n"
                   L"resINTERRUPTED=|1 was interrupted.\r\nresCANRUN=Run |1 again later.\r\n"
                   L"resERROR=|1 failed.\r\nresSUCCESS=|1 is up to date.\r\n"
                   L"resUNEXPECTED=Unexpected error.\r\n"
                   L"resNOTUPDATED=Not updated:\r\nresNOTUPDATEDMORE=and |1 more.\r\n",
                   L"Kestroval 4", L"Kestroval 4 Update", L"Update message");
    }
    ScratchDir dir;
    ScriptedSeam seam;
    CatchProgramEnd catcher;
};

// How the program ended; a value no reason has when it did not end.
ExitReason EndReason(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramEnded& e) {
        return static_cast<ExitReason>(e.reason);
    }
    return static_cast<ExitReason>(-1);
}

TEST_F(ExitTest, QuitQuestionsReturnOnNo) {
    seam.Answer(kAnswerNo);
    ExitUpdate(nullptr, ExitReason::AskToQuit);
    ASSERT_EQ(seam.asked.size(), 1u);
    // The question's text is not titled: its placeholder stays as the file has it.
    EXPECT_EQ(seam.asked[0].text, L"Quit |1 now?");
    EXPECT_EQ(seam.asked[0].style, kStyleYesNo | kIconQuestion | kDefaultButton2);
    EXPECT_EQ(seam.asked[0].title, L"Kestroval 4 Update");

    seam.Answer(kAnswerNo);
    ExitUpdate(nullptr, ExitReason::FailedAskToQuit);
    ASSERT_EQ(seam.asked.size(), 2u);
    EXPECT_EQ(seam.asked[1].text, L"Incomplete.\n\nQuit now?\n\nQuit setup.");
    EXPECT_EQ(seam.asked[1].title, L"Update message");
}

// The quit question tells what quitting leaves: nothing changed yet, data files partly updated, and with
// the backup's journal that the undo will be offered.
TEST_F(ExitTest, QuitQuestionSaysWhatQuittingLeaves) {
    const struct {
        int changed;
        std::wstring journal;
        std::wstring text;
    } cases[] = {
        {0, L"", L"Quit |1 now?"},
        {0, L"C:\\Kestroval\\BACKUP00\\UNDO.LST", L"Quit |1 now?"},
        {1, L"", L"Quit now?\n\nQuit setup."},
        {250, L"C:\\Kestroval\\BACKUP00\\UNDO.LST", L"Quit now?\n\nThe undo will be offered.\n\nQuit setup."},
    };
    for (const auto& c : cases) {
        seam.asked.clear();
        TestRun().progress.DataFilesChanged = c.changed;
        TestRun().progress.UndoJournalPath = c.journal;
        seam.Answer(kAnswerNo);
        ExitUpdate(nullptr, ExitReason::AskToQuit);
        ASSERT_EQ(seam.asked.size(), 1u) << c.changed;
        EXPECT_EQ(seam.asked[0].text, c.text) << c.changed;
        EXPECT_EQ(seam.asked[0].style, kStyleYesNo | kIconQuestion | kDefaultButton2);
        EXPECT_EQ(seam.asked[0].title, L"Kestroval 4 Update");
    }
}

TEST_F(ExitTest, EveryReasonEndsWithItsMessage) {
    struct Case {
        ExitReason reason;
        std::vector<int> answers;
        std::wstring finalText;
        int finalStyle;
    };
    // Only an error carries the error icon: a quit the user chose is no failure.
    const Case cases[] = {
        {ExitReason::AskToQuit, {kAnswerYes}, L"Kestroval 4 was interrupted.\n\nRun Kestroval 4 again later.",
         kIconInformation},
        {ExitReason::FailedAskToQuit, {kAnswerYes}, L"Kestroval 4 was interrupted.\n\nRun Kestroval 4 again later.",
         kIconInformation},
        {ExitReason::UserChoseToQuit, {}, L"Kestroval 4 was interrupted.\n\nRun Kestroval 4 again later.",
         kIconInformation},
        {ExitReason::Failed, {}, L"Kestroval 4 failed.", kIconStop},
        {ExitReason::Succeeded, {}, L"Kestroval 4 is up to date.", kIconInformation},
        // A reason that no caller names ends as an interrupted run.
        {static_cast<ExitReason>(42), {}, L"Kestroval 4 was interrupted.\n\nRun Kestroval 4 again later.",
         kIconInformation},
    };
    for (const Case& c : cases) {
        seam.asked.clear();
        for (int a : c.answers) seam.Answer(a);
        EXPECT_EQ(EndReason([&] { ExitUpdate(nullptr, c.reason); }), c.reason);
        ASSERT_FALSE(seam.asked.empty()) << static_cast<int>(c.reason);
        EXPECT_EQ(seam.asked.back().text, c.finalText) << static_cast<int>(c.reason);
        EXPECT_EQ(seam.asked.back().style, c.finalStyle) << static_cast<int>(c.reason);
        EXPECT_EQ(seam.asked.back().title, L"Kestroval 4 Update") << static_cast<int>(c.reason);
        EXPECT_EQ(seam.asked.size(), c.answers.size() + 1) << static_cast<int>(c.reason);
    }
}

// A complete run that left files out says which, every one of them, in the result window with the
// warning icon; without any, message S alone with the information icon.
TEST_F(ExitTest, SuccessNamesEveryFileNotUpdated) {
    auto paths = [](size_t n) {
        std::vector<std::wstring> v;
        for (size_t i = 1; i <= n; ++i) v.push_back(L"C:\\Kestroval\\data\\powders\\p" + std::to_wstring(i) + L".pro");
        return v;
    };
    auto listed = [&](size_t n) {
        std::wstring text;
        for (const std::wstring& p : paths(n)) text += L"\n" + p;
        return text;
    };
    const std::wstring s = L"Kestroval 4 is up to date.";
    const struct {
        size_t count;
        BoxKind kind;
        std::wstring text;
        int style;
    } cases[] = {
        {0, BoxKind::Message, s, kIconInformation},
        {1, BoxKind::Result, s + L"\n\nNot updated:" + listed(1), kIconExclamation},
        {21, BoxKind::Result, s + L"\n\nNot updated:" + listed(21), kIconExclamation},
        {300, BoxKind::Result, s + L"\n\nNot updated:" + listed(300), kIconExclamation},
    };
    for (const auto& c : cases) {
        seam.asked.clear();
        TestRun().progress.NotUpdated = paths(c.count);
        EXPECT_EQ(EndReason([] { ExitUpdate(nullptr, ExitReason::Succeeded); }), ExitReason::Succeeded);
        ASSERT_EQ(seam.asked.size(), 1u) << c.count;
        EXPECT_EQ(seam.asked[0].kind, c.kind) << c.count;
        EXPECT_EQ(seam.asked[0].text, c.text) << c.count;
        EXPECT_EQ(seam.asked[0].style, c.style) << c.count;
        EXPECT_EQ(seam.asked[0].title, L"Kestroval 4 Update") << c.count;
    }
}

// The empty file of a copy that the end interrupted goes; a file that holds data never does.
TEST_F(ExitTest, PlaceholderOfAnUndecidedCopyIsRemoved) {
    const std::wstring empty = dir / L"n140.pro", full = dir / L"n150.pro";
    WriteFileBytes(empty, "");
    WriteFileBytes(full, "data");
    for (const std::wstring& path : {empty, full}) {
        TestRun().progress.InstallPlaceholder = path;
        seam.Answer(kAnswerYes);
        EXPECT_EQ(EndReason([] { ExitUpdate(nullptr, ExitReason::AskToQuit); }), ExitReason::AskToQuit);
    }
    EXPECT_FALSE(FileExists(empty));
    EXPECT_EQ(ReadFileBytes(full), "data");
}

TEST_F(ExitTest, LanguageCheckEndShowsNothing) {
    EXPECT_EQ(EndReason([] { ExitUpdate(nullptr, ExitReason::Silent); }), ExitReason::Silent);
    EXPECT_TRUE(seam.asked.empty());
}

TEST_F(ExitTest, RemovesOnlyTheVersionCopysTemporaryFile) {
    std::wstring installed = dir / L"NOTE.TXT";
    std::wstring temp = dir / L"ver1a2b.tmp";
    WriteFileBytes(installed, "agreement");
    WriteFileBytes(temp, "partial");
    TestRun().progress.InstallTempDir = dir.Path();
    TestRun().progress.InstallTempName = L"\\ver1a2b.tmp" + std::wstring(240, L'\0');
    EndReason([] { ExitUpdate(nullptr, ExitReason::Failed); });
    EXPECT_FALSE(FileExists(temp));
    EXPECT_TRUE(FileExists(installed));

    // A buffer left holding the installed file's own name must not cost the user that file.
    TestRun().progress.InstallTempName = L"NOTE.TXT";
    EndReason([] { ExitUpdate(nullptr, ExitReason::Failed); });
    EXPECT_TRUE(FileExists(installed));
}

TEST_F(ExitTest, ErrorHandlerRetriesAndAsksBeforeQuitting) {
    int calls = 0;
    auto failTwice = [&calls] {
        if (++calls <= 2) throw RunError(13, L"Type mismatch");
    };
    // Retry, then Cancel answered No to the quit question: the step runs a third time and passes.
    seam.Answer(kAnswerRetry);
    seam.Answer(kAnswerCancel);
    seam.Answer(kAnswerNo);
    RunStep(failTwice);
    EXPECT_EQ(calls, 3);
    ASSERT_EQ(seam.asked.size(), 3u);
    EXPECT_EQ(seam.asked[0].text, L"Type mismatch\n\nUnexpected error.");
    EXPECT_EQ(seam.asked[0].style, kExclamationRetryCancel);
    EXPECT_EQ(seam.asked[0].title, L"Kestroval 4 Update");
    EXPECT_EQ(seam.asked[2].style, kStyleYesNo | kIconQuestion | kDefaultButton2);

    // Cancel and Yes: the run ends as interrupted.
    seam.asked.clear();
    seam.Answer(kAnswerCancel);
    seam.Answer(kAnswerYes);
    EXPECT_EQ(EndReason([] { RunStep([] { throw RunError(6, L"Overflow"); }); }), ExitReason::FailedAskToQuit);
}

}  // namespace

// The exit code tells a script how the run ended: the undo's outcome decides where there was one, else
// the way the run ended.
TEST(RunOutcomeTest, EachEndHasItsOwnCode) {
    using O = UnfinishedNote::Outcome;
    struct Case {
        ExitReason reason;
        bool notUpdated;
        O undo;
        RunOutcome expected;
    };
    const Case cases[] = {
        {ExitReason::Succeeded, false, O::Nothing, RunOutcome::Updated},
        {ExitReason::Succeeded, true, O::Nothing, RunOutcome::UpdatedWithGaps},
        {ExitReason::UserChoseToQuit, false, O::Nothing, RunOutcome::EndedByUser},
        {ExitReason::AskToQuit, true, O::Kept, RunOutcome::EndedByUser},
        {ExitReason::AskToQuit, false, O::Partial, RunOutcome::EndedByUser},
        {ExitReason::Failed, false, O::Nothing, RunOutcome::EndedByFault},
        {ExitReason::FailedAskToQuit, false, O::Kept, RunOutcome::EndedByFault},
        {ExitReason::Silent, false, O::Nothing, RunOutcome::EndedByFault},
        {ExitReason::AskToQuit, false, O::Undone, RunOutcome::Undone},
        {ExitReason::Failed, true, O::Undone, RunOutcome::Undone},
        {ExitReason::FailedAskToQuit, false, O::UndoIncomplete, RunOutcome::UndoIncomplete},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<unsigned>(OutcomeOf(c.reason, c.notUpdated, c.undo)), static_cast<unsigned>(c.expected))
            << static_cast<int>(c.reason) << " " << c.notUpdated << " " << static_cast<int>(c.undo);
}
