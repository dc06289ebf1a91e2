#include "SetupList.h"

#include <gtest/gtest.h>

#include <string>

#include "FileIo.h"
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
        const SetupListEdit edit = EditSetupList(FromText(c.in), 2600000);
        EXPECT_EQ(std::string(edit.text.begin(), edit.text.end()), c.out);
        EXPECT_FALSE(edit.kept);
    }
}

TEST(SetupListEdit, TemplateCanKeepItsOwnValue)
{
    const SetupListEdit edit =
        EditSetupList(FromText("[Setup]\r\nAddSizes=70000000\r\n[mkmedium]\r\nKeepAddSizes=yes\r\n[Z]\r\nA=1\r\n"), 5);
    EXPECT_EQ(std::string(edit.text.begin(), edit.text.end()), "[Setup]\r\nAddSizes=70000000\r\n[Z]\r\nA=1\r\n");
    ASSERT_TRUE(edit.kept);
    EXPECT_EQ(*edit.kept, 70000000u);
}

TEST(SetupListEdit, Utf16FileStaysUtf16)
{
    const SetupListEdit edit = EditSetupList(Utf16LeWithBom(u"[Setup]\r\nTitle=Обновление\r\nAddSizes=1\r\n"), 42);
    EXPECT_EQ(edit.text, Utf16LeWithBom(u"[Setup]\r\nTitle=Обновление\r\nAddSizes=42\r\n"));
}

TEST(SetupListEdit, CountBeyondTheProgramsArithmeticIsAnError)
{
    // The driver adds up to 50,000,000 for the backup in signed 32 bits.
    EXPECT_NO_THROW(EditSetupList(FromText("[Setup]\n"), 2147483647u - 50000000u));
    EXPECT_THROW(EditSetupList(FromText("[Setup]\n"), 2147483647u - 50000000u + 1), MediumError);
}

}  // namespace
}  // namespace mkmedium
