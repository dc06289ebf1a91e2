// The first line of a medium's list, which names the medium under its signature: written by the
// builder, read by the program (the reader of the file lines skips it: tests/unit/medium/).
#include "core/MediumListHeader.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
