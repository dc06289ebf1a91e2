// The walk of the application search over a scratch tree.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "install/DriveSearch.h"

namespace {

// Stands for the dialog: records the walk and answers each hit from a script.
struct ScriptedUser : DriveSearch::Observer {
    DriveSearch* search = nullptr;
    std::vector<std::wstring> entered, offered;
    std::vector<DriveSearch::State> decisions;  // one per hit; Searching means "next"
    int stopAfterDirs = -1;                     // presses stop while searching
    int acceptAfterDirs = -1;                   // presses OK while searching, before any hit

    void EnteringDirectory(const std::wstring& dir, int32_t) override {
        entered.push_back(dir);
        if (stopAfterDirs >= 0 && static_cast<int>(entered.size()) > stopAfterDirs) search->state = DriveSearch::Stopped;
        if (acceptAfterDirs >= 0 && static_cast<int>(entered.size()) > acceptAfterDirs)
            search->state = DriveSearch::Accepted;
    }
    void OfferHit(const std::wstring& path) override {
        offered.push_back(path);
        size_t i = offered.size() - 1;
        search->state = i < decisions.size() ? decisions[i] : DriveSearch::Stopped;
    }
};

class DriveSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFileBytes(root / L"KSTRVFW.EXE", "root copy");
        WriteFileBytes(root / L"a\\KSTRVFW.EXE", "a copy");
        WriteFileBytes(root / L"a\\deep\\KSTRVFW.exe", "deep copy");
        WriteFileBytes(root / L".cache\\KSTRVFW.EXE", "hidden by its dot");
        WriteFileBytes(root / L"b\\other.txt", "x");
    }
    std::wstring Walk(ScriptedUser& user) {
        DriveSearch search(L"KSTRVFW.EXE", user);
        user.search = &search;
        search.SearchDirTree(root.Path());
        return search.result;
    }
    ScratchDir root;
};

TEST_F(DriveSearchTest, OffersHitsDepthFirstAndSkipsDotDirectories) {
    ScriptedUser user;
    user.decisions = {DriveSearch::Searching, DriveSearch::Searching, DriveSearch::Accepted};
    std::wstring accepted = Walk(user);
    ASSERT_EQ(user.offered.size(), 3u);
    // A directory's own hit comes before anything below it; the stored letter case is kept.
    EXPECT_EQ(user.offered[0], root / L"KSTRVFW.EXE");
    EXPECT_EQ(user.offered[1], root / L"a\\KSTRVFW.EXE");
    EXPECT_EQ(user.offered[2], root / L"a\\deep\\KSTRVFW.exe");
    EXPECT_EQ(accepted, root / L"a\\deep\\KSTRVFW.exe");
    for (const std::wstring& d : user.entered) EXPECT_EQ(d.find(L".cache"), std::wstring::npos) << d;
}

TEST_F(DriveSearchTest, NextThenAcceptReturnsTheSecondHit) {
    ScriptedUser user;
    user.decisions = {DriveSearch::Searching, DriveSearch::Accepted};
    EXPECT_EQ(Walk(user), root / L"a\\KSTRVFW.EXE");
}

TEST_F(DriveSearchTest, StoppingGivesNothing) {
    ScriptedUser cancelAtHit;
    cancelAtHit.decisions = {DriveSearch::Stopped};
    EXPECT_EQ(Walk(cancelAtHit), L"");
    EXPECT_EQ(cancelAtHit.offered.size(), 1u);

    // OK pressed while searching, before any hit: the walk ends and nothing is returned.
    ScriptedUser okWhileSearching;
    okWhileSearching.acceptAfterDirs = 0;
    DriveSearch search(L"KSTRVFW.EXE", okWhileSearching);
    okWhileSearching.search = &search;
    search.SearchDirTree(root.Path());
    EXPECT_TRUE(okWhileSearching.offered.empty());
    EXPECT_EQ(search.result, L"");
}

TEST(DriveSearchDrives, NoDriveAboveBEndsAtOnce) {
    ScriptedUser user;
    DriveSearch search(L"KSTRVFW.EXE", user);
    user.search = &search;
    EXPECT_EQ(search.SearchAllDrives(0x3), L"");  // only A: and B:
    EXPECT_TRUE(user.entered.empty());
    EXPECT_EQ(search.SearchAllDrives(0), L"");
    EXPECT_EQ(search.state, DriveSearch::Stopped);
}

}  // namespace
