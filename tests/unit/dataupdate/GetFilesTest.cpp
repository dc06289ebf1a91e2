#include "DataFixture.h"
#include "install/MediumCheck.h"

using GetFilesTest = DataFixture;

TEST_F(GetFilesTest, ListsOnlyNormalFilesOfThePatternAndCompletesThePath) {
    std::wstring med = dir / L"med";
    for (const wchar_t* name : {L"a.pr_", L"B.PR_", L"r.pr_", L"h.pr_", L"s.pr_", L"x.pro", L"y.bp_"})
        WriteFileBytes(med + L"\\" + name, "data");
    CreateDirectoryW((med + L"\\d.pr_").c_str(), nullptr);
    SetFileAttributesW((med + L"\\r.pr_").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW((med + L"\\h.pr_").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW((med + L"\\s.pr_").c_str(), FILE_ATTRIBUTE_SYSTEM);

    std::wstring path = med;
    getfiles(path, L"*.pr_");

    EXPECT_EQ(path, med + L"\\");
    ASSERT_FALSE(FileList().empty());
    EXPECT_EQ(FileList()[0], L"");
    EXPECT_EQ(Sorted(ListedNames()), (std::vector<std::wstring>{L"B.PR_", L"a.pr_", L"r.pr_"}));

    for (const wchar_t* name : {L"r.pr_", L"h.pr_", L"s.pr_"})
        SetFileAttributesW((med + L"\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(GetFilesTest, UnreadableDirectoryReplacesTheListWithTheEmptyEntryOnly) {
    WriteFileBytes(dir / L"med\\a.txt", "x");
    std::wstring med = dir / L"med\\";
    getfiles(med, L"*.txt");
    ASSERT_EQ(FileList().size(), 2u);

    std::wstring missing = dir / L"nothing here";
    getfiles(missing, L"*.txt");
    EXPECT_EQ(missing, dir / L"nothing here\\");
    ASSERT_EQ(FileList().size(), 1u);
    EXPECT_EQ(FileList()[0], L"");
}

// The names share one buffer: each must come back whole whatever the lengths around it, with room
// made for the names the medium's list expects (as many, fewer or more than are there), and a
// second listing must leave nothing of the first.
TEST_F(GetFilesTest, NamesOfEveryLengthComeBackWholeWhateverRoomWasExpected) {
    const std::wstring med = dir / L"med\\";
    const std::vector<std::wstring> names = {L"a.jpg", L"bb.jpg", L"a-name-of-forty-characters-or-so-0001.jpg",
                                             L"\u00e9t\u00e9.jpg", L"c.jpg"};
    for (const std::wstring& n : names) WriteFileBytes(med + n, "x");
    WriteFileBytes(dir / L"other\\only.jpg", "x");
    struct Case {
        const char* what;
        std::string listed;
    };
    for (const Case& c : {Case{"none expected", ""}, Case{"fewer", "a.jpg\n"},
                          Case{"as many", "a.jpg\nbb.jpg\na-name-of-forty-characters-or-so-0001.jpg\n\xc3\xa9t\xc3\xa9.jpg\nc.jpg\n"},
                          Case{"more", std::string(4000, 'n') + "\n"}}) {
        MediumTypeFiles expected;
        expected.expected = true;
        expected.names = c.listed;
        std::wstring path = med;
        ASSERT_TRUE(getfiles(path, L"*.jpg", c.listed.empty() ? nullptr : &expected)) << c.what;
        EXPECT_EQ(FileList()[0], L"") << c.what;
        EXPECT_EQ(Sorted(ListedNames()), Sorted(names)) << c.what;
        std::wstring other = dir / L"other";
        ASSERT_TRUE(getfiles(other, L"*.jpg", &expected)) << c.what;
        EXPECT_EQ(ListedNames(), std::vector<std::wstring>{L"only.jpg"}) << c.what;
    }
}

// Into the run's backup directory, and never over a file that is there already.
TEST_F(GetFilesTest, CopyAllTakesOnlyTheNormalFilesDirectlyInTheDirectory) {
    std::wstring from = dir / L"app\\";
    std::wstring to = from + L"BACKUP00\\";
    WriteFileBytes(from + L"readme.txt", "r");
    WriteFileBytes(from + L"noext", "n");
    WriteFileBytes(from + L"hidden.txt", "h");
    WriteFileBytes(from + L"sub\\inner.txt", "i");
    SetFileAttributesW((from + L"hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    CreateDirectoryW(to.c_str(), nullptr);
    WriteFileBytes(to + L"readme.txt", "old");
    UseInstallation(from, to);

    collect_inSrc_andCopyAll_toDest(from, to);

    EXPECT_EQ(ReadFileBytes(to + L"readme.txt"), "old");
    EXPECT_EQ(ReadFileBytes(to + L"noext"), "n");
    EXPECT_FALSE(FileExists(to + L"hidden.txt"));
    EXPECT_FALSE(DirExists(to + L"sub"));
    EXPECT_TRUE(seam.asked.empty());
    SetFileAttributesW((from + L"hidden.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}
