#include "SetupList.h"

#include <gtest/gtest.h>

#include <string>

#include "FileIo.h"
#include "MediumRules.h"
#include "TestBytes.h"

namespace mkmedium {
namespace {

TEST(SetupListEdit, SetsAddSizesKeepingTheRestOfTheFile)
{
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"replaced, CR LF", "[Setup]\r\nTitle=T\r\nAddSizes=70000000\r\nAppExe=KSTRVFW.EXE\r\n",
         "[Setup]\r\nTitle=T\r\nAddSizes=2600000\r\nAppExe=KSTRVFW.EXE\r\n"},
        {"replaced, LF, blanks and letter case", "[ setup ]\n addsizes = 1 \nX=1",
         "[ setup ]\nAddSizes=2600000\nX=1"},
        {"only the first of two, as the platform reads the first", "[Setup]\nAddSizes=1\nAddSizes=2\n",
         "[Setup]\nAddSizes=2600000\nAddSizes=2\n"},
        {"another section's AddSizes untouched", "[Other]\r\nAddSizes=5\r\n[Setup]\r\nAddSizes=1\r\n",
         "[Other]\r\nAddSizes=5\r\n[Setup]\r\nAddSizes=2600000\r\n"},
        {"missing: after the last key of [Setup]", "[Setup]\r\nTitle=T\r\n\r\n[Other]\r\nA=1\r\n",
         "[Setup]\r\nTitle=T\r\nAddSizes=2600000\r\n\r\n[Other]\r\nA=1\r\n"},
        {"missing at the end of a file without a last line end", "[Setup]\nTitle=T",
         "[Setup]\nTitle=T\nAddSizes=2600000\n"},
        {"no [Setup] at all", "[Other]\r\nA=1\r\n", "[Other]\r\nA=1\r\n[Setup]\r\nAddSizes=2600000\r\n"},
        {"the builder's section is left off", "[mkmedium]\r\nKeepAddSizes=0\r\n[Setup]\r\nAddSizes=9\r\n",
         "[Setup]\r\nAddSizes=2600000\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SetupListEdit edit = EditSetupList(FromText(c.in), 2600000, "SETUP.LST");
        EXPECT_EQ(std::string(edit.text.begin(), edit.text.end()), c.out);
        EXPECT_FALSE(edit.kept);
    }
}

TEST(SetupListEdit, TemplateCanKeepItsOwnValue)
{
    const SetupListEdit edit =
        EditSetupList(FromText("[Setup]\r\nAddSizes=70000000\r\n[mkmedium]\r\nKeepAddSizes=yes\r\n[Z]\r\nA=1\r\n"), 5, "SETUP.LST");
    EXPECT_EQ(std::string(edit.text.begin(), edit.text.end()), "[Setup]\r\nAddSizes=70000000\r\n[Z]\r\nA=1\r\n");
    ASSERT_TRUE(edit.kept);
    EXPECT_EQ(*edit.kept, 70000000u);
}

TEST(SetupListEdit, Utf16FileStaysUtf16)
{
    const SetupListEdit edit = EditSetupList(Utf16LeWithBom(u"[Setup]\r\nTitle=Обновление\r\nAddSizes=1\r\n"), 42, "SETUP.LST");
    EXPECT_EQ(edit.text, Utf16LeWithBom(u"[Setup]\r\nTitle=Обновление\r\nAddSizes=42\r\n"));
}

TEST(SetupListEdit, CountBeyondTheProgramsArithmeticIsAnError)
{
    // The driver adds up to 50,000,000 for the backup in signed 32 bits.
    EXPECT_NO_THROW(EditSetupList(FromText("[Setup]\n"), 2147483647u - 50000000u, "SETUP.LST"));
    EXPECT_THROW(EditSetupList(FromText("[Setup]\n"), 2147483647u - 50000000u + 1, "SETUP.LST"), MediumError);
}

// The awkward setup lists of the table the program's reader is held against the platform with: the
// builder either sets the AddSizes the program then reads, in the file's own encoding and line ends, or
// refuses a template whose [Setup] the program would not find (and with it its Title and AppVersion).
TEST(SetupListEdit, AwkwardTemplatesAreEditedAsTheProgramReadsThemOrRefused)
{
    const std::string kNoSetup = "has no [Setup] section as the program reads it; write the header [Setup] alone on "
                                 "its line, closed by one ]";
    struct Case {
        const char* name;
        std::string in;
        std::string out;
        bool refused;
    };
    const Case cases[] = {
        {"a header without its ]", "[Setup\r\nTitle=T\r\nAddSizes=5\r\n",
         "[Setup\r\nTitle=T\r\nAddSizes=5\r\n[Setup]\r\nAddSizes=42\r\n", true},
        {"[Setup]] is a section named Setup]", "[Setup]]\r\nAddSizes=5\r\n",
         "[Setup]]\r\nAddSizes=5\r\n[Setup]\r\nAddSizes=42\r\n", true},
        {"two [Setup]: the program reads the first", "[Setup]\r\nTitle=T\r\n[Setup]\r\nAddSizes=5\r\n",
         "[Setup]\r\nTitle=T\r\nAddSizes=42\r\n[Setup]\r\nAddSizes=5\r\n", false},
        {"a lone CR ends a line", "[Setup]\rTitle=T\rAddSizes=5", "[Setup]\rTitle=T\rAddSizes=42", false},
        {"a VT inside a name makes another key", "[Setup]\r\nAdd\x0bSizes=5\r\n",
         "[Setup]\r\nAdd\x0bSizes=5\r\nAddSizes=42\r\n", false},
        {"a name is read up to its NUL", std::string("[Setup]\r\nAddSizes\0x=5\r\n", 23), "[Setup]\r\nAddSizes=42\r\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SetupListEdit edit = EditSetupList(FromText(c.in), 42, "SETUP.LST");
        EXPECT_EQ(AsText(edit.text), c.out);
        const std::vector<std::string> problems = SetupListProblems(FromText(c.in), false);
        EXPECT_EQ(problems, c.refused ? std::vector<std::string>{kNoSetup} : std::vector<std::string>{});
    }
}

TEST(SetupListEdit, Utf16BigEndianAndAnOddLastByteStay)
{
    const auto be = [](const std::u16string& text) {
        Bytes bytes = {0xFE, 0xFF};
        for (char16_t unit : text) {
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
            bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        }
        return bytes;
    };
    EXPECT_EQ(EditSetupList(be(u"[Setup]\r\nTitle=Обновление\r\nAddSizes=1\r\n"), 42, "SETUP.LST").text,
              be(u"[Setup]\r\nTitle=Обновление\r\nAddSizes=42\r\n"));
    Bytes odd = Utf16LeWithBom(u"[Setup]\r\nAddSizes=1");
    odd.push_back(0x0D);
    Bytes expected = Utf16LeWithBom(u"[Setup]\r\nAddSizes=42");
    expected.push_back(0x0D);
    EXPECT_EQ(EditSetupList(odd, 42, "SETUP.LST").text, expected);
}

}  // namespace
}  // namespace mkmedium
