// The backup copy on a drive that is full: the platform's copy leaves a short or empty file there, which
// must go, and the installed file must stay as it is. Needs a small drive of its own that the test may
// fill: KU_TEST_FULL_DRIVE names it (fulldisk.sh mounts one and runs this test).
#include "DataFixture.h"

#include <cstdint>

namespace {

class FullDiskSyncTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        wchar_t drive[16] = {};
        if (!GetEnvironmentVariableW(L"KU_TEST_FULL_DRIVE", drive, 16))
            GTEST_SKIP() << "no small drive to fill (KU_TEST_FULL_DRIVE; see tests/unit/install/fulldisk.sh)";
        root = std::wstring(drive) + L"\\";
        filler = root + L"filler.bin";
        // The medium lies on the system drive: only the installation is short of room.
        med = dir / L"med\\";
        inst = root + L"kusync\\";
        back = inst + L"BACKUP00\\";
        for (const std::wstring& d : {med, inst, back}) CreateDirectoryW(d.c_str(), nullptr);
        UseInstallation(inst, back);
        for (size_t i = 0; old.size() < 600 * 1024; ++i) old += "old edition, line " + std::to_string(i) + "\r\n";
        WriteFileBytes(med + L"one.dat", "new one");
        WriteFileBytes(inst + L"one.dat", old);
    }
    void TearDown() override {
        if (!root.empty()) {
            DeleteFileW(filler.c_str());
            for (const std::wstring& f : {back + L"one.dat", inst + L"one.dat"}) DeleteFileW(f.c_str());
            RemoveDirectoryW(back.c_str());
            RemoveDirectoryW(inst.c_str());
        }
        DataFixture::TearDown();
    }
    // Fills the drive until about `leave` bytes are free (0: as full as it gets).
    void FillLeaving(uint64_t leave) { ASSERT_EQ(FillDriveLeaving(root, filler, leave, old.size()), L""); }
    std::vector<std::wstring> NamesIn(const std::wstring& d) {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((d + L"*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return Sorted(names);
    }

    std::wstring root, filler, med, inst, back;
    std::string old;
};

// No room for the whole copy (a part of it fits, or nothing at all): the part is removed, the user is
// told why, and after Ignore the installed file is as it was and listed.
TEST_F(FullDiskSyncTest, BackupCopyThatDoesNotFitStopsTheReplacement) {
    for (uint64_t leave : {uint64_t{128 * 1024}, uint64_t{0}}) {
        SCOPED_TRACE(leave);
        DataFixture::SetUp();
        UseInstallation(inst, back);
        FillLeaving(leave);
        seam.asked.clear();
        seam.Answer(kAnswerIgnore);
        seam.Answer(kAnswerYes);

        collect_inSrc_andCopy_toDest(med, inst, back, L".dat", L".dat");

        EXPECT_EQ(ReadFileBytes(inst + L"one.dat"), old);
        EXPECT_TRUE(NamesIn(back).empty()) << "a short backup copy stayed";
        EXPECT_EQ(NamesIn(inst), std::vector<std::wstring>{L"one.dat"}) << "a leftover in the installation";
        EXPECT_EQ(TestRun().progress.NotUpdated, std::vector<std::wstring>{inst + L"one.dat"});
        ASSERT_EQ(seam.asked.size(), 2u);  // the question and the warning
        EXPECT_EQ(seam.asked[0].text, inst + L"one.dat\n\nOut of space on drive: " + root.substr(0, 2) +
                                          L"\n\nNot saved as " + back + L"one.dat, so not replaced.");
        EXPECT_EQ(seam.asked[0].style, kIconExclamation | kStyleAbortRetryIgnore | kDefaultButton2);
        DeleteFileW(filler.c_str());
    }
}

// Room is made while the question is up: Retry saves the whole file and then replaces it.
TEST_F(FullDiskSyncTest, RetryAfterRoomIsMadeSavesThenReplaces) {
    FillLeaving(128 * 1024);
    struct RoomMakingSeam : ScriptedSeam {
        std::wstring filler;
        int Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) override {
            DeleteFileW(filler.c_str());
            return ScriptedSeam::Ask(kind, text, style, title);
        }
    } making;
    making.filler = filler;
    making.Answer(kAnswerRetry);

    collect_inSrc_andCopy_toDest(med, inst, back, L".dat", L".dat");

    EXPECT_EQ(making.asked.size(), 1u);
    EXPECT_EQ(ReadFileBytes(back + L"one.dat"), old);
    EXPECT_EQ(ReadFileBytes(inst + L"one.dat"), "new one");
    EXPECT_TRUE(TestRun().progress.NotUpdated.empty());
}

}  // namespace
