// The checks made before anything is changed: the values of the setup list, and the room a destination
// leaves for the longest path the run will write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "install/PathRoom.h"
#include "install/SetupList.h"
#include "install/VersionInstall.h"

namespace {

struct ValueCase {
    const wchar_t* value;
    bool valid;
};

TEST(SetupValues, AddSizesIsAWholeNumberTheProgressCountCanHold) {
    const ValueCase cases[] = {
        {L"70000000", true},   {L"1", true},          {L"0070000000", true},
        {L"2097483647", true},  // the largest that still leaves room for the backup's share
        {L"2097483648", false}, {L"2147483647", false}, {L"99999999999999999999", false},
        {L"0", false},          {L"-5", false},         {L"+5", false},
        {L"abc", false},        {L"12abc", false},      {L"1.5", false},
        {L"7e7", false},        {L"12 34", false},      {L"", false},
    };
    for (const ValueCase& c : cases) EXPECT_EQ(IsValidAddSizes(c.value), c.valid) << testing::PrintToString(std::wstring(c.value));
}

// AppExe names the App Paths entry that decides where the run writes: only a program's bare name.
TEST(SetupValues, AppExeIsABareProgramName) {
    const ValueCase cases[] = {
        {L"KSTRVFW.EXE", true},  {L"kstrvfw.exe", true},   {L"Kstrvfw.Exe", true},  {L"k.exe", true},
        {L"..\\x.exe", false},   {L"C:\\x.exe", false},    {L"sub\\x.exe", false},  {L"sub/x.exe", false},
        {L"C:x.exe", false},     {L"..x.exe", false},      {L"x.com", false},       {L"x.exe.txt", false},
        {L"x", false},           {L".exe", false},         {L"", false},            {L"AUX.exe", false},
        {L"com1.EXE", false},    {L"x?.exe", false},       {L"x.exe ", false},      {L"\\\\server\\x.exe", false},
    };
    for (const ValueCase& c : cases) EXPECT_EQ(IsValidAppExe(c.value), c.valid) << testing::PrintToString(std::wstring(c.value));
}

TEST(PathRoom, EveryDirectoryKeepsRoomForAShortNameAndItsLongestFile) {
    EXPECT_EQ(LongestWrittenPath({}), 0u);
    // C:\A\ is 5 characters: with the 12 of a short name, 17.
    EXPECT_EQ(LongestWrittenPath({{L"C:\\A\\", {}}}), 17u);
    EXPECT_EQ(LongestWrittenPath({{L"C:\\A\\", {L"x.pro"}}}), 17u);
    EXPECT_EQ(LongestWrittenPath({{L"C:\\A\\", {L"a-very-long-name.pro"}}, {L"C:\\Longer\\", {}}}), 25u);
}

// The version service's own limit, held against the service itself: the longest directory the check
// lets through must take a file, and one it refuses must be one the service cannot install into. The
// service's temporary name has 1 to 4 hex digits, so just past the limit it sometimes still works; four
// characters past it, not even the shortest name fits.
TEST(PathRoom, ServiceLimitIsWhereTheServiceStopsInstalling) {
    ScratchDir scratch;
    WriteFileBytes(scratch / L"src\\a.txt", "new data");
    auto directoryOfLength = [&](size_t length) {
        std::wstring dir = scratch.Path();
        for (int n = 0; dir.size() < length; ++n) dir += L"level" + std::to_wstring(n) + L"\\";
        dir.resize(length - 1);
        if (dir.back() == L'\\') dir.back() = L'x';
        dir += L"\\";
        for (size_t at = scratch.Path().size(); (at = dir.find(L'\\', at)) != std::wstring::npos; ++at)
            CreateDirectoryW(dir.substr(0, at).c_str(), nullptr);
        return dir;
    };
    const size_t longest = kLongestServicePath - kServiceTempNameLength;
    for (size_t length : {longest, longest + 4}) {
        const std::wstring dir = directoryOfLength(length);
        ASSERT_EQ(dir.size(), length);
        const bool fits = ExceededPathLimit({{dir, {L"a.txt"}}}) == 0;
        EXPECT_EQ(fits, length == longest);
        std::wstring temp;
        UINT tempLength = MAX_PATH;
        const DWORD result =
            PlatformVersionInstaller().Install(0, L"a.txt", L"a.txt", scratch / L"src", dir, temp, tempLength);
        EXPECT_EQ(result == 0, fits) << "directory of " << length << " characters: 0x" << std::hex << result;
    }
    // The backup's plain copies are not the service's: only the general limit holds for them.
    const std::wstring deep = L"C:\\" + std::wstring(200, L'b') + L"\\";
    EXPECT_EQ(ExceededPathLimit({{deep, {L"a.txt"}, false}}), 0u);
    EXPECT_EQ(ExceededPathLimit({{deep, {L"a.txt"}, true}}), kLongestServicePath);
    EXPECT_EQ(ExceededPathLimit({{deep + std::wstring(60, L'c') + L"\\", {}, false}}), kLongestUsablePath);
}

// A medium with one file of each data type; the longest relative path is in the propellant pictures
// of the backup.
class PathRoomOfARun : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* f : {L"readme.txt", L"kestroval.htm", L"data\\powders\\n140.pr_", L"data\\bullets\\a.bu_",
                                 L"data\\pictures\\propell\\flake-long-name.jpg", L"data\\user\\x.gp_"})
            WriteFileBytes(medium / f, "x");
    }
    RunDestinations At(const std::wstring& dir, bool backup) {
        RunDestinations d;
        d.sourceDir = medium.Path();
        d.installDir = d.appDir = d.dataRoot = dir;
        d.backup = backup;
        return d;
    }
    ScratchDir medium;
};

TEST_F(PathRoomOfARun, CountsTheDataTreeAndTheBackup) {
    const std::wstring dir = L"C:\\Kestroval\\";  // 13 characters
    const size_t propell = std::wstring(L"data\\pictures\\propell\\flake-long-name.jpg").size();
    EXPECT_EQ(LongestWrittenPath(DirectoriesWritten(At(dir, false))), dir.size() + propell);
    EXPECT_EQ(LongestWrittenPath(DirectoriesWritten(At(dir, true))), dir.size() + 9 + propell);  // BACKUP00\ more
}

TEST_F(PathRoomOfARun, InstalledNamesCountNotTheCompressedOnes) {
    WriteFileBytes(medium / L"data\\weapons\\abcdefghijklmnopqrstuvwxyz0123456789.gu_", "x");
    const size_t expected = std::wstring(L"data\\weapons\\abcdefghijklmnopqrstuvwxyz0123456789.gun").size();
    EXPECT_EQ(LongestWrittenPath(DirectoriesWritten(At(L"C:\\K\\", false))), 5 + expected);
}

// A medium of thousands of files must not be held name by name for a check that needs one length per
// directory: each directory keeps the longest installed name of its type, wherever the listing puts it.
TEST_F(PathRoomOfARun, EachDirectoryKeepsItsLongestNameAlone) {
    for (const wchar_t* f : {L"data\\bullets\\bb.bu_", L"data\\bullets\\longest-of-all.bu_", L"data\\bullets\\ccc.bu_"})
        WriteFileBytes(medium / f, "x");
    for (bool backup : {false, true}) {
        size_t bulletDirs = 0;
        for (const WrittenDir& d : DirectoriesWritten(At(L"C:\\K\\", backup))) {
            EXPECT_LE(d.names.size(), 1u) << d.dir;
            if (d.dir.size() < 13 || d.dir.compare(d.dir.size() - 13, 13, L"data\\bullets\\") != 0) continue;
            ++bulletDirs;
            EXPECT_EQ(d.names, std::vector<std::wstring>{L"longest-of-all.bul"}) << d.dir;
        }
        EXPECT_EQ(bulletDirs, backup ? 2u : 1u);
    }
}

// The length the too-long message names must be the one the check itself lets through: a destination
// of that length fits, one character more does not, with and without the backup and whichever limit
// is the tighter one.
TEST_F(PathRoomOfARun, TheLongestFittingDestinationIsWhereTheCheckStops) {
    auto ofLength = [](size_t length) { return L"C:\\" + std::wstring(length - 4, L'k') + L"\\"; };
    const size_t propellDir = std::wstring(L"data\\pictures\\propell\\").size();
    const size_t serviceLongest = kLongestServicePath - kServiceTempNameLength - propellDir;  // 94
    EXPECT_EQ(serviceLongest, 94u);
    for (bool backup : {false, true}) {
        const std::vector<WrittenDir> dirs = DirectoriesWritten(At(ofLength(200), backup));
        const size_t longest = LongestFittingDestination(dirs, ofLength(200));
        EXPECT_EQ(longest, serviceLongest) << "backup " << backup;
        EXPECT_EQ(ExceededPathLimit(DirectoriesWritten(At(ofLength(longest), backup))), 0u) << "backup " << backup;
        EXPECT_NE(ExceededPathLimit(DirectoriesWritten(At(ofLength(longest + 1), backup))), 0u) << "backup " << backup;
    }
    // A file name long enough makes the general limit the tighter one.
    WriteFileBytes(medium / (L"data\\bullets\\" + std::wstring(150, L'n') + L".bu_"), "x");
    const std::wstring dest = ofLength(120);
    const size_t longest = LongestFittingDestination(DirectoriesWritten(At(dest, true)), dest);
    EXPECT_EQ(longest, kLongestUsablePath - std::wstring(L"BACKUP00\\data\\bullets\\").size() - 154);
    EXPECT_EQ(ExceededPathLimit(DirectoriesWritten(At(ofLength(longest), true))), 0u);
    EXPECT_NE(ExceededPathLimit(DirectoriesWritten(At(ofLength(longest + 1), true))), 0u);
    // Too long a name for any destination at all.
    EXPECT_EQ(LongestFittingDestination({{dest + L"data\\", {std::wstring(300, L'x')}}}, dest), 0u);
}

TEST_F(PathRoomOfARun, TheDataRootAndTheApplicationDirectoryCountApart) {
    RunDestinations d = At(L"C:\\K\\", false);
    d.dataRoot = L"C:\\Users\\someone\\Documents\\Kestroval\\";
    const size_t propell = std::wstring(L"data\\pictures\\propell\\flake-long-name.jpg").size();
    EXPECT_EQ(LongestWrittenPath(DirectoriesWritten(d)), d.dataRoot.size() + propell);
}

}  // namespace
