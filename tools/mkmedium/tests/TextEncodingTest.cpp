#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace mkmedium {
namespace {

std::vector<std::uint8_t> Utf16LeWithBom(const std::u16string& text)
{
    std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(Utf8TextToUtf16Le, ConvertsTextAndLineEnds)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string expected;
    };
    const Case cases[] = {
        {"LfBecomesCrLf", "[message]\nresOK=OK\n", u"[message]\r\nresOK=OK\r\n"},
        {"CrLfKept", "a\r\nb", u"a\r\nb"},
        {"LoneCrBecomesCrLf", "a\rb\r", u"a\r\nb\r\n"},
        {"MixedLineEnds", "a\r\n\nb\r\r\n", u"a\r\n\r\nb\r\n\r\n"},
        {"Utf8BomDropped", "\xEF\xBB\xBF[message]", u"[message]"},
        {"BomOnly", "\xEF\xBB\xBF", u""},
        {"Empty", "", u""},
        {"Cyrillic", "resOK=Готово\n", u"resOK=Готово\r\n"},
        {"Western", "resOK=Prüfung, déjà", u"resOK=Prüfung, déjà"},
        {"OutsideTheBasicPlane", "\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"LargestCodePoint", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto converted = Utf8TextToUtf16Le(Bytes(c.utf8));
        ASSERT_TRUE(converted.has_value());
        EXPECT_EQ(*converted, Utf16LeWithBom(c.expected));
    }
}

TEST(Utf8TextToUtf16Le, RefusesWhatIsNotUtf8)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"Latin1", "resOK=Pr\xFC" "fung"},
        {"Cp1251", "resOK=\xC3\xEE\xF2\xEE\xE2\xEE"},
        {"Overlong", "\xC0\xAF"},
        {"Surrogate", "\xED\xA0\x80"},
        {"AboveLargestCodePoint", "\xF4\x90\x80\x80"},
        {"CutAtTheEnd", "ab\xE2\x82"},
        {"StrayContinuation", "a\x80"},
        {"AlreadyUtf16", std::string("\xFF\xFE" "a\0", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Utf8TextToUtf16Le(Bytes(c.bytes)).has_value());
    }
}

}  // namespace
}  // namespace mkmedium
