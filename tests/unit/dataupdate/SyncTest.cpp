#include "DataFixture.h"

#include "actions/Actions.h"

namespace {

struct Tree {
    std::wstring med, inst, back;
};

class SyncTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        t.med = dir / L"med\\";
        t.inst = dir / L"inst\\";
        t.back = dir / L"inst\\BACKUP00\\";
        CreateDirectoryW(t.med.c_str(), nullptr);
        CreateDirectoryW(t.inst.c_str(), nullptr);
        CreateDirectoryW(t.back.c_str(), nullptr);
    }
    void TearDown() override { EXPECT_FALSE(IsWithinLogAction()); }

    Tree t;
};

TEST_F(SyncTest, InstallsEveryMediumFileAfterSavingTheOneItReplaces) {
    WriteFileBytes(t.med + L"one.txt", "new one");
    WriteFileBytes(t.med + L"two.txt", "new two!");
    WriteFileBytes(t.med + L"other.htm", "not this type");
    WriteFileBytes(t.inst + L"one.txt", "old");
    WriteFileBytes(t.inst + L"mine.txt", "the user's");
    Ctx().BytesDone = 100;

    collect_inSrc_andCopy_toDest(t.med, t.inst, t.back, L".txt", L".txt");

    EXPECT_EQ(ReadFileBytes(t.inst + L"one.txt"), "new one");
    EXPECT_EQ(ReadFileBytes(t.inst + L"two.txt"), "new two!");
    EXPECT_EQ(ReadFileBytes(t.back + L"one.txt"), "old");
    EXPECT_FALSE(FileExists(t.back + L"two.txt"));  // nothing installed yet, nothing to save
    EXPECT_EQ(ReadFileBytes(t.inst + L"mine.txt"), "the user's");
    EXPECT_FALSE(FileExists(t.back + L"mine.txt"));
    EXPECT_FALSE(FileExists(t.inst + L"other.htm"));
    EXPECT_EQ(Ctx().BytesDone, 100 + 7 + 8);  // the installed lengths
    EXPECT_TRUE(seam.asked.empty());
}

TEST_F(SyncTest, SkipBackupInstallsWithoutSavingAnything) {
    WriteFileBytes(t.med + L"one.txt", "new one");
    WriteFileBytes(t.inst + L"one.txt", "old");
    Ctx().SkipBackup = true;

    collect_inSrc_andCopy_toDest(t.med, t.inst, t.back, L".txt", L".txt");

    EXPECT_EQ(ReadFileBytes(t.inst + L"one.txt"), "new one");
    EXPECT_FALSE(FileExists(t.back + L"one.txt"));
    EXPECT_TRUE(seam.asked.empty());
}

TEST_F(SyncTest, NoFileOfTheTypeDoesNothing) {
    WriteFileBytes(t.med + L"one.txt", "x");
    Ctx().BytesDone = 5;

    collect_inSrc_andCopy_toDest(t.med, t.inst, t.back, L".pro", L".pr_");

    EXPECT_TRUE(seam.asked.empty());
    EXPECT_EQ(Ctx().BytesDone, 5);
    EXPECT_FALSE(FileExists(t.inst + L"one.txt"));
    EXPECT_FALSE(FileExists(t.inst + L"one.pro"));
}

// a.b.pr_ belongs to base a: the installer looks for a.pr_, which is not there, and the user skips it.
struct FailedFileCase {
    const wchar_t* mediumName;
    const wchar_t* installedName;
    const char* installedBytes;  // nullptr: not installed yet
    int progress;
};

void PrintTo(const FailedFileCase& c, std::ostream* os) { *os << std::string(c.installedName, c.installedName + wcslen(c.installedName)); }

class FailedFileTest : public SyncTest, public ::testing::WithParamInterface<FailedFileCase> {};

TEST_P(FailedFileTest, IsReportedUnderItsBaseNameAndStillAdvancesTheProgress) {
    const FailedFileCase& p = GetParam();
    WriteFileBytes(t.med + p.mediumName, "never read");
    if (p.installedBytes) WriteFileBytes(t.inst + p.installedName, p.installedBytes);
    Ctx().BytesDone = 1000;
    seam.Answer(kAnswerIgnore);  // the source file a.pr_ is missing
    seam.Answer(kAnswerOK);

    collect_inSrc_andCopy_toDest(t.med, t.inst, t.back, L".pro", L".pr_");

    ASSERT_EQ(seam.asked.size(), 2u);
    EXPECT_NE(seam.asked[0].text.find(t.med + std::wstring(p.installedName).substr(0, 1) + L".pr_"),
              std::wstring::npos)
        << seam.asked[0].text;
    const AskedBox& box = seam.asked[1];
    EXPECT_EQ(box.kind, BoxKind::Plain);
    EXPECT_EQ(box.text, std::wstring(L"Cannot write ") + p.installedName);
    EXPECT_EQ(box.style, 48);
    EXPECT_EQ(box.title, L"KUPDATE");
    EXPECT_EQ(Ctx().BytesDone, 1000 + p.progress);
    if (p.installedBytes) {
        EXPECT_EQ(ReadFileBytes(t.back + p.installedName), p.installedBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedFileTest,
                         ::testing::Values(FailedFileCase{L"a.b.pr_", L"a.pro", nullptr, -1},
                                           FailedFileCase{L"c.d.pr_", L"c.pro", "12345", 5}));

}  // namespace
