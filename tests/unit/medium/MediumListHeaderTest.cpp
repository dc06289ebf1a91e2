// The first line of a medium's list as the program's reader of the file lines meets it (the line's own
// rules: tests/unit/core/MediumListHeaderTest.cpp).
#include <gtest/gtest.h>

#include "install/MediumCheck.h"
#include "core/MediumListHeader.h"

namespace {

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
