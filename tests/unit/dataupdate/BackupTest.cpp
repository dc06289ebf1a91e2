#include "DataFixture.h"

#include <cwchar>

namespace {

std::wstring Name(int n) {
    wchar_t s[16];
    swprintf(s, 16, L"BACKUP%02d\\", n);
    return s;
}

class BackupTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        RunContext& c = TestRun();
        c.destination.AppDir = dir / L"Kestroval\\";
        c.destination.DataRoot = c.destination.AppDir;
        CreateDirectoryW(c.destination.AppDir.c_str(), nullptr);
    }
};

const wchar_t* const kTree[] = {L"data", L"data\\calibers", L"data\\powders", L"data\\bullets",
                                L"data\\weapons", L"data\\targets", L"data\\pictures"};

struct NumberingCase {
    const char* name;
    int firstTaken, lastTaken;  // directories BACKUPnn that exist, -1 for none
    bool fileNamedBackup00;
    int expected;
};

void PrintTo(const NumberingCase& c, std::ostream* os) { *os << c.name; }

class BackupNumberingTest : public BackupTest, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(BackupNumberingTest, UsesTheFirstFreeNameWithTheDataTreeInIt) {
    const NumberingCase& p = GetParam();
    const std::wstring& app = TestRun().destination.AppDir;
    if (p.firstTaken >= 0)
        for (int n = p.firstTaken; n <= p.lastTaken; ++n) CreateDirectoryW((app + Name(n)).c_str(), nullptr);
    if (p.fileNamedBackup00) WriteFileBytes(app + L"BACKUP00", "a file");

    std::wstring backdir;
    make_backup_of_Maindir(SettledPlaces(false), backdir);

    EXPECT_EQ(backdir, Name(p.expected));
    for (const wchar_t* d : kTree) EXPECT_TRUE(DirExists(app + backdir + d)) << d;
    if (p.fileNamedBackup00) {
        EXPECT_EQ(ReadFileBytes(app + L"BACKUP00"), "a file");
    }
    EXPECT_TRUE(seam.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BackupNumberingTest,
                         ::testing::Values(NumberingCase{"firstRun", -1, -1, false, 0},
                                           NumberingCase{"fiveTaken", 0, 4, false, 5},
                                           NumberingCase{"lastFree", 0, 98, false, 99},
                                           NumberingCase{"fileTakesTheName", -1, -1, true, 1},
                                           NumberingCase{"gapIsUsed", 1, 3, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TreeCase {
    const char* name;
    bool oldVersion, withvraux, windInstalled;
    bool propell, userAndDrag, windInBackup, windInInstallation;
};

void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

class BackupTreeTest : public BackupTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(BackupTreeTest, MirrorsTheDirectoriesTheUpdateWillTouch) {
    const TreeCase& p = GetParam();
    RunContext& c = TestRun();
    c.destination.OldAppVersion = p.oldVersion;
    CreateDirectoryW((c.destination.DataRoot + L"data").c_str(), nullptr);
    if (p.windInstalled) CreateDirectoryW((c.destination.DataRoot + L"data\\wind").c_str(), nullptr);
    std::wstring backdir;
    const bool withvraux = p.withvraux;
    make_backup_of_Maindir(SettledPlaces(withvraux), backdir);

    std::wstring b = c.destination.DataRoot + backdir;
    EXPECT_EQ(DirExists(b + L"data\\pictures\\propell"), p.propell);
    EXPECT_EQ(DirExists(b + L"data\\user"), p.userAndDrag);
    EXPECT_EQ(DirExists(b + L"data\\drag"), p.userAndDrag);
    EXPECT_EQ(DirExists(b + L"data\\wind"), p.windInBackup);
    EXPECT_EQ(DirExists(c.destination.DataRoot + L"data\\wind"), p.windInInstallation);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupTreeTest,
    ::testing::Values(TreeCase{"plain", false, false, false, true, false, false, false},
                      TreeCase{"oldVersion", true, false, false, false, false, false, false},
                      TreeCase{"siblingWithWind", false, true, true, true, true, true, true},
                      TreeCase{"siblingWithoutWind", false, true, false, true, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct TitleCase {
    const wchar_t* title;
    bool filesCopied;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << std::string(c.title, c.title + wcslen(c.title)); }

class BackupTitleTest : public BackupTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(BackupTitleTest, CopiesTheApplicationFilesUnlessTheRunIsAnUpdate) {
    RunContext& c = TestRun();
    c.settings.SetupTitle = GetParam().title;
    WriteFileBytes(c.destination.AppDir + L"KSTRVFW.EXE", "exe");
    WriteFileBytes(c.destination.AppDir + L"readme.htm", "htm");
    WriteFileBytes(c.destination.AppDir + L"secret.txt", "hidden");
    SetFileAttributesW((c.destination.AppDir + L"secret.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    WriteFileBytes(c.destination.AppDir + L"lan\\english.cnv", "sub");

    std::wstring backdir;
    make_backup_of_Maindir(SettledPlaces(false), backdir);

    std::wstring b = c.destination.AppDir + backdir;
    EXPECT_TRUE(DirExists(b + L"data\\pictures"));
    EXPECT_EQ(FileExists(b + L"KSTRVFW.EXE"), GetParam().filesCopied);
    EXPECT_EQ(FileExists(b + L"readme.htm"), GetParam().filesCopied);
    EXPECT_FALSE(FileExists(b + L"secret.txt"));
    EXPECT_FALSE(DirExists(b + L"lan"));
    SetFileAttributesW((c.destination.AppDir + L"secret.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackupTitleTest,
                         ::testing::Values(TitleCase{L"Kestroval Setup", true},
                                           TitleCase{L"Kestroval Update 3.7", false},
                                           TitleCase{L"KESTROVAL-UPDATE", false},
                                           TitleCase{L"kestroval data uPdAtE", false}));

TEST_F(BackupTest, SkipBackupCreatesNothingAndKeepsTheName) {
    TestRun().destination.SkipBackup = true;
    std::wstring backdir = L"";
    EXPECT_FALSE(make_backup_of_Maindir(SettledPlaces(true), backdir));
    EXPECT_EQ(backdir, L"");
    EXPECT_FALSE(DirExists(TestRun().destination.AppDir + L"BACKUP00"));
    EXPECT_FALSE(DirExists(TestRun().destination.AppDir + L"data\\wind"));
}

// With the data elsewhere, a name counts as free only where it is free in both places: the data tree's
// older backup of that name would otherwise get this run's copies.
TEST_F(BackupTest, NameIsFreeInTheApplicationDirectoryAndUnderTheDataRoot) {
    RunContext& c = TestRun();
    c.destination.DataRoot = dir / L"Documents\\Kestroval\\";
    CreateDirectoryW((dir / L"Documents").c_str(), nullptr);
    CreateDirectoryW(c.destination.DataRoot.c_str(), nullptr);
    CreateDirectoryW((c.destination.AppDir + L"BACKUP00").c_str(), nullptr);
    WriteFileBytes(c.destination.DataRoot + L"BACKUP01\\data\\powders\\n140.pro", "older backup");

    std::wstring backdir;
    make_backup_of_Maindir(SettledPlaces(false), backdir);

    EXPECT_EQ(backdir, L"BACKUP02\\");
    EXPECT_TRUE(DirExists(c.destination.DataRoot + L"BACKUP02\\data\\calibers"));
    EXPECT_TRUE(DirExists(c.destination.AppDir + L"BACKUP02"));
    EXPECT_FALSE(DirExists(c.destination.AppDir + L"BACKUP01"));
    EXPECT_FALSE(DirExists(c.destination.AppDir + L"BACKUP02\\data"));  // the data tree lives under the data root only
    EXPECT_EQ(ReadFileBytes(c.destination.DataRoot + L"BACKUP01\\data\\powders\\n140.pro"), "older backup");
    EXPECT_TRUE(seam.asked.empty());
}

// No fresh name: the user is asked once, before anything is written. Yes goes on without a backup,
// No ends the run as the user's quit; an older backup is never touched either way.
struct NoFreeNameCase {
    const char* name;
    enum { Directories, Files, NoApplicationDirectory } taken;
    int answer;
};

void PrintTo(const NoFreeNameCase& c, std::ostream* os) { *os << c.name; }

class BackupNoFreeNameTest : public BackupTest, public ::testing::WithParamInterface<NoFreeNameCase> {};

TEST_P(BackupNoFreeNameTest, AsksOnceAndNeverReusesAnOlderBackup) {
    const NoFreeNameCase& p = GetParam();
    RunContext& c = TestRun();
    if (p.taken == NoFreeNameCase::NoApplicationDirectory) {
        c.destination.AppDir = dir / L"gone\\";
        c.destination.DataRoot = c.destination.AppDir;
    }
    for (int n = 0; n < 100 && p.taken != NoFreeNameCase::NoApplicationDirectory; ++n) {
        std::wstring name = Name(n);
        name.pop_back();
        if (p.taken == NoFreeNameCase::Directories)
            WriteFileBytes(c.destination.AppDir + name + L"\\data\\powders\\n140.pro", "older backup");
        else
            WriteFileBytes(c.destination.AppDir + name, "a file");
    }
    if (p.taken != NoFreeNameCase::NoApplicationDirectory)
        WriteFileBytes(c.destination.DataRoot + L"readme.htm", "the program's own file");
    seam.Answer(p.answer);
    if (p.answer == kAnswerNo) seam.Answer(kAnswerOK);

    std::wstring backdir;
    int ended = -1;
    bool withBackup = true;
    try {
        withBackup = make_backup_of_Maindir(SettledPlaces(true), backdir);
    } catch (const ProgramEnded& e) {
        ended = e.reason;
    }

    ASSERT_FALSE(seam.asked.empty());
    // A destination that is not there yet is named as such, not as one whose names are all taken.
    EXPECT_EQ(seam.asked[0].text, p.taken == NoFreeNameCase::NoApplicationDirectory
                                      ? c.destination.AppDir + L" is not there yet: nothing to back up. Go on without a backup?"
                                      : L"No new backup directory in " + c.destination.AppDir + L". Go on without one?");
    EXPECT_EQ(seam.asked[0].style, kQuestionYesNoDefaultNo);
    EXPECT_EQ(seam.asked[0].title, c.settings.SetupTitle);
    EXPECT_EQ(backdir, L"");
    if (p.answer == kAnswerYes) {
        EXPECT_EQ(ended, -1);
        EXPECT_EQ(seam.asked.size(), 1u);
        EXPECT_FALSE(withBackup);  // the data update then saves nothing
    } else {
        EXPECT_NE(ended, -1);
        ASSERT_EQ(seam.asked.size(), 2u);  // message I, with no second question
        EXPECT_EQ(seam.asked[1].text, L"Kestroval was interrupted.\n\nRun it again later.");
    }
    if (p.taken == NoFreeNameCase::Directories) {
        EXPECT_EQ(ReadFileBytes(c.destination.AppDir + L"BACKUP00\\data\\powders\\n140.pro"), "older backup");
        EXPECT_FALSE(FileExists(c.destination.AppDir + L"BACKUP00\\readme.htm"));
        EXPECT_FALSE(DirExists(c.destination.AppDir + L"BACKUP00\\data\\user"));
    }
    if (p.taken == NoFreeNameCase::Files) {
        EXPECT_EQ(ReadFileBytes(c.destination.AppDir + L"BACKUP00"), "a file");
    }
    EXPECT_FALSE(DirExists(c.destination.DataRoot + L"data\\wind"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupNoFreeNameTest,
    ::testing::Values(NoFreeNameCase{"directoriesYes", NoFreeNameCase::Directories, kAnswerYes},
                      NoFreeNameCase{"directoriesNo", NoFreeNameCase::Directories, kAnswerNo},
                      NoFreeNameCase{"filesYes", NoFreeNameCase::Files, kAnswerYes},
                      NoFreeNameCase{"filesNo", NoFreeNameCase::Files, kAnswerNo},
                      NoFreeNameCase{"noApplicationDirectoryYes", NoFreeNameCase::NoApplicationDirectory, kAnswerYes}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
