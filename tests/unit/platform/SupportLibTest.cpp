// The support library KUSUPP.DLL through its loader: action stack, free space, platform flags, the
// test seams, and the wrappers of the utilities that stand on it.
#include <windows.h>

#include <gtest/gtest.h>

#include "../../../supportlib/FreeSpaceRule.h"
#include "TestSupport.h"
#include "runstate/RunContext.h"
#include "platform/CaseRules.h"
#include "platform/Drives.h"
#include "platform/OsFamily.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/SupportLib.h"
#include "text/Text.h"

namespace {

// Sets an environment variable for the scope of a test and puts the old state back.
class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, const wchar_t* value) : name_(name) {
        wchar_t old[512];
        DWORD n = GetEnvironmentVariableW(name, old, 512);
        hadValue_ = n > 0 && n < 512;
        if (hadValue_) old_.assign(old, n);
        SetEnvironmentVariableW(name, value);
    }
    ~ScopedEnv() { SetEnvironmentVariableW(name_.c_str(), hadValue_ ? old_.c_str() : nullptr); }

private:
    std::wstring name_, old_;
    bool hadValue_ = false;
};

std::wstring CurrentDir() {
    wchar_t buffer[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, buffer);
    return std::wstring(buffer, n);
}

class SupportLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRunContext();
        supportlib::UseLibrary(L"");
        CloseAll();
    }
    void TearDown() override {
        supportlib::UseLibrary(L"");
        CloseAll();
    }
    static void CloseAll() {
        for (int i = 0; i < 100 && supportlib::fWithinAction(); ++i) supportlib::AbortAction();
    }
};

}  // namespace

TEST(FreeSpaceRule, SaturatesAtLargestSignedFigure) {
    const struct {
        uint64_t bytes;
        int32_t figure;
    } cases[] = {
        {0, 0},
        {1, 1},
        {0x7FFFFFFEull, 0x7FFFFFFE},
        {0x7FFFFFFFull, 0x7FFFFFFF},
        {0x80000000ull, 0x7FFFFFFF},        // would read as negative
        {0xFFFFFFFFull, 0x7FFFFFFF},        // would read as -1, the failure value
        {0x100000005ull, 0x7FFFFFFF},       // would wrap to 5
        {80ull * 1024 * 1024 * 1024, 0x7FFFFFFF},
        {UINT64_MAX, 0x7FFFFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(kusupp::SaturateFreeBytes(c.bytes), c.figure) << c.bytes;
}

TEST_F(SupportLibTest, ActionsNestAndCloseInnermostFirst) {
    EXPECT_EQ(supportlib::fWithinAction(), 0);
    EXPECT_NE(supportlib::CommitAction(), 0) << "nothing open to commit";
    EXPECT_NE(supportlib::AbortAction(), 0) << "nothing open to abort";
    EXPECT_NE(supportlib::AddActionNote("note"), 0) << "no action to attach a note to";

    EXPECT_EQ(supportlib::NewAction("PrivateFile", "\"C:\\App\\outer.dat\""), 0);
    EXPECT_EQ(supportlib::NewAction("PrivateFile", "\"C:\\App\\inner.dat\""), 0);
    EXPECT_NE(supportlib::fWithinAction(), 0);
    EXPECT_EQ(supportlib::AddActionNote("copied"), 0);
    EXPECT_EQ(supportlib::CommitAction(), 0);
    EXPECT_NE(supportlib::fWithinAction(), 0) << "the outer action is still open";
    EXPECT_EQ(supportlib::AbortAction(), 0);
    EXPECT_EQ(supportlib::fWithinAction(), 0);
    EXPECT_NE(supportlib::AbortAction(), 0);
}

TEST_F(SupportLibTest, ActionsStillCloseAfterLoggingIsDisabled) {
    EXPECT_EQ(supportlib::NewAction("PrivateFile", "x"), 0);
    EXPECT_EQ(supportlib::DisableLogging(), 0);
    EXPECT_NE(supportlib::fWithinAction(), 0);
    EXPECT_EQ(supportlib::AbortAction(), 0);
    EXPECT_EQ(supportlib::fWithinAction(), 0);
    EXPECT_EQ(supportlib::DisableLogging(), 0);
}

TEST_F(SupportLibTest, FailureSeamFailsTheNamedCallOnly) {
    ScopedEnv fail(L"KUSUPP_FAIL", L"CommitAction,2; NewAction,3");
    EXPECT_EQ(supportlib::NewAction("PrivateFile", "a"), 0);
    EXPECT_EQ(supportlib::CommitAction(), 0);
    EXPECT_EQ(supportlib::NewAction("PrivateFile", "b"), 0);
    EXPECT_EQ(supportlib::CommitAction(), 1);              // second commit fails ...
    EXPECT_NE(supportlib::fWithinAction(), 0);             // ... and leaves its action open
    EXPECT_EQ(supportlib::CommitAction(), 0);
    EXPECT_EQ(supportlib::NewAction("PrivateFile", "c"), 1);  // third NewAction
    EXPECT_EQ(supportlib::fWithinAction(), 0);
    EXPECT_EQ(supportlib::NewAction("PrivateFile", "d"), 0);
}

TEST_F(SupportLibTest, FailureSeamWithoutCountFailsEveryCall) {
    {
        ScopedEnv fail(L"KUSUPP_FAIL", L"addactionnote");
        ASSERT_EQ(supportlib::NewAction("PrivateFile", "a"), 0);
        EXPECT_EQ(supportlib::AddActionNote("n"), 1);
        EXPECT_EQ(supportlib::AddActionNote("n"), 1);
        EXPECT_NE(supportlib::DISKSPACEFREE(), -1) << "other functions are not touched";
    }
    EXPECT_EQ(supportlib::AddActionNote("n"), 0) << "the seam ends with the variable";
    {
        ScopedEnv fail(L"KUSUPP_FAIL", L"DISKSPACEFREE");
        SetLastError(0);
        EXPECT_EQ(supportlib::DISKSPACEFREE(), -1);
        EXPECT_NE(GetLastError(), 0u);
    }
}

TEST_F(SupportLibTest, FreeSpaceOfCurrentDriveIsSaturatedNotWrapped) {
    ScratchDir dir;
    std::wstring before = CurrentDir();
    ASSERT_TRUE(SetCurrentDirectoryW(dir.Path().c_str()));
    int32_t figure = supportlib::DISKSPACEFREE();
    ULARGE_INTEGER available{}, total{}, totalFree{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(dir.Path().substr(0, 3).c_str(), &available, &total, &totalFree));
    SetCurrentDirectoryW(before.c_str());
    EXPECT_GE(figure, 0);
    if (available.QuadPart > 0x7FFFFFFFull + 64ull * 1024 * 1024)
        EXPECT_EQ(figure, 0x7FFFFFFF);
    else
        EXPECT_NEAR(static_cast<double>(figure), static_cast<double>(available.QuadPart), 64.0 * 1024 * 1024);
}

TEST_F(SupportLibTest, PlatformSeamForcesTheFamily) {
    {
        ScopedEnv platform(L"KUSUPP_PLATFORM", L"95");
        EXPECT_EQ(supportlib::GetWinPlatform(), 2);
        EXPECT_TRUE(IsWin95Family());
        EXPECT_FALSE(IsWinNTFamily());
        EXPECT_TRUE(HasExplorerShell());   // the 95 family always has it
        EXPECT_FALSE(IsNT4BeforeSP2());    // the family test comes before the version
    }
    {
        ScopedEnv platform(L"KUSUPP_PLATFORM", L"NT");
        EXPECT_EQ(supportlib::GetWinPlatform(), 1);
        EXPECT_TRUE(IsWinNTFamily());
        EXPECT_FALSE(IsWin95Family());
    }
    // This platform itself is of the NT family, with a shell registered in Winlogon.
    EXPECT_EQ(supportlib::GetWinPlatform(), 1);
    EXPECT_TRUE(HasExplorerShell());
    EXPECT_FALSE(IsNT4BeforeSP2());
}

TEST_F(SupportLibTest, NoExplorerShellOnNTWhenTheLibrarySaysSo) {
    ScopedEnv platform(L"KUSUPP_PLATFORM", L"NT");
    ScopedEnv fail(L"KUSUPP_FAIL", L"fNTWithShell");
    EXPECT_FALSE(HasExplorerShell());
}

TEST_F(SupportLibTest, LongPathNameThroughTheLibrary) {
    ScratchDir dir;
    std::wstring file = dir / L"Long name of a data file.dat";
    WriteFileBytes(file, "x");
    std::wstring shortPath = ToShortPath(file);
    std::wstring longPath;
    ASSERT_TRUE(supportlib::GetLongPathName(shortPath, longPath));
    EXPECT_TRUE(EqualsNoCase(longPath, file));
    EXPECT_FALSE(supportlib::GetLongPathName(dir / L"missing.dat", longPath));

    ScopedEnv fail(L"KUSUPP_FAIL", L"GetLongPathName");
    try {
        ToLongPath(file);
        ADD_FAILURE() << "no error when the library fails";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, 53);
    }
}

TEST_F(SupportLibTest, MemoryCopy) {
    char source[] = "abcdef";
    char dest[] = "------";
    supportlib::lmemcpy(dest, source, 4);
    EXPECT_STREQ(dest, "abcd--");
    supportlib::lmemcpy(dest, source, 0);
    EXPECT_STREQ(dest, "abcd--");
}

TEST_F(SupportLibTest, MissingLibraryOrFunctionIsARunErrorNamingTheLibrary) {
    ScratchDir dir;
    supportlib::UseLibrary(dir / L"KUSUPP.DLL");
    try {
        supportlib::fWithinAction();
        ADD_FAILURE() << "no error for a missing library";
    } catch (const RunError& e) {
        EXPECT_NE(e.text.find(L"KUSUPP.DLL"), std::wstring::npos);
    }
    // A real library that lacks the functions.
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    supportlib::UseLibrary(std::wstring(system) + L"\\version.dll");
    try {
        supportlib::NewAction("PrivateFile", "x");
        ADD_FAILURE() << "no error for a missing function";
    } catch (const RunError& e) {
        EXPECT_NE(e.text.find(L"KUSUPP.DLL"), std::wstring::npos);
        EXPECT_NE(e.text.find(L"NewAction"), std::wstring::npos);
    }
    supportlib::UseLibrary(L"");
    EXPECT_EQ(supportlib::fWithinAction(), 0);
}

TEST_F(SupportLibTest, OnlyTheLibraryBesideTheProgramIsLoaded) {
    ScratchDir dir;
    WriteFileBytes(dir / L"KUSUPP.DLL", "not a library");  // a planted file in the current directory
    std::wstring before = CurrentDir();
    ASSERT_TRUE(SetCurrentDirectoryW(dir.Path().c_str()));
    long within = -1;
    EXPECT_NO_THROW(within = supportlib::fWithinAction());
    SetCurrentDirectoryW(before.c_str());
    EXPECT_EQ(within, 0);
}

TEST(AnsiText, RoundTripOfCodePageText) {
    std::wstring text = L"C:\\Daten\\Kaliber 7,62 mm.dat";
    EXPECT_EQ(FromAnsi(ToAnsi(text)), text);
    EXPECT_EQ(ToAnsi(L""), "");
    EXPECT_EQ(FromAnsi(""), L"");
    if (GetACP() == 1252) {
        EXPECT_EQ(ToAnsi(L"Größe"), "Gr\xF6\xDF" "e");
        EXPECT_EQ(FromAnsi("\xC4rger"), L"Ärger");
    }
}

// ---- QueryDriveFreeSpace: the drive is made current for the library and put back afterwards ----
// The figure or the failure comes back; telling the user is the disk-space code's business.

class DriveFreeSpaceTest : public SupportLibTest {
protected:
    ScriptedSeam seam_;
};

TEST_F(DriveFreeSpaceTest, DriveForms) {
    ScratchDir work;
    CreateDirectoryW((work / L"inner").c_str(), nullptr);
    std::wstring before = CurrentDir();
    ASSERT_TRUE(SetCurrentDirectoryW((work / L"inner").c_str()));
    std::wstring inside = CurrentDir();
    wchar_t letter = inside[0];
    for (const std::wstring& drive : {std::wstring(1, letter), std::wstring(1, letter) + L":",
                                      std::wstring(1, letter) + L":\\some\\where", std::wstring(1, towlower(letter))}) {
        DriveFreeSpace space = QueryDriveFreeSpace(drive);
        EXPECT_GT(space.FreeBytes, 0) << std::string(drive.begin(), drive.end());
        EXPECT_TRUE(space.Failure.empty());
        EXPECT_EQ(CurrentDir(), inside) << "current directory put back";
    }
    SetCurrentDirectoryW(before.c_str());
    EXPECT_TRUE(seam_.asked.empty());
}

TEST_F(DriveFreeSpaceTest, MissingDriveGivesMinusOneAndWhy) {
    std::wstring before = CurrentDir();
    DriveFreeSpace space = QueryDriveFreeSpace(L"Q:");
    EXPECT_EQ(space.FreeBytes, -1);
    EXPECT_EQ(space.Drive, L"Q:");
    EXPECT_EQ(CurrentDir(), before);
    EXPECT_FALSE(space.Failure.empty()) << "the platform's text of the failed change of drive";
    EXPECT_NE(space.Failure, SystemErrorText(ERROR_SUCCESS));
    EXPECT_TRUE(seam_.asked.empty());
    EXPECT_EQ(GetLastError(), 0u);
}

TEST_F(DriveFreeSpaceTest, FailingLibraryGivesItsError) {
    ScopedEnv fail(L"KUSUPP_FAIL", L"DISKSPACEFREE");
    std::wstring before = CurrentDir();
    DriveFreeSpace space = QueryDriveFreeSpace(before.substr(0, 2));
    EXPECT_EQ(space.FreeBytes, -1);
    EXPECT_EQ(CurrentDir(), before);
    EXPECT_EQ(space.Drive, before.substr(0, 2));
    EXPECT_EQ(space.Failure, SystemErrorText(ERROR_NOT_READY));
    EXPECT_TRUE(seam_.asked.empty());
}
