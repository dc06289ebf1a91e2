// The temporary directory's drive and the disk space check with its dialog.
#include <gtest/gtest.h>

#include <optional>

#include "../dialogs/DialogFixture.h"
#include "../dialogs/UiScript.h"
#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "install/DiskSpace.h"
#include "platform/CaseRules.h"
#include "platform/RunError.h"
#include "text/Text.h"

namespace {

// Sets TMP and TEMP for one case and puts the process's own values back afterwards.
class TempVariables {
public:
    TempVariables(std::optional<std::wstring> tmp, std::optional<std::wstring> temp)
        : tmp_(Read(L"TMP")), temp_(Read(L"TEMP")) {
        Write(L"TMP", tmp);
        Write(L"TEMP", temp);
    }
    ~TempVariables() {
        Write(L"TMP", tmp_);
        Write(L"TEMP", temp_);
    }

private:
    static std::optional<std::wstring> Read(const wchar_t* name) {
        DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
        if (n == 0) return std::nullopt;
        std::wstring v(n, L'\0');
        v.resize(GetEnvironmentVariableW(name, v.data(), n));
        return v;
    }
    static void Write(const wchar_t* name, const std::optional<std::wstring>& value) {
        SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
    }
    std::optional<std::wstring> tmp_, temp_;
};

class DiskSpaceTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        DiskSpaceDrives().clear();
        DiskSpaceTable().clear();
    }
};

wchar_t MissingDriveLetter() {
    DWORD mask = GetLogicalDrives();
    for (int i = 25; i >= 3; --i)
        if (!(mask & (1u << i))) return static_cast<wchar_t>(L'A' + i);
    return 0;
}

TEST_F(DiskSpaceTest, TemporaryDirectoryFromTmpThenTemp) {
    struct Case {
        std::optional<std::wstring> tmp, temp;
        std::wstring tempDir, drives;
    };
    const Case cases[] = {
        {L"c:\\temp", std::nullopt, L"C:\\TEMP\\", L"C"},
        {L"c:\\temp\\", L"c:\\other", L"C:\\TEMP\\", L"C"},
        {L"", L"c:\\windows\\temp", L"C:\\WINDOWS\\TEMP\\", L"C"},
        {std::nullopt, L"c:\\windows\\temp", L"C:\\WINDOWS\\TEMP\\", L"C"},
        {std::nullopt, std::nullopt, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.tempDir.begin(), c.tempDir.end()));
        seam.asked.clear();
        TestRun().space.TempDir = L"stale";
        {
            TempVariables env(c.tmp, c.temp);
            PrepareDiskSpaceTable();
        }
        EXPECT_EQ(TestRun().space.TempDir, c.tempDir);
        EXPECT_EQ(DiskSpaceDrives(), c.drives);
        ASSERT_EQ(DiskSpaceTable().size(), c.drives.size());
        if (!c.drives.empty()) {
            EXPECT_EQ(DiskSpaceTable()[0].NeededBytes, 0);
        }
        // The drive could be read: no Retry/Cancel question (only a free-space report may appear).
        for (const AskedBox& box : seam.asked) EXPECT_NE(box.style, kExclamationRetryCancel);
    }
}

TEST_F(DiskSpaceTest, UnreadableTemporaryDriveCancelledLeavesNoTable) {
    wchar_t missing = MissingDriveLetter();
    ASSERT_NE(missing, 0);
    seam.Answer(kAnswerCancel);
    {
        TempVariables env(std::wstring(1, missing) + L":\\tmp", std::nullopt);
        PrepareDiskSpaceTable();
    }
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].style, kExclamationRetryCancel);
    EXPECT_EQ(seam.asked[0].title, L"Temporary Directory");
    EXPECT_EQ(TestRun().space.TempDir, L"");
    EXPECT_TRUE(DiskSpaceDrives().empty());
    EXPECT_TRUE(DiskSpaceTable().empty());
    EXPECT_TRUE(CheckDiskSpace(AcceptDiskSpaceShortage));
}

// The free space that cannot be read is told here, with the platform's reason and the drive; the table
// keeps -1 for it.
TEST_F(DiskSpaceTest, UnreadableFreeSpaceIsReportedWithItsDrive) {
    ScratchDir temp;
    SetEnvironmentVariableW(L"KUSUPP_FAIL", L"DISKSPACEFREE");
    {
        TempVariables env(temp.Path(), std::nullopt);
        PrepareDiskSpaceTable();
    }
    SetEnvironmentVariableW(L"KUSUPP_FAIL", nullptr);
    ASSERT_EQ(DiskSpaceTable().size(), 1u);
    EXPECT_EQ(DiskSpaceTable()[0].FreeBytes, -1);
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].style, kIconExclamation);
    EXPECT_EQ(seam.asked[0].title, TestRun().settings.SetupTitle);
    const std::wstring drive = ToUpper(temp.Path().substr(0, 1)) + L":";
    EXPECT_EQ(seam.asked[0].text,
              SystemErrorText(ERROR_NOT_READY) + L"\n\n" + FormatText(L"resDISKSPCERR") + drive);
}

TEST_F(DiskSpaceTest, NoTemporaryDirectoryPassesWithoutADialog) {
    {
        TempVariables env(std::nullopt, std::nullopt);
        PrepareDiskSpaceTable();
    }
    UiScript script;
    bool shown = false;
    script.When(IDC_DSK_CHGDRV, [&](HWND dlg) {
        shown = true;
        UiScript::Click(IDC_DSK_INSTALL)(dlg);
    });
    script.Start(3000);
    EXPECT_TRUE(CheckDiskSpace(AcceptDiskSpaceShortage));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(seam.asked.empty());
}

TEST_F(DiskSpaceTest, ShortageShowsTheDialogUntilInstallNowIsChosen) {
    DiskSpaceDrives() = L"C";
    DiskSpaceTable() = {DriveSpace{-1, 0}};
    int shown = 0;
    auto answer = [&](int button) {
        return [&shown, button](HWND dlg) {
            ++shown;
            UiScript::Click(button)(dlg);
        };
    };
    {
        UiScript script;
        script.When(IDC_DSK_CHGDRV, answer(IDC_DSK_CHGDRV));
        script.Start();
        EXPECT_FALSE(CheckDiskSpace(AcceptDiskSpaceShortage));
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(TestRun().space.SpaceWarningAccepted);
    }
    {
        UiScript script;
        script.When(IDC_DSK_CHGDRV, answer(IDC_DSK_INSTALL));
        script.Start();
        EXPECT_TRUE(CheckDiskSpace(AcceptDiskSpaceShortage));
        EXPECT_EQ(shown, 2);
        EXPECT_TRUE(TestRun().space.SpaceWarningAccepted);
    }
    // Later passes of the destination loop never show it again, even with the same shortage.
    {
        UiScript script;
        script.When(IDC_DSK_CHGDRV, answer(IDC_DSK_CHGDRV));
        script.Start(3000);
        EXPECT_TRUE(CheckDiskSpace(AcceptDiskSpaceShortage));
        EXPECT_EQ(shown, 2);
    }
}

TEST_F(DiskSpaceTest, OnlyANegativeBalanceIsAShortage) {
    DiskSpaceDrives() = L"C";
    DiskSpaceTable() = {DriveSpace{0, 0}};
    EXPECT_TRUE(CheckDiskSpace(AcceptDiskSpaceShortage));
    DiskSpaceTable() = {DriveSpace{INT32_MIN, INT32_MAX}};
    UiScript script;
    script.When(IDC_DSK_CHGDRV, UiScript::Click(IDC_DSK_CHGDRV));
    script.Start();
    // The difference does not wrap around into a large positive number.
    EXPECT_FALSE(CheckDiskSpace(AcceptDiskSpaceShortage));
}

}  // namespace

namespace {

// A compressed medium file as far as its size goes: the header with the expanded length, then bytes.
std::string CompressedOf(uint32_t expanded) {
    std::string bytes("SZDD\x88\xF0\x27\x33", 8);
    bytes += 'A';
    bytes += 'o';
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((expanded >> (8 * i)) & 0xFF);
    return bytes + std::string(30, 'x');
}

bool AcceptNothing() { return false; }

}  // namespace

// What the update writes on the destination's drive: new files whole (compressed ones at their expanded
// size), larger ones by what they add, and with the backup the saved copy of every replaced file; types
// the installation does not take are left out.
TEST(UpdateSpace, NeedsCountWhatTheUpdateWritesOnTheDestinationDrive) {
    ScratchDir dir;
    const std::wstring medium = dir.Path() + L"medium\\";
    const std::wstring app = dir.Path() + L"app\\";
    WriteFileBytes(medium + L"readme.txt", std::string(100, 'r'));
    WriteFileBytes(medium + L"data\\powders\\a.pr_", CompressedOf(5000));
    WriteFileBytes(medium + L"data\\powders\\b.pr_", CompressedOf(2000));
    WriteFileBytes(medium + L"data\\drag\\x.dr_", CompressedOf(700));
    WriteFileBytes(app + L"readme.txt", std::string(40, 'o'));
    WriteFileBytes(app + L"data\\powders\\b.pro", std::string(3000, 'o'));
    const struct {
        bool backup, sibling;
        int64_t bytes;
    } cases[] = {
        // In 4 KB units: readme.txt grows within its unit, a.pro is new (5000: two units), b.pro shrinks
        {false, false, 8192},
        // and the saved copies of readme.txt and b.pro, a unit each
        {true, false, 16384},
        // the sibling tool's drag table too
        {false, true, 12288},
    };
    for (const auto& c : cases) {
        UpdatePlaces places;
        places.sourceDir = medium;
        places.appDir = places.dataRoot = app;
        places.backup = c.backup;
        places.sibling = c.sibling;
        const std::vector<DriveNeed> needs = UpdateSpaceNeeds(places);
        ASSERT_EQ(needs.size(), 1u);
        EXPECT_EQ(needs[0].drive, ToUpper(app.substr(0, 1))[0]);
        EXPECT_EQ(needs[0].bytes, c.bytes) << c.backup << c.sibling;
    }

    // The temporary directory's row of the same drive keeps its place and free space and takes the need,
    // which the check then finds short.
    DiskSpaceDrives() = ToUpper(app.substr(0, 1));
    DiskSpaceTable().assign(1, DriveSpace{8000, 0});
    UpdatePlaces places;
    places.sourceDir = medium;
    places.appDir = places.dataRoot = app;
    AddUpdateSpace(places);
    ASSERT_EQ(DiskSpaceTable().size(), 1u);
    EXPECT_EQ(DiskSpaceTable()[0].FreeBytes, 8000);
    EXPECT_EQ(DiskSpaceTable()[0].NeededBytes, 8192);
    TestRun().space.SpaceWarningAccepted = false;
    EXPECT_FALSE(CheckDiskSpace(&AcceptNothing));
}
