// Placeholder replacement, and the lookup of texts in the language file in use.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"
#include "text/Text.h"

namespace {

struct ReplaceCase {
    const char* name;
    std::wstring text;
    Placeholders pairs;
    std::wstring expected;
};

class ReplaceCases : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceCases, Replaces) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(ReplacePlaceholders(c.text, c.pairs), c.expected);
}

const ReplaceCase kReplaceCases[] = {
    {"EveryOccurrence", L"Copy |1 to |1", {{L"|1", L"abc"}}, L"Copy abc to abc"},
    {"NoPlaceholderUnchanged", L"Nothing here", {{L"|1", L"abc"}}, L"Nothing here"},
    {"NoPairs", L"Copy |1", {}, L"Copy |1"},
    {"PairsInOrder", L"|1", {{L"|1", L"x|2"}, {L"|2", L"y"}}, L"xy"},
    // A later pair's placeholder is not looked for in an earlier value, the order decides.
    {"EarlierPairNotAppliedToLaterValue", L"|2", {{L"|1", L"x"}, {L"|2", L"y|1"}}, L"y|1"},
    {"IgnoresLetterCase", L"Path: |A and |a", {{L"|a", L"C:\\"}}, L"Path: C:\\ and C:\\"},
    {"IgnoresLetterCaseBeyondAscii", L"\u00c4rger \u00e4rger", {{L"\u00e4rger", L"ok"}}, L"ok ok"},
    {"ValueInsertedAsItStands", L"|1!", {{L"|1", L"100% $1 \\n &&"}}, L"100% $1 \\n &&!"},
    {"EmptyValueRemovesPlaceholder", L"a|1b|1c", {{L"|1", L""}}, L"abc"},
    {"EmptyText", L"", {{L"|1", L"abc"}}, L""},
    {"PlaceholderIsWholeText", L"|1", {{L"|1", L"Kestroval 4"}}, L"Kestroval 4"},
    // Termination: a value holding its own placeholder is inserted once per occurrence.
    {"ValueHoldsOwnPlaceholder", L"|1 |1", {{L"|1", L"a|1"}}, L"a|1 a|1"},
    {"ValueIsOwnPlaceholder", L"|1|1", {{L"|1", L"|1"}}, L"|1|1"},
    {"OwnPlaceholderThenLaterPair", L"|1", {{L"|1", L"<|1|2>"}, {L"|2", L"y"}}, L"<|1y>"},
    // The search starts again from the first character, so an occurrence formed across the edge of
    // a replacement is replaced as well.
    {"OccurrenceAcrossTheEdge", L"aab", {{L"ab", L"b"}}, L"b"},
    {"EmptyPlaceholderIgnored", L"abc", {{L"", L"x"}}, L"abc"},
    {"LongerValueThanText", L"|1", {{L"|1", std::wstring(1000, L'v')}}, std::wstring(1000, L'v')},
};

INSTANTIATE_TEST_SUITE_P(Texts, ReplaceCases, ::testing::ValuesIn(kReplaceCases),
                         [](const ::testing::TestParamInfo<ReplaceCase>& info) { return info.param.name; });

class LanguageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRunContext();
        TestRun().settings.LanguageFilePath = dir / L"kupdata.eng";
    }
    void TearDown() override { ResetRunContext(); }
    void Write(const std::wstring& body) { WriteUtf16File(TestRun().settings.LanguageFilePath, L"[message]\r\n" + body); }

    ScratchDir dir;
};

TEST_F(LanguageFileTest, FormatTextReadsTheFileInUse) {
    Write(L"resSETUP=|1 Update\r\nresSUCCESS=   \r\n");
    EXPECT_EQ(FormatText(L"resSETUP", {{L"|1", L"Kestroval 4"}}), L"Kestroval 4 Update");
    EXPECT_EQ(FormatText(L"RESSETUP"), L"|1 Update");
    EXPECT_EQ(LookupText(L"resSUCCESS"), L"");
}

TEST_F(LanguageFileTest, UnknownKeyGivesEmptyWhateverThePairs) {
    Write(L"resSETUP=|1 Update\r\n");
    EXPECT_EQ(FormatText(L"resNOTTHERE", {{L"|1", L"Kestroval"}, {L"", L"x"}}), L"");
    EXPECT_EQ(LookupText(L"resNOTTHERE"), L"");
}

// A key the file lacks gets the built-in English text (the template's, placeholders and all); a key
// the file has keeps its own value, even an empty one; the font keys have fallbacks of their own.
TEST_F(LanguageFileTest, KeyTheFileLacksGetsTheBuiltInEnglishText) {
    Write(L"resSETUP=|1 Aktualisierung\r\nresINSTTO=\r\n");
    const struct {
        const wchar_t* key;
        std::wstring text;
    } cases[] = {
        {L"resSETUP", L"Kestroval Aktualisierung"},
        {L"resINSTTO", L""},
        {L"resCANRUNAGAIN", L"You can run the Kestroval update again at any time."},
        {L"RESUNDO", L"The update was not completed. Data files already changed: Kestroval. Do you want to restore "
                     L"the installation from the backup to the state it was in before this update?"},
        {L"resFONTNAME", L""},
        {L"resFONTSIZE", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatText(c.key, {{L"|1", L"Kestroval"}}), c.text) << c.key;
}

// Every text the template's English file holds is built in, word for word as the file reads.
TEST_F(LanguageFileTest, BuiltInTextsAreTheTemplatesEnglishFile) {
    Write(L"resSETUP=x\r\n");
    for (const wchar_t* key : {L"resSUCCESS", L"resERROR", L"resNOTUPDATEDMORE", L"resPARTIAL", L"resUNDOLEFT",
                               L"resWRITEPROT", L"resACCESSVIOLATION"})
        EXPECT_FALSE(BuiltinText(key).empty()) << key;
    EXPECT_EQ(BuiltinText(L"resPARTIAL"), L"Data files already updated: |1. The installation is only partly updated; "
                                          L"run the update again to complete it.");
    EXPECT_EQ(BuiltinText(L"resNOTTHERE"), L"");
}

// The medium may be taken out after the language was chosen: the texts stay what they were.
TEST_F(LanguageFileTest, FileIsReadOnceAndLaterChangesAreNotSeen) {
    Write(L"resSETMSG=first\r\nresSETUP=|1 Update\r\n");
    EXPECT_EQ(LookupText(L"resSETMSG"), L"first");
    Write(L"resSETMSG=second\r\n");
    EXPECT_EQ(LookupText(L"resSETMSG"), L"first");
    EXPECT_EQ(FormatText(L"resSETUP", {{L"|1", L"Kestroval"}}), L"Kestroval Update");
    ASSERT_TRUE(DeleteFileW(TestRun().settings.LanguageFilePath.c_str()));
    EXPECT_EQ(LookupText(L"resSETMSG"), L"first");
    EXPECT_EQ(LookupText(L"resNOTTHERE"), L"");
}

TEST_F(LanguageFileTest, NoLanguageChosenGivesEmpty) {
    Write(L"resSETMSG=present\r\n");
    TestRun().settings.LanguageFilePath.clear();
    EXPECT_EQ(LookupText(L"resSETMSG"), L"");
    EXPECT_EQ(FormatText(L"resSETMSG", {{L"|1", L"x"}}), L"");
}

TEST_F(LanguageFileTest, MissingFileGivesEmpty) {
    EXPECT_EQ(FormatText(L"resSETMSG", {{L"|1", L"x"}}), L"");
}

}  // namespace
