#include <gtest/gtest.h>

#include "sequence/VersionMath.h"
#include "platform/RunError.h"

namespace {

VS_FIXEDFILEINFO Record(WORD major, WORD minor, WORD third, WORD build) {
    VS_FIXEDFILEINFO r{};
    r.dwFileVersionMS = MAKELONG(minor, major);
    r.dwFileVersionLS = MAKELONG(build, third);
    return r;
}

struct VersionCase {
    WORD major, minor, build;
    const wchar_t* caption;  // what the main window's caption gains after the resINSTTO text
    bool old;                // counted as 3.6 or lower
};

TEST(InstalledVersion, CaptionAndAgeFollowTheSinglePrecisionValue) {
    const VersionCase cases[] = {
        {3, 6, 12, L" Kestroval 3.6.0.12", true},
        {3, 7, 0, L" Kestroval 3.7.0.0", false},
        {2, 5, 1, L" Kestroval 2.5.0.1", true},
        {3, 10, 0, L" Kestroval 4.0.0", false},   // 3.10 reads as 3 + 10/10
        {3, 12, 0, L" Kestroval 4.2.0.0", false},
        {0, 0, 0, L" Kestroval 0.0.0", true},     // unreadable version: all zero
        {0xFFFF, 0, 0xFFFF, L" Kestroval-1.0.-1", true},  // signed 16-bit parts
    };
    for (const VersionCase& c : cases) {
        InstalledVersionInfo v = ReadInstalledVersion(Record(c.major, c.minor, 0, c.build));
        EXPECT_EQ(VersionCaption(L"", v), c.caption) << c.major << "." << c.minor;
        EXPECT_EQ(v.value <= 3.6f, c.old) << c.major << "." << c.minor;
    }
}

TEST(InstalledVersion, WrittenWithLeadingBlankAndShortestForm) {
    EXPECT_EQ(FormatSingle(3.6f), L" 3.6");
    EXPECT_EQ(FormatSingle(2.9f), L" 2.9");
    EXPECT_EQ(FormatSingle(4.0f), L" 4");
    EXPECT_EQ(FormatSingle(0.0f), L" 0");
    EXPECT_EQ(FormatSingle(-1.5f), L"-1.5");
    EXPECT_EQ(FormatSingle(1234567.0f), L" 1234567");
}

TEST(AddSizes, WholeNumbersOnly) {
    EXPECT_EQ(ParseAddSizes(L"70000000"), 70000000);
    EXPECT_EQ(ParseAddSizes(L" 12 "), 12);
    EXPECT_EQ(ParseAddSizes(L"-5"), -5);
    EXPECT_EQ(ParseAddSizes(L"2147483647"), 2147483647);
    for (const wchar_t* bad : {L"", L"abc", L"12abc", L"1.5", L"1 2"}) {
        try {
            ParseAddSizes(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const RunError& e) {
            EXPECT_EQ(e.code, 13);
        }
    }
    EXPECT_THROW(ParseAddSizes(L"2147483648"), RunError);
    EXPECT_THROW(ParseAddSizes(L"99999999999999999999"), RunError);
}

TEST(ProgressBase, BackupAddsRoomOnTheBar) {
    int32_t expected = 0, done = 0;
    ComputeProgressBase(70000000, false, false, expected, done);
    EXPECT_EQ(expected, 120000000);
    EXPECT_EQ(done, 20000000);
    EXPECT_FLOAT_EQ(SequenceProgressFraction(done, expected), 1.0f / 6.0f);

    ComputeProgressBase(70000000, false, true, expected, done);
    EXPECT_EQ(expected, 110000000);

    ComputeProgressBase(70000000, true, false, expected, done);
    EXPECT_EQ(expected, 70000000);
    EXPECT_EQ(done, 1);

    EXPECT_THROW(ComputeProgressBase(2140000000, false, false, expected, done), RunError);
    EXPECT_THROW(SequenceProgressFraction(1, 0), RunError);
}

}  // namespace
