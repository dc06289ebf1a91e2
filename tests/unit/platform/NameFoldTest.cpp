// The builder's letter-case rule held against the platform's: on every character of the plane, the
// fold must be a character the platform takes for the same name, and a character the platform takes
// for its own upper case must fold alike. A name pair the builder let through would collide on the
// medium; a pair it refused would be a good medium turned away.
#include "core/NameFold.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/CaseRules.h"

namespace {

std::string Hex(wchar_t c) {
    char text[8];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

TEST(NameFold, AgreesWithThePlatformOnEveryCharacter) {
    std::string differences;
    int count = 0;
    for (unsigned code = 1; code <= 0xFFFF; ++code) {
        if (code >= 0xD800 && code < 0xE000) continue;
        const wchar_t c = static_cast<wchar_t>(code);
        const std::wstring one(1, c);
        const wchar_t folded = FoldedNameChar(c);
        bool same = EqualsNoCase(one, std::wstring(1, folded));
        const std::wstring upper = ToUpper(one);
        if (same && upper.size() == 1 && upper[0] != c && EqualsNoCase(one, upper))
            same = FoldedNameChar(upper[0]) == folded;
        if (!same && ++count <= 20) differences += " " + Hex(c) + "->" + Hex(folded);
    }
    EXPECT_EQ(count, 0) << "first differences:" << differences;
}

// The profile-text rules compare keys and sections by their folds instead of the platform's comparison:
// for every character and each of its case partners (upper, lower, fold), one name by the fold exactly
// when the platform calls them equal, in both directions.
TEST(NameFold, SameNameExactlyWhereThePlatformSaysSo) {
    std::string differences;
    int count = 0;
    for (unsigned code = 1; code <= 0xFFFF; ++code) {
        if (code >= 0xD800 && code < 0xE000) continue;
        const std::wstring one(1, static_cast<wchar_t>(code));
        for (const std::wstring& other : {ToUpper(one), ToLower(one), FoldedName(one)}) {
            if (other.size() != 1) continue;
            if (EqualsNoCase(one, other) != (FoldedName(one) == FoldedName(other)) && ++count <= 20)
                differences += " " + Hex(one[0]) + "~" + Hex(other[0]);
        }
    }
    EXPECT_EQ(count, 0) << "first differences:" << differences;
}

TEST(NameFold, NamesThatAreOneOnTheMedium) {
    EXPECT_EQ(FoldedName(L"\u041a\u0430\u043b\u0438\u0431\u0440.vol"), FoldedName(L"\u043a\u0430\u043b\u0438\u0431\u0440.vol"));
    EXPECT_EQ(FoldedName(L"M\u00fcller.gun"), FoldedName(L"M\u00dcLLER.GUN"));
    EXPECT_EQ(FoldedName(L"data\\Weapons"), FoldedName(L"DATA\\weapons"));
    // The sharp s has no one-character upper case: the platform keeps it apart from "ss".
    EXPECT_NE(FoldedName(L"stra\u00dfe.txt"), FoldedName(L"strasse.txt"));
    EXPECT_NE(FoldedName(L"\u0435.vol"), FoldedName(L"e.vol"));  // Cyrillic and Latin e
}

}  // namespace
