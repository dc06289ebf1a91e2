// The profile-text rules on their own, without the service to hold them against (that is
// tests/unit/text/ProfileTextTest.cpp): plain code, so the native build runs these too.
#include "core/ProfileText.h"

#include <gtest/gtest.h>

namespace {

TEST(ProfileText, SectionsAreFoundByNameOnly) {
    const ProfileText p = ProfileText::Parse(L"[Message]\r\nresA=1\r\n[empty]\r\n");
    EXPECT_TRUE(p.HasSection(L"message"));
    EXPECT_TRUE(p.HasSection(L"EMPTY"));
    EXPECT_FALSE(p.HasSection(L"setup"));
    EXPECT_TRUE(p.HasKey(L"message", L"RESA"));
    EXPECT_FALSE(p.HasKey(L"empty", L"resA"));
}

}  // namespace
