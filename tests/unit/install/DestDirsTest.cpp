// Destination directory checks and path splitters.
#include <gtest/gtest.h>

#include "InstallTestKit.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"
#include "install/DestDirs.h"
#include "runstate/Messages.h"
#include "platform/MousePointer.h"

namespace {

using kit::InstallFixture;

std::wstring CurrentDir() {
    wchar_t buffer[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, buffer);
    return std::wstring(buffer, n);
}

// Restores the process's current directory, which several of these operations change.
class DestDirsTest : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        saved = CurrentDir();
    }
    void TearDown() override {
        SetCurrentDirectoryW(saved.c_str());
        InstallFixture::TearDown();
    }
    std::wstring saved;
};

// A drive letter that nothing maps in the test prefix.
const wchar_t kNoDrive[] = L"R:\\Kestroval\\";

TEST(PathSplitters, DirectoryLastElementAndFileName) {
    struct Case {
        std::wstring path, directory, lastElement, fileName;
    };
    const Case cases[] = {
        {L"C:\\Apps\\prog.exe", L"C:\\Apps", L"prog.exe", L"prog.exe"},
        {L"C:\\Apps\\", L"C:\\Apps", L"Apps", L""},
        {L"C:\\prog.exe", L"C:", L"prog.exe", L"prog.exe"},
        {L"C:\\", L"C:", L"C:", L""},
        {L"\\", L"", L"", L""},
        {L"C:\\Tools\\Apps\\", L"C:\\Tools\\Apps", L"Apps", L""},
        {L"C:prog.exe", L"*", L"C:prog.exe", L"prog.exe"},
        {L"C:/Apps/prog.exe", L"C:\\Apps", L"C:/Apps/prog.exe", L"/Apps/prog.exe"},
        {L"\\\\srv\\share\\f.txt", L"\\\\srv\\share", L"f.txt", L"f.txt"},
    };
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\windows\\"));
    for (const Case& c : cases) {
        // "*" stands for the current directory: a path without a backslash has no directory of its own.
        std::wstring expectedDir = c.directory == L"*" ? L"C:\\windows" : c.directory;
        EXPECT_EQ(DirectoryOfPath(c.path), expectedDir) << c.path;
        EXPECT_EQ(LastPathElement(c.path), c.lastElement) << c.path;
        EXPECT_EQ(FileNameOfPath(c.path), c.fileName) << c.path;
    }
    EXPECT_EQ(DirectoryOfPath(L"prog.exe"), L"C:\\windows");
    // The current directory of a drive root comes without its backslash.
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\"));
    EXPECT_EQ(DirectoryOfPath(L"prog.exe"), L"C:");
}

TEST_F(DestDirsTest, ValidateDirectoryAcceptsAndRefuses) {
    WriteFileBytes(dir / L"existing.txt", "x");
    ASSERT_TRUE(SetCurrentDirectoryW(dir.Path().c_str()));
    std::wstring cwd = CurrentDir();
    if (cwd.back() != L'\\') cwd += L'\\';
    struct Case {
        std::wstring typed, accepted;  // empty accepted: refused
    };
    const Case cases[] = {
        {L"C:\\", L"C:\\"},
        {L"C:", L""},
        {L"Kestroval", L""},
        {L"sub\\dir", cwd + L"sub\\dir\\"},
        {dir.Path() + L"Data", dir.Path() + L"Data\\"},
        {dir.Path() + L"existing.txt", L""},
        {L"C:\\Program Files\\..\\Kestroval\\", L"C:\\Kestroval\\"},
    };
    for (const Case& c : cases) {
        seam.asked.clear();
        EXPECT_EQ(ValidateDirectory(c.typed), c.accepted) << c.typed;
        if (c.accepted.empty()) {
            ASSERT_EQ(seam.asked.size(), 1u) << c.typed;
            EXPECT_EQ(seam.asked[0].text, L"The directory\n\n" + c.typed + L"\n\nis not valid.");
            EXPECT_EQ(seam.asked[0].style, kIconExclamation);
            EXPECT_EQ(seam.asked[0].title, L"Invalid directory");
        } else {
            EXPECT_TRUE(seam.asked.empty()) << c.typed;
        }
    }
}

TEST_F(DestDirsTest, ValidateDirectoryOnUnreadableDriveAsksThenRefuses) {
    seam.Answer(kAnswerCancel);
    EXPECT_EQ(ValidateDirectory(kNoDrive), L"");
    ASSERT_EQ(seam.asked.size(), 2u);
    EXPECT_EQ(seam.asked[0].style, kExclamationRetryCancel);
    EXPECT_EQ(seam.asked[0].title, TestRun().settings.SetupTitle);
    EXPECT_EQ(seam.asked[1].style, kIconExclamation);
    EXPECT_EQ(seam.asked[1].text, std::wstring(L"The directory\n\n") + kNoDrive + L"\n\nis not valid.");
}

TEST_F(DestDirsTest, CheckDriveReadableMessagesAndRetry) {
    struct Case {
        std::wstring path, tail;
    };
    const Case cases[] = {
        {kNoDrive, std::wstring(L"\n\nCannot read the drive of:") + kNoDrive + L"\n\nCheck the drive."},
        {L"\\\\nosuchserver\\share\\dir\\",
         L"\n\nCannot read the share of \\\\nosuchserver\\share\\dir\\.\n\nCheck the network."},
    };
    for (const Case& c : cases) {
        seam.asked.clear();
        seam.Answer(kAnswerRetry);  // the place is still unreadable: asked again
        seam.Answer(kAnswerCancel);
        EXPECT_FALSE(CheckDriveReadable(c.path, L"Title"));
        ASSERT_EQ(seam.asked.size(), 2u) << c.path;
        const std::wstring& text = seam.asked[0].text;
        // The platform's description of the error comes first.
        ASSERT_GT(text.size(), c.tail.size()) << text;
        EXPECT_EQ(text.substr(text.size() - c.tail.size()), c.tail) << text;
        EXPECT_NE(text.substr(0, 1), L"\n");
        EXPECT_EQ(seam.asked[0].style, kExclamationRetryCancel);
        EXPECT_EQ(seam.asked[0].title, L"Title");
        EXPECT_EQ(seam.asked[1].text, text);
        EXPECT_EQ(MousePointerDepth(), 0);
    }
    seam.asked.clear();
    EXPECT_TRUE(CheckDriveReadable(dir.Path(), L"Title"));
    EXPECT_TRUE(seam.asked.empty());
    EXPECT_EQ(MousePointerDepth(), 0);
}

// A drive whose medium arrives while the message is up, when the environment provides one: a Wine
// drive letter (KU_TEST_MEDIUM_DRIVE, say M:) that points at a directory that does not exist yet
// (KU_TEST_MEDIUM_TARGET, a Windows path such as C:\kumedium). fulldisk.sh sets both up.
TEST_F(DestDirsTest, CheckDriveReadableAfterMediumInserted) {
    wchar_t drive[16] = {}, target[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"KU_TEST_MEDIUM_DRIVE", drive, 16) ||
        !GetEnvironmentVariableW(L"KU_TEST_MEDIUM_TARGET", target, MAX_PATH))
        GTEST_SKIP() << "no medium drive given (KU_TEST_MEDIUM_DRIVE, KU_TEST_MEDIUM_TARGET; see fulldisk.sh)";
    std::wstring medium = target;
    RemoveDirectoryW(medium.c_str());
    seam.onAsk = [&](const AskedBox&) { CreateDirectoryW(medium.c_str(), nullptr); };
    seam.Answer(kAnswerRetry);
    EXPECT_TRUE(CheckDriveReadable(std::wstring(drive) + L"\\Kestroval\\", L"Title"));
    EXPECT_EQ(seam.asked.size(), 1u);
    RemoveDirectoryW(medium.c_str());
}

TEST_F(DestDirsTest, CheckNotInSourceDir) {
    struct Case {
        std::wstring source, dir;
        bool allowed;
    };
    const Case cases[] = {
        {L"D:\\Medium\\", L"D:\\Medium\\", false},
        {L"D:\\Medium\\", L"d:\\medium\\data\\", false},
        {L"D:\\Medium\\", L"D:\\Media\\", true},
        {L"D:\\Medium\\", L"C:\\Kestroval\\", true},
        {L"E:\\", L"e:\\any\\where\\", false},
    };
    for (const Case& c : cases) {
        seam.asked.clear();
        TestRun().settings.SourceDir = c.source;
        EXPECT_EQ(CheckNotInSourceDir(c.dir), c.allowed) << c.source << L" " << c.dir;
        if (c.allowed) {
            EXPECT_TRUE(seam.asked.empty());
        } else {
            ASSERT_EQ(seam.asked.size(), 1u);
            EXPECT_EQ(seam.asked[0].text, L"The directory\n" + c.dir + L"\nlies on the update medium.");
            EXPECT_EQ(seam.asked[0].style, kIconExclamation);
            EXPECT_EQ(seam.asked[0].title, TestRun().settings.SetupTitle);
        }
    }
}

TEST_F(DestDirsTest, EnsureDestDirectoryCreatesWhatItCanAndAlwaysSucceeds) {
    std::wstring nested = dir.Path() + L"A\\B\\C\\";
    EXPECT_TRUE(EnsureDestDirectory(nested));
    EXPECT_NE(kit::Attributes(nested) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    WriteFileBytes(dir / L"file", "x");
    EXPECT_TRUE(EnsureDestDirectory(dir.Path() + L"file\\below\\"));
    EXPECT_TRUE(EnsureDestDirectory(kNoDrive));
    EXPECT_TRUE(seam.asked.empty());
}

}  // namespace
