// An installed file ends as its old content or the complete new one, never damaged or gone, and its
// backup copy stays intact: every case runs the real version-install service under this platform,
// with digests of the whole installed tree before and after.
#include <gtest/gtest.h>

#include "InstallTestKit.h"
#include "runstate/RunContext.h"
#include "install/CopyInstall.h"

namespace {

// The boxes of a failed install: the question with Abort, Retry and Ignore, and the report.
constexpr int kAsk = kExclamationAbortRetryIgnore;
constexpr int kTell = kIconExclamation;

using kit::InstallFixture;
using kit::TreeDigest;

std::string Pseudorandom(size_t size, uint32_t seed) {
    std::string s(size, '\0');
    for (char& ch : s) {
        seed = seed * 1664525u + 1013904223u;
        ch = static_cast<char>(seed >> 24);
    }
    return s;
}

std::string PowderTable(const char* name, size_t rows) {
    std::string s = "[Powder]\r\nName=" + std::string(name) + "\r\n";
    for (size_t i = 0; s.size() < rows * 24; ++i) s += "Burn" + std::to_string(i) + "=0." + std::to_string(i * 37 % 1000) + "\r\n";
    return s;
}

const std::string kOld = PowderTable("N140 (installed)", 400);
const std::string kNew = PowderTable("N140 (update)", 900);

// An installation with the file to replace, a neighbour and the backup the data update made first,
// and a medium with the new file compressed.
class NothingLostTest : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        MakeTrees(dir.Path(), dir.Path());
    }
    void MakeTrees(const std::wstring& installRoot, const std::wstring& mediumRoot) {
        install = installRoot + L"Kestroval\\";
        medium = mediumRoot + L"medium\\";
        destDir = install + L"data\\powders\\";
        srcDir = medium + L"data\\powders\\";
        WriteFileBytes(destDir + L"n140.pro", kOld);
        WriteFileBytes(destDir + L"n150.pro", PowderTable("N150", 300));
        WriteFileBytes(install + L"BACKUP00\\data\\powders\\n140.pro", kOld);
        WriteFileBytes(install + L"KSTRVFW.EXE", "program");
        WriteFileBytes(srcDir + L"n140.pr_", kit::Compress(kNew, 'o'));
    }
    bool Run() { return Install(srcDir, destDir, L"n140.pr_", L"n140.pro"); }
    std::wstring Installed() const { return destDir + L"n140.pro"; }
    // The tree after a successful install: the same but for the new content of the one file.
    TreeDigest WithNewFile(TreeDigest before) {
        TreeDigest after = kit::DigestTree(install);
        EXPECT_TRUE(kit::SameBytes(ReadFileBytes(Installed()), kNew));
        before[L"data\\powders\\n140.pro"] = after[L"data\\powders\\n140.pro"];
        return before;
    }
    void ExpectNotInstalledWith(const std::wstring& reason, int style) {
        ASSERT_FALSE(seam.asked.empty());
        std::wstring expected = style == kAsk ? Installed() + L"\n\n" + reason : reason;
        EXPECT_EQ(seam.asked[0].text, expected);
        EXPECT_EQ(seam.asked[0].style, style);
        EXPECT_EQ(kit::ClosingCalls(), std::vector<std::string>{"AbortAction"});
    }
    // Ignore, and Yes to the warning the first Ignore of a run brings.
    void AnswerIgnore() {
        seam.Answer(kAnswerIgnore);
        seam.Answer(kAnswerYes);
    }

    std::wstring install, medium, destDir, srcDir;
};

TEST_F(NothingLostTest, DamagedCompressedSourceIsNotInstalled) {
    const std::string sound = kit::Compress(kNew, 'o');
    std::string otherLength = sound, otherMethod = sound;
    otherLength[10] = static_cast<char>(otherLength[10] + 1);
    otherMethod[8] = 'Q';
    // An empty file of a compressed type is no compressed file either.
    const std::string damaged[] = {sound.substr(0, sound.size() - 1), sound.substr(0, sound.size() / 3),
                                   sound.substr(0, 14), sound + "garbage", otherLength, otherMethod, ""};
    const TreeDigest before = kit::DigestTree(install);
    int n = 0;
    for (const std::string& bytes : damaged) {
        ++n;
        StartRun();
        seam.asked.clear();
        WriteFileBytes(srcDir + L"n140.pr_", bytes);
        EXPECT_FALSE(Run()) << n;
        ExpectNotInstalledWith(L"Cannot read the source.It was not installed.", kTell);
        EXPECT_EQ(kit::DigestTree(install), before) << n;
    }
}

// Refused before anything is written: a file not yet installed does not appear as an empty one.
TEST_F(NothingLostTest, EmptyCompressedSourceForAFileNotYetInstalled) {
    WriteFileBytes(srcDir + L"n160.pr_", "");
    const TreeDigest before = kit::DigestTree(install);
    EXPECT_FALSE(Install(srcDir, destDir, L"n160.pr_", L"n160.pro"));
    ExpectNotInstalledWith(L"Cannot read the source.It was not installed.", kTell);
    EXPECT_EQ(kit::DigestTree(install), before);
}

// Near the path limit the service makes its temporary file and cannot use it; past a certain length
// it even cuts that file's name short ("ver946c.tm" and stray characters). Whether the file installs
// or not, the directory holds afterwards nothing but what it held and the new file.
TEST_F(NothingLostTest, DestinationNearThePathLimitLeavesNothingBehind) {
    for (size_t length : {120u, 200u, 240u, 249u, 250u, 251u}) {
        std::wstring longDir = install + L"deep";
        CreateDirectoryW(longDir.c_str(), nullptr);
        while (longDir.size() + 1 < length) {
            longDir += L"\\" + std::wstring(std::min<size_t>(60, length - longDir.size() - 2), L'd');
            CreateDirectoryW(longDir.c_str(), nullptr);
        }
        longDir += L"\\";
        ASSERT_EQ(longDir.size(), length);
        ASSERT_TRUE(kit::Attributes(longDir) & FILE_ATTRIBUTE_DIRECTORY) << length;
        ASSERT_NE(kit::Attributes(longDir), INVALID_FILE_ATTRIBUTES) << length;
        StartRun();
        seam.asked.clear();
        const TreeDigest before = kit::DigestTree(install);
        const bool installed = Install(srcDir, longDir, L"n140.pr_", L"n140.pro");
        TreeDigest expected = before;
        if (installed) {
            EXPECT_TRUE(kit::SameBytes(ReadFileBytes(longDir + L"n140.pro"), kNew)) << length;
            expected[longDir.substr(install.size()) + L"n140.pro"] = kit::DigestTree(install)[longDir.substr(install.size()) + L"n140.pro"];
        }
        EXPECT_EQ(kit::DigestTree(install), expected) << length;
        EXPECT_EQ(kit::NamesIn(longDir), installed ? std::vector<std::wstring>{L"n140.pro"} : std::vector<std::wstring>{})
            << length;
    }
}

// The medium file is held from the read that checks it until the service has installed it: another
// program cannot remove or swap it in between, and what is installed is what was checked.
TEST_F(NothingLostTest, MediumFileCannotBeRemovedOrSwappedDuringItsInstall) {
    const TreeDigest before = kit::DigestTree(install);
    const std::wstring source = srcDir + L"n140.pr_";
    struct Attempt {
        bool removed = true, swapped = true;
    };
    auto tamper = [&](Attempt& a) {
        a.removed = DeleteFileW(source.c_str()) != FALSE;
        HANDLE h = CreateFileW(source.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        a.swapped = h != INVALID_HANDLE_VALUE;
        if (a.swapped) CloseHandle(h);
    };
    // Between the wait for the file and the install, and when the service itself opens it.
    for (bool insideTheService : {false, true}) {
        SCOPED_TRACE(insideTheService);
        StartRun();
        seam.asked.clear();
        WriteFileBytes(Installed(), kOld);
        Attempt attempt;
        kit::ScriptedInstaller late(false);
        late.beforeCall = [&](const kit::InstallCall&) { tamper(attempt); };
        late.inner = &PlatformVersionInstaller();
        GuardedVersionInstaller guardedLate(late);
        GuardedVersionInstaller guarded(PlatformVersionInstaller());
        kit::ScriptedInstaller active;
        if (insideTheService) {
            active.inner = &guardedLate;
        } else {
            active.beforeCall = [&](const kit::InstallCall&) { tamper(attempt); };
            active.inner = &guarded;
        }
        EXPECT_TRUE(Run());
        EXPECT_FALSE(attempt.removed);
        EXPECT_FALSE(attempt.swapped);
        EXPECT_TRUE(seam.asked.empty());
        EXPECT_EQ(kit::DigestTree(install), WithNewFile(before));
    }
}

TEST_F(NothingLostTest, ReadOnlyDestination) {
    ASSERT_TRUE(SetFileAttributesW(Installed().c_str(), FILE_ATTRIBUTE_READONLY));
    const TreeDigest before = kit::DigestTree(install);

    AnswerIgnore();
    EXPECT_FALSE(Run());
    ExpectNotInstalledWith(L"The file is write-protected.", kAsk);
    EXPECT_EQ(kit::DigestTree(install), before);
    EXPECT_TRUE(kit::IsReadOnly(Installed()));

    // Retry forces, and forcing really replaces the file.
    StartRun();
    seam.asked.clear();
    seam.Answer(kAnswerRetry);
    EXPECT_TRUE(Run());
    EXPECT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(kit::DigestTree(install), WithNewFile(before));
    EXPECT_EQ(kit::ClosingCalls(), (std::vector<std::string>{"AddActionNote File copied.", "CommitAction"}));
}

TEST_F(NothingLostTest, LockedDestination) {
    const TreeDigest before = kit::DigestTree(install);
    {
        kit::FileHolder holder(Installed(), 0);
        ASSERT_TRUE(holder.Held());
        AnswerIgnore();
        EXPECT_FALSE(Run());
        ExpectNotInstalledWith(L"Sharing violation.", kAsk);
    }
    EXPECT_EQ(kit::DigestTree(install), before);

    // The other program lets go while the question is up; Retry installs.
    kit::FileHolder holder(Installed(), 0);
    ASSERT_TRUE(holder.Held());
    StartRun();
    seam.asked.clear();
    seam.onAsk = [&](const AskedBox&) { holder.Release(); };
    seam.Answer(kAnswerRetry);
    EXPECT_TRUE(Run());
    EXPECT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(kit::DigestTree(install), WithNewFile(before));
}

// The service deletes such a file and then cannot put the new one in its place; once the holder
// lets go, the file would be gone.
TEST_F(NothingLostTest, DeleteSharedDestination) {
    const TreeDigest before = kit::DigestTree(install);
    kit::FileHolder holder(Installed(), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(holder.Held());

    EXPECT_FALSE(Run());
    ExpectNotInstalledWith(L"Cannot rename the new file.It was not installed.", kTell);
    EXPECT_TRUE(kit::SameBytes(ReadFileBytes(Installed()), kOld));
    // The holder still reads what it opened.
    std::string held(kOld.size(), '\0');
    DWORD got = 0;
    ReadFile(holder.Handle(), held.data(), static_cast<DWORD>(held.size()), &got, nullptr);
    EXPECT_TRUE(kit::SameBytes(held, kOld));
    holder.Release();
    EXPECT_EQ(kit::DigestTree(install), before);

    // With the holder gone the same file installs normally.
    StartRun();
    seam.asked.clear();
    EXPECT_TRUE(Run());
    EXPECT_EQ(kit::DigestTree(install), WithNewFile(before));
}

// The same with the backup the data update has just made offered as the copy to put back: the old
// content comes back from it, and the backup itself stays as it was.
TEST_F(NothingLostTest, DeleteSharedDestinationWithItsBackupOffered) {
    const std::wstring saved = install + L"BACKUP00\\data\\powders\\n140.pro";
    DeleteFileW(saved.c_str());
    ASSERT_TRUE(CopyFileW(Installed().c_str(), saved.c_str(), TRUE));
    const TreeDigest before = kit::DigestTree(install);
    {
        kit::FileHolder holder(Installed(), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        ASSERT_TRUE(holder.Held());
        OfferSavedCopy(Installed(), saved);
        EXPECT_FALSE(Run());
        ExpectNotInstalledWith(L"Cannot rename the new file.It was not installed.", kTell);
    }
    EXPECT_EQ(kit::DigestTree(install), before);

    StartRun();
    seam.asked.clear();
    OfferSavedCopy(Installed(), saved);
    EXPECT_TRUE(Run());
    EXPECT_EQ(kit::DigestTree(install), WithNewFile(before));
}

// The Windows 95 family's service gets the 8.3 name, which stops naming the file once the service has
// deleted it: the old content has to come back under the long name the installation knows.
TEST_F(NothingLostTest, DeleteSharedDestinationOnTheWindows95Family) {
    kit::Support().platform = 2;
    const std::wstring longName = L"Powder Table N140.pro", mediumName = L"Powder Table N140.pr_";
    WriteFileBytes(destDir + longName, kOld);
    WriteFileBytes(srcDir + mediumName, kit::Compress(kNew, 'o'));
    TreeDigest before = kit::DigestTree(install);
    {
        kit::FileHolder holder(destDir + longName, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        ASSERT_TRUE(holder.Held());
        EXPECT_FALSE(Install(srcDir, destDir, mediumName, longName));
        ASSERT_FALSE(seam.asked.empty());
        EXPECT_EQ(seam.asked[0].text, L"Cannot rename the new file.It was not installed.");
    }
    EXPECT_EQ(kit::DigestTree(install), before);

    StartRun();
    seam.asked.clear();
    EXPECT_TRUE(Install(srcDir, destDir, mediumName, longName));
    EXPECT_TRUE(kit::SameBytes(ReadFileBytes(destDir + longName), kNew));
    TreeDigest after = kit::DigestTree(install);
    before[L"data\\powders\\" + longName] = after[L"data\\powders\\" + longName];
    EXPECT_EQ(after, before);
}

// A full disk needs a small file system of its own: KU_TEST_FULL_DRIVE names a Wine drive (F:, say)
// on one that the test may fill, a few megabytes large. fulldisk.sh makes one and runs this test.
class FullDiskTest : public NothingLostTest {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        wchar_t drive[16] = {};
        if (!GetEnvironmentVariableW(L"KU_TEST_FULL_DRIVE", drive, 16))
            GTEST_SKIP() << "no small drive to fill (KU_TEST_FULL_DRIVE; see fulldisk.sh)";
        root = std::wstring(drive) + L"\\";
        filler = root + L"filler.bin";
        // The medium lies on the system drive: only the installation is short of room.
        MakeTrees(root + L"kutest\\", dir.Path());
        big = Pseudorandom(600 * 1024, 11);
        WriteFileBytes(srcDir + L"n140.pr_", kit::Compress(big, 'o'));
    }
    void TearDown() override {
        if (!root.empty()) {
            DeleteFileW(filler.c_str());
            RemoveTree(root + L"kutest\\");
        }
        InstallFixture::TearDown();
    }
    static void RemoveTree(const std::wstring& path) {
        for (const std::wstring& name : kit::NamesIn(path)) {
            std::wstring full = path + name;
            if (kit::Attributes(full) & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full + L"\\");
            } else {
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        }
        RemoveDirectoryW(path.c_str());
    }
    // Fills the drive until `leave` bytes are free (0: as full as it gets).
    void FillLeaving(uint64_t leave) { ASSERT_EQ(FillDriveLeaving(root, filler, leave, big.size()), L""); }

    std::wstring root, filler;
    std::string big;
};

TEST_F(FullDiskTest, NoRoomForTheNewFile) {
    const std::wstring drive = root.substr(0, 2);
    // Watches the service under the guard: whether it ran, and what it left in the directory.
    kit::ScriptedInstaller service(false);
    service.inner = &PlatformVersionInstaller();
    size_t leftOver = 0;
    service.afterCall = [&](DWORD) { leftOver = kit::NamesIn(destDir, L"ver*.tmp").size(); };
    GuardedVersionInstaller guarded(service);
    kit::ScriptedInstaller active;
    active.inner = &guarded;

    // No room at all: not even the old file can be copied aside, so the service is not called.
    // Room for that copy but not for the new file: the service runs out of space half-way and leaves
    // part of its temporary copy, which must go.
    struct Case {
        uint64_t leave;
        size_t serviceCalls;
    };
    for (const Case& c : {Case{0, 0}, Case{kOld.size() + 64 * 1024, 1}}) {
        FillLeaving(c.leave);
        const TreeDigest before = kit::DigestTree(install);
        StartRun();
        seam.asked.clear();
        service.calls.clear();
        leftOver = 0;
        AnswerIgnore();
        EXPECT_FALSE(Run()) << c.leave;
        ExpectNotInstalledWith(L"Out of space on drive: " + drive, kAsk);
        EXPECT_EQ(service.calls.size(), c.serviceCalls) << c.leave;
        EXPECT_EQ(leftOver, c.serviceCalls) << c.leave;
        EXPECT_EQ(kit::DigestTree(install), before) << c.leave;
        DeleteFileW(filler.c_str());
    }

    // Room is made while the question is up; Retry installs the complete file.
    FillLeaving(kOld.size() + 64 * 1024);
    const TreeDigest before = kit::DigestTree(install);
    StartRun();
    seam.asked.clear();
    seam.onAsk = [&](const AskedBox&) { DeleteFileW(filler.c_str()); };
    seam.Answer(kAnswerRetry);
    EXPECT_TRUE(Run());
    EXPECT_EQ(seam.asked.size(), 1u);
    EXPECT_TRUE(kit::SameBytes(ReadFileBytes(Installed()), big));
    TreeDigest after = kit::DigestTree(install);
    TreeDigest expected = before;
    expected[L"data\\powders\\n140.pro"] = after[L"data\\powders\\n140.pro"];
    EXPECT_EQ(after, expected);
}

}  // namespace
