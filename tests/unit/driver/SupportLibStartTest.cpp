// The start-up's check of the support library: a library other than the one built with the program is
// named as a damaged medium; Retry checks again, Cancel ends the run as the user's choice.
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "sequence/Driver.h"
#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "platform/SupportLib.h"

namespace {

// Answers as scripted, and first lets the test change the world while the box is up.
class SeamWithAction : public ScriptedSeam {
public:
    std::function<void(size_t boxNumber)> whileUp;
    int Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) override {
        if (whileUp) whileUp(asked.size());
        return ScriptedSeam::Ask(kind, text, style, title);
    }
};

class SupportLibStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareRun(dir,
                   L"resMEDIUMDAMAGED=|1 file(s) of the medium are damaged:\r\n"
                   L"resINTERRUPTED=|1 was interrupted.\r\nresCANRUN=Run |1 again later.\r\n",
                   L"Kestroval 4", L"Kestroval 4 Update", L"Update message");
        supportlib::UseLibrary(L"");
        supportlib::ExpectDigest(wrong);
    }
    void TearDown() override {
        supportlib::ExpectDigest(nullptr);
        supportlib::UseLibrary(L"");
    }
    std::wstring Damaged() const { return L"1 file(s) of the medium are damaged:\n\n" + supportlib::LibraryBesideProgram(); }

    const uint8_t wrong[32] = {1};
    ScratchDir dir;
    SeamWithAction seam;
    CatchProgramEnd catcher;
};

}  // namespace

TEST_F(SupportLibStartTest, CancelEndsTheRunBeforeTheLibraryRuns) {
    seam.Answer(kAnswerRetry);  // still the wrong library: asked again
    seam.Answer(kAnswerCancel);
    int reason = -1;
    try {
        CheckSupportLibrary();
    } catch (const ProgramEnded& e) {
        reason = e.reason;
    }
    EXPECT_EQ(reason, static_cast<int>(ExitReason::UserChoseToQuit));
    ASSERT_EQ(seam.asked.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(seam.asked[i].text, Damaged()) << i;
        EXPECT_EQ(seam.asked[i].style, 53) << i;  // Retry and Cancel, exclamation
        EXPECT_EQ(seam.asked[i].title, L"Update message") << i;
    }
    EXPECT_EQ(seam.asked[2].text, L"Kestroval 4 was interrupted.\n\nRun Kestroval 4 again later.");
    EXPECT_TRUE(supportlib::LoadedLibraryPath().empty());
}

TEST_F(SupportLibStartTest, RetryAfterTheRepairLoadsTheLibrary) {
    // The genuine library is put back while the box is up (here: the digest it is checked against).
    seam.whileUp = [](size_t) { supportlib::ExpectDigest(nullptr); };
    seam.Answer(kAnswerRetry);
    CheckSupportLibrary();
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].text, Damaged());
    EXPECT_FALSE(supportlib::LoadedLibraryPath().empty());
    EXPECT_NE(supportlib::LoadedLibraryPath(), supportlib::LibraryBesideProgram());
}

TEST_F(SupportLibStartTest, TheLibraryAsBuiltPassesWithoutAWord) {
    supportlib::ExpectDigest(nullptr);
    CheckSupportLibrary();
    EXPECT_TRUE(seam.asked.empty());
    EXPECT_FALSE(supportlib::LoadedLibraryPath().empty());
}
