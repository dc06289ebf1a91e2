// The file copy's loop over the install result: every row of the flag table, the questions, the
// path limit, the 8.3 branch and the closing of the log action, with a scripted installer.
#include <gtest/gtest.h>

#include "InstallTestKit.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"
#include "install/CopyInstall.h"
#include "platform/Paths.h"
#include "platform/RunError.h"

namespace {

// The boxes of a failed install: the question with Abort, Retry and Ignore, and the report.
constexpr int kAsk = kExclamationAbortRetryIgnore;
constexpr int kTell = kIconExclamation;

using kit::InstallFixture;

const std::vector<std::string> kCopied = {"AddActionNote File copied.", "CommitAction"};
const std::vector<std::string> kUpToDate = {"AddActionNote File up to date.", "CommitAction"};
const std::vector<std::string> kAborted = {"AbortAction"};

class CopyInstallTest : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        srcDir = dir.Path() + L"medium\\data\\";
        destDir = dir.Path() + L"Kestroval\\data\\";
        WriteFileBytes(srcDir + L"n140.pr_", "medium file");
    }
    bool Run() { return Install(srcDir, destDir, L"n140.pr_", L"n140.pro"); }
    std::vector<DWORD> Forces() const {
        std::vector<DWORD> f;
        for (const auto& call : installer.calls) f.push_back(call.flags);
        return f;
    }

    std::wstring srcDir, destDir;
    kit::ScriptedInstaller installer;
};

TEST_F(CopyInstallTest, EveryRowOfTheFlagTable) {
    struct Case {
        std::vector<DWORD> results;  // the attempts; 0 after the last scripted one
        std::vector<int> answers;
        bool result;
        std::vector<DWORD> forces;
        std::wstring firstBox;  // text after the destination path and two line feeds, or the whole fatal text
        int firstStyle;
        std::vector<std::string> closing;
    };
    const DWORD F = VIFF_FORCEINSTALL;
    const Case cases[] = {
        {{0}, {}, true, {0}, L"", 0, kCopied},
        {{VIF_SRCOLD | VIF_MISMATCH | VIF_TEMPFILE}, {}, true, {0}, L"", 0, kUpToDate},
        {{VIF_SRCOLD | VIF_DIFFLANG}, {}, true, {0}, L"", 0, kUpToDate},
        {{VIF_DIFFLANG | VIF_MISMATCH | VIF_TEMPFILE, 0}, {}, true, {0, F}, L"", 0, kCopied},
        {{VIF_DIFFCODEPG | VIF_MISMATCH | VIF_TEMPFILE, 0}, {}, true, {0, F}, L"", 0, kCopied},
        {{VIF_DIFFTYPE | VIF_MISMATCH | VIF_TEMPFILE, 0}, {}, true, {0, F}, L"", 0, kCopied},
        {{VIF_WRITEPROT, 0}, {kAnswerRetry}, true, {0, F}, L"The file is write-protected.", kAsk, kCopied},
        {{VIF_FILEINUSE, 0}, {kAnswerRetry}, true, {0, F}, L"The file is in use.", kAsk, kCopied},
        {{VIF_OUTOFSPACE, 0}, {kAnswerRetry}, true, {0, 0}, L"Out of space on drive: C:", kAsk, kCopied},
        {{VIF_ACCESSVIOLATION, 0}, {kAnswerRetry}, true, {0, 0}, L"Access violation.", kAsk, kCopied},
        {{VIF_SHARINGVIOLATION | VIF_CANNOTDELETE, 0}, {kAnswerRetry}, true, {0, 0}, L"Sharing violation.", kAsk,
         kCopied},
        {{VIF_OUTOFMEMORY, 0}, {kAnswerRetry}, true, {0, 0}, L"Out of memory.", kAsk, kCopied},
        // Forcing set by one question stays for the attempts after another one.
        {{VIF_WRITEPROT, VIF_OUTOFSPACE, 0}, {kAnswerRetry, kAnswerRetry}, true, {0, F, F},
         L"The file is write-protected.", kAsk, kCopied},
        {{VIF_CANNOTCREATE}, {kAnswerOK}, false, {0}, L"Cannot create the file.It was not installed.", kTell, kAborted},
        {{VIF_CANNOTDELETE}, {kAnswerOK}, false, {0}, L"Cannot delete the old file.It was not installed.", kTell, kAborted},
        {{VIF_CANNOTRENAME}, {kAnswerOK}, false, {0}, L"Cannot rename the new file.It was not installed.", kTell, kAborted},
        {{VIF_CANNOTREADSRC}, {kAnswerOK}, false, {0}, L"Cannot read the source.It was not installed.", kTell, kAborted},
        {{VIF_CANNOTREADDST}, {kAnswerOK}, false, {0}, L"Cannot read the destination.It was not installed.", kTell, kAborted},
        {{VIF_BUFFTOOSMALL | VIF_MISMATCH | VIF_TEMPFILE}, {kAnswerOK}, false, {0}, L"Buffer too small.It was not installed.",
         kTell, kAborted},
        {{VIF_TEMPFILE | VIF_MISMATCH}, {kAnswerOK}, false, {0}, L"It was not installed.", kTell, kAborted},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        StartRun();
        installer.calls.clear();
        installer.results.assign(c.results.begin(), c.results.end());
        for (int a : c.answers) seam.Answer(a);
        seam.asked.clear();

        EXPECT_EQ(Run(), c.result) << n;
        EXPECT_EQ(Forces(), c.forces) << n;
        EXPECT_EQ(kit::ClosingCalls(), c.closing) << n;
        EXPECT_FALSE(seam.ranOutOfAnswers) << n;
        if (c.firstBox.empty()) {
            EXPECT_TRUE(seam.asked.empty()) << n;
            continue;
        }
        ASSERT_FALSE(seam.asked.empty()) << n;
        const AskedBox& box = seam.asked[0];
        EXPECT_EQ(box.style, c.firstStyle) << n;
        EXPECT_EQ(box.title, TestRun().settings.SetupTitle) << n;
        std::wstring expected = c.firstStyle == kAsk ? destDir + L"n140.pro\n\n" + c.firstBox : c.firstBox;
        EXPECT_EQ(box.text, expected) << n;
    }
}

TEST_F(CopyInstallTest, TheServiceGetsTheNamesAndTheTemporaryNameComesBack) {
    installer.results = {VIF_DIFFTYPE | VIF_MISMATCH | VIF_TEMPFILE, VIF_SRCOLD | VIF_MISMATCH | VIF_TEMPFILE};
    installer.tempToReturn = L"\\ver1f2e.tmp";
    WriteFileBytes(destDir + L"ver1f2e.tmp", "expanded copy");

    EXPECT_TRUE(Run());
    ASSERT_EQ(installer.calls.size(), 2u);
    const kit::InstallCall& first = installer.calls[0];
    EXPECT_EQ(first.srcDir, srcDir);
    EXPECT_EQ(first.srcName, L"n140.pr_");
    EXPECT_EQ(first.destDir, destDir);
    EXPECT_EQ(first.destName, L"n140.pro");
    EXPECT_EQ(first.tempIn, L"");
    EXPECT_EQ(first.lengthIn, 255u);
    // The forced attempt gets the temporary copy of the first one.
    EXPECT_EQ(installer.calls[1].tempIn, L"\\ver1f2e.tmp");
    // The last result names a temporary copy: it is deleted; the run remembers where it was.
    EXPECT_FALSE(FileExists(destDir + L"ver1f2e.tmp"));
    EXPECT_EQ(StripAtNul(TestRun().progress.InstallTempName), L"\\ver1f2e.tmp");
    EXPECT_EQ(TestRun().progress.InstallTempDir, destDir);
}

// The empty file made for the attempt is there while the service runs; a file that is not installed
// leaves nothing behind, whether it failed, was skipped, or the run ended at its question.
TEST_F(CopyInstallTest, PlaceholderOnlyLivesWhileTheFileIsUndecided) {
    const std::wstring installed = destDir + L"n140.pro";
    bool seenByTheService = false;
    installer.beforeCall = [&](const kit::InstallCall&) { seenByTheService = FileExists(installed); };
    struct Case {
        const char* name;
        DWORD result;
        std::vector<int> answers;
        bool result_;
        bool stays;
    };
    const Case cases[] = {
        {"failed", VIF_CANNOTREADSRC, {kAnswerOK}, false, false},
        {"skipped", VIF_SHARINGVIOLATION, {kAnswerIgnore, kAnswerYes}, false, false},
        {"installed", 0, {}, true, true},
    };
    for (const Case& c : cases) {
        StartRun();
        DeleteFileW(installed.c_str());
        seenByTheService = false;
        installer.results = {c.result};
        for (int a : c.answers) seam.Answer(a);
        EXPECT_EQ(Run(), c.result_) << c.name;
        EXPECT_TRUE(seenByTheService) << c.name;
        EXPECT_EQ(FileExists(installed), c.stays) << c.name;
        EXPECT_TRUE(TestRun().progress.InstallPlaceholder.empty()) << c.name;
    }

    // The data update's note that it has just read the installed file stands for that file, and for
    // the next install only: a note about another file, or one already used, still leaves the
    // placeholder for a file that is not there.
    installer.beforeCall = [&](const kit::InstallCall&) { seenByTheService = FileExists(installed); };
    for (const std::wstring& noted : {destDir + L"other.pro", installed}) {
        StartRun();
        WriteFileBytes(installed, "old");
        NoteInstalledFileRead(noted);
        if (noted == installed) {
            installer.results = {0};
            EXPECT_TRUE(Run());
        }
        DeleteFileW(installed.c_str());
        seenByTheService = false;
        installer.results = {0};
        EXPECT_TRUE(Run());
        EXPECT_TRUE(seenByTheService);
    }

    // The user's own empty file is no placeholder of ours.
    StartRun();
    WriteFileBytes(installed, "");
    installer.results = {VIF_CANNOTREADSRC};
    seam.Answer(kAnswerOK);
    EXPECT_FALSE(Run());
    EXPECT_TRUE(FileExists(installed));

    // Abort at the question and Yes to quitting: the exit removes it.
    StartRun();
    DeleteFileW(installed.c_str());
    installer.results = {VIF_SHARINGVIOLATION};
    seam.Answer(kAnswerAbort);
    seam.Answer(kAnswerYes);
    seam.Answer(kAnswerOK);
    EXPECT_EQ(EndReason([&] { Run(); }), 4);
    EXPECT_TRUE(seenByTheService);
    EXPECT_FALSE(FileExists(installed));
    EXPECT_EQ(kit::NamesIn(destDir), std::vector<std::wstring>{});
}

TEST_F(CopyInstallTest, IgnoreWarnsOnceARunAndYesSkipsLaterFailuresWithoutAsking) {
    installer.results = {VIF_SHARINGVIOLATION};
    seam.Answer(kAnswerIgnore);
    seam.Answer(kAnswerYes);
    EXPECT_FALSE(Run());
    ASSERT_EQ(seam.asked.size(), 2u);
    EXPECT_EQ(seam.asked[1].text,
              destDir + L"n140.pro\n\nSharing violation.\n\nSkipping files may leave the product unusable.");
    EXPECT_EQ(seam.asked[1].style, kQuestionYesNoDefaultNo);
    EXPECT_EQ(seam.asked[1].title, TestRun().settings.SetupTitle);
    EXPECT_EQ(kit::ClosingCalls(), kAborted);

    // The warning said later files would be skipped without asking: neither a question nor a report.
    for (DWORD later : {DWORD(VIF_ACCESSVIOLATION), DWORD(VIF_OUTOFSPACE), DWORD(VIF_CANNOTREADSRC)}) {
        seam.asked.clear();
        installer.calls.clear();
        installer.results = {later};
        EXPECT_FALSE(Run()) << later;
        EXPECT_TRUE(seam.asked.empty()) << later;
        EXPECT_EQ(installer.calls.size(), 1u) << later;
        EXPECT_EQ(kit::ClosingCalls(), kAborted) << later;
    }
}

TEST_F(CopyInstallTest, AfterNoToTheWarningLaterIgnoresSkipAtOnceButFailuresAreStillAsked) {
    installer.results = {VIF_SHARINGVIOLATION, 0};
    seam.Answer(kAnswerIgnore);
    seam.Answer(kAnswerNo);
    EXPECT_TRUE(Run());

    seam.asked.clear();
    installer.results = {VIF_ACCESSVIOLATION};
    seam.Answer(kAnswerIgnore);
    EXPECT_FALSE(Run());
    EXPECT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(kit::ClosingCalls(), kAborted);
}

TEST_F(CopyInstallTest, NoToTheIgnoreWarningAttemptsAgain) {
    installer.results = {VIF_OUTOFSPACE, 0};
    seam.Answer(kAnswerIgnore);
    seam.Answer(kAnswerNo);
    EXPECT_TRUE(Run());
    EXPECT_EQ(installer.calls.size(), 2u);
    EXPECT_TRUE(TestRun().progress.IgnoreWarningShown);
    EXPECT_EQ(kit::ClosingCalls(), kCopied);
}

TEST_F(CopyInstallTest, AbortThenNoAttemptsTheSameFileAgain) {
    installer.results = {VIF_WRITEPROT, 0};
    seam.Answer(kAnswerAbort);
    seam.Answer(kAnswerNo);  // the quit question
    EXPECT_TRUE(Run());
    ASSERT_EQ(seam.asked.size(), 2u);
    EXPECT_EQ(seam.asked[1].text, L"The update is incomplete.\n\nQuit now?\n\nQuit the update.");
    EXPECT_EQ(seam.asked[1].title, TestRun().settings.MessageTitle);
    // The table had set forcing before the question; the repeated attempt keeps it.
    EXPECT_EQ(Forces(), (std::vector<DWORD>{0, VIFF_FORCEINSTALL}));
    EXPECT_EQ(installer.calls[1].destName, L"n140.pro");
}

TEST_F(CopyInstallTest, AbortThenYesEndsTheRunWithTheActionAborted) {
    installer.results = {VIF_SHARINGVIOLATION};
    seam.Answer(kAnswerAbort);
    seam.Answer(kAnswerYes);
    seam.Answer(kAnswerOK);
    EXPECT_EQ(EndReason([&] { Run(); }), 4);
    EXPECT_TRUE(kit::Support().open.empty());
    EXPECT_EQ(kit::ClosingCalls().front(), "AbortAction");
}

TEST_F(CopyInstallTest, FailingServiceCallEndsTheRun) {
    struct Throwing : VersionInstaller {
        DWORD Install(DWORD, const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                      std::wstring&, UINT&) override {
            throw RunError(87, L"The parameter is incorrect.");
        }
    } throwing;
    SetVersionInstaller(&throwing);
    seam.Answer(kAnswerOK);
    EXPECT_EQ(EndReason([&] { Run(); }), 5);
    SetVersionInstaller(&installer);
    EXPECT_TRUE(kit::Support().open.empty());
}

TEST_F(CopyInstallTest, PathLimit) {
    // A name that fills the path up to the length given; the directory stays short enough to create.
    auto nameFor = [&](size_t total) { return std::wstring(total - destDir.size() - 4, L'n') + L".pro"; };

    std::wstring name259 = nameFor(259);
    EXPECT_TRUE(Install(srcDir, destDir, L"n140.pr_", name259));
    ASSERT_EQ(installer.calls.size(), 1u);
    EXPECT_EQ(installer.calls[0].destName, name259);
    EXPECT_TRUE(seam.asked.empty());

    std::wstring name260 = nameFor(260);
    seam.Answer(kAnswerOK);
    seam.Answer(kAnswerOK);
    EXPECT_EQ(EndReason([&] { Install(srcDir, destDir, L"n140.pr_", name260); }), 5);
    EXPECT_EQ(installer.calls.size(), 1u);
    ASSERT_FALSE(seam.asked.empty());
    EXPECT_EQ(seam.asked[0].text,
              L"The path is too long.\n\nChoose another destination.\n\n" + destDir + name260);
    EXPECT_EQ(seam.asked[0].style, kStyleOK);
    EXPECT_EQ(seam.asked[0].title, TestRun().settings.MessageTitle);
    // The action is closed before the message; the exit does not have to.
    EXPECT_EQ(kit::ClosingCalls().front(), "AbortAction");
    EXPECT_FALSE(FileExists(destDir + name260));
}

TEST_F(CopyInstallTest, WaitForSourceFile) {
    DeleteFileW((srcDir + L"n140.pr_").c_str());
    const std::wstring expected = L"Cannot open the file.\n\n" + srcDir + L"n140.pr_";

    // Ignore skips the file without an attempt.
    seam.Answer(kAnswerIgnore);
    EXPECT_FALSE(Run());
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].text, expected);
    EXPECT_EQ(seam.asked[0].style, kAsk);
    EXPECT_EQ(seam.asked[0].title, TestRun().settings.MessageTitle);
    EXPECT_TRUE(installer.calls.empty());
    EXPECT_EQ(kit::ClosingCalls(), kAborted);

    // Retry checks again; Abort declined goes on asking; the medium arrives and the file is installed.
    seam.asked.clear();
    seam.Answer(kAnswerRetry);
    seam.Answer(kAnswerAbort);
    seam.Answer(kAnswerNo);
    seam.Answer(kAnswerRetry);
    seam.onAsk = [&](const AskedBox&) {
        if (seam.asked.size() == 4) WriteFileBytes(srcDir + L"n140.pr_", "medium file");
    };
    EXPECT_TRUE(Run());
    EXPECT_EQ(seam.asked.size(), 4u);
    EXPECT_EQ(installer.calls.size(), 1u);
    EXPECT_EQ(kit::ClosingCalls(), kCopied);
}

// The Windows 95 family's service gets 8.3 names; the installed file is renamed back to its long name.
TEST_F(CopyInstallTest, ShortNamesOnTheWindows95Family) {
    kit::Support().platform = 2;
    srcDir = dir.Path() + L"Update Medium\\Powder Data\\";
    destDir = dir.Path() + L"Kestroval Ballistics\\Powder Data\\";
    const std::wstring longName = L"Powder Table N140.dat";
    WriteFileBytes(srcDir + longName, "new powder table");
    WriteFileBytes(destDir + longName, "old powder table");
    GuardedVersionInstaller guarded(PlatformVersionInstaller());
    installer.inner = &guarded;

    EXPECT_TRUE(Install(srcDir, destDir, longName, longName));
    ASSERT_EQ(installer.calls.size(), 1u);
    const kit::InstallCall& call = installer.calls[0];
    EXPECT_EQ(call.srcDir, ToShortPath(srcDir));
    EXPECT_EQ(call.destDir, ToShortPath(destDir));
    EXPECT_LE(call.srcName.size(), 12u);
    EXPECT_EQ(call.srcName.find(L' '), std::wstring::npos);
    EXPECT_LE(call.destName.size(), 12u);
    EXPECT_EQ(ReadFileBytes(destDir + longName), "new powder table");
    EXPECT_EQ(kit::NamesIn(destDir), std::vector<std::wstring>{longName});
}

}  // namespace
