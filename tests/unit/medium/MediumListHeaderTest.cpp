// The first line of a medium's list, which names the medium under its signature: written by the
// builder, read by the program, and skipped by the reader of the file lines.
#include <gtest/gtest.h>

#include "install/MediumCheck.h"
#include "core/MediumListHeader.h"

namespace {

const std::string kTag = "#kupdate-medium 1";

TEST(MediumListHeader, WrittenAndReadBack) {
    const MediumListHeader written{"Kestroval", "Kestroval 3.7 Data", "3.7", "2026-05-01"};
    const std::string line = FormatMediumListHeader(written);
    EXPECT_EQ(kTag + "\tKestroval\tKestroval 3.7 Data\t3.7\t2026-05-01", line);
    MediumListHeader read;
    ASSERT_TRUE(ParseMediumListHeader(line, read));
    EXPECT_EQ("Kestroval 3.7 Data", read.title);
    EXPECT_EQ("3.7", read.version);
    EXPECT_EQ("2026-05-01", read.built);
    // A SETUP.LST without its title is the program's to name; the line stays readable.
    ASSERT_TRUE(ParseMediumListHeader(FormatMediumListHeader({"Kestroval", "", "", "2026-05-01"}), read));
    EXPECT_EQ("", read.title);
}

TEST(MediumListHeader, RefusesWhatCannotStandInTheLine) {
    EXPECT_EQ("", FormatMediumListHeader({"Kestroval", "A\tB", "3.7", "2026-05-01"}));
    EXPECT_EQ("", FormatMediumListHeader({"Kestroval", "A\r\nB", "3.7", "2026-05-01"}));
    EXPECT_EQ("", FormatMediumListHeader({"", "Title", "3.7", "2026-05-01"}));
    EXPECT_EQ("", FormatMediumListHeader({"Kestroval", "Title", "3.7", "1.5.2026"}));
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"another format", "#kupdate-medium 2\tKestroval\tT\t3.7\t2026-05-01"},
        {"four fields", kTag + "\tKestroval\tT\t2026-05-01"},
        {"six fields", kTag + "\tKestroval\tT\t3.7\t2026-05-01\tx"},
        {"no product", kTag + "\t\tT\t3.7\t2026-05-01"},
        {"month 13", kTag + "\tKestroval\tT\t3.7\t2026-13-01"},
        {"a control character", kTag + "\tKestroval\tT\x01\t3.7\t2026-05-01"},
        {"blanks for tabs", kTag + " Kestroval T 3.7 2026-05-01"},
    };
    MediumListHeader header;
    for (const auto& c : cases) EXPECT_FALSE(ParseMediumListHeader(c.line, header)) << c.name;
}

TEST(MediumListHeader, TheListIsReadPastItAndOnlyOnTheFirstLine) {
    const std::string entry = std::string(64, 'a') + " 5 SETUP.LST";
    const std::string header = FormatMediumListHeader({"Kestroval", "T", "3.7", "2026-05-01"});
    Manifest m;
    size_t bad = 0;
    ASSERT_TRUE(ParseManifest("\xEF\xBB\xBF" + header + "\r\n" + entry + "\r\n", m, &bad)) << "line " << bad;
    ASSERT_EQ(1u, m.entries.size());
    EXPECT_EQ(L"SETUP.LST", m.entries[0].path);
    // Second, it is no entry; malformed, it is not skipped; alone, the list names nothing.
    EXPECT_FALSE(ParseManifest(entry + "\r\n" + header + "\r\n", m, &bad));
    EXPECT_EQ(2u, bad);
    EXPECT_FALSE(ParseManifest("#kupdate-medium 9\r\n" + entry + "\r\n", m, &bad));
    EXPECT_EQ(1u, bad);
    EXPECT_FALSE(ParseManifest(header + "\r\n", m, &bad));
}

}  // namespace
