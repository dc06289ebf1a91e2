// The agreement's end-of-text rules and its text loading.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "wizard/Dialogs.h"
#include "wizard/FormEULA.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"

namespace {

TEST(AgreementRules, TheEndIsReadWhenTheLastLineWithTextIsShown) {
    // Whole lines only: a line cut by the lower edge is not read yet.
    EXPECT_EQ(eula::VisibleLines(280, 13), 21);
    EXPECT_EQ(eula::VisibleLines(272, 13), 20);
    EXPECT_EQ(eula::VisibleLines(420, 20), 21);  // the same box at 144 dpi
    EXPECT_EQ(eula::VisibleLines(280, 0), 0);
    struct Case {
        int first, lastLine, visible;
        bool read;
    } cases[] = {
        {0, 0, 21, true},     // an empty or one-line text
        {0, 20, 21, true},    // fits the box
        {0, 21, 21, false},   // one line more than the box shows
        {79, 100, 21, false}, // the last line just below the lower edge
        {80, 100, 21, true},
        {100, 100, 0, true},  // a box too low for a whole line still shows the one it is at
        {99, 100, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eula::LastLineInView(c.first, c.lastLine, c.visible), c.read)
            << c.first << " " << c.lastLine << " " << c.visible;
    // The line breaks and blanks after the last words are not text still to be read.
    EXPECT_EQ(eula::LastShownCharacter(L"one\r\ntwo \r\n\r\n"), 7);
    EXPECT_EQ(eula::LastShownCharacter(L"\r\n\r\n"), -1);
    EXPECT_EQ(eula::LastShownCharacter(L""), -1);
}

TEST(AgreementText, EveryLineEndsInCrLfWhateverTheFileUsed) {
    EXPECT_EQ(eula::DecodeAgreement("one\r\ntwo\rthree\nfour"), L"one\r\ntwo\r\nthree\r\nfour\r\n");
    EXPECT_EQ(eula::DecodeAgreement(""), L"");
    EXPECT_EQ(eula::DecodeAgreement("\r\n\r\n"), L"\r\n\r\n");
    // Russian from a UTF-16LE file with its byte order mark, and from UTF-8 with one.
    std::wstring russian = L"\x041B\x0438\x0446\x0435\x043D\x0437\x0438\x044F";
    std::string utf16 = "\xFF\xFE";
    std::wstring withBreak = russian + L"\r\n";
    utf16.append(reinterpret_cast<const char*>(withBreak.data()), withBreak.size() * 2);
    EXPECT_EQ(eula::DecodeAgreement(utf16), russian + L"\r\n");
    EXPECT_EQ(eula::DecodeAgreement("\xEF\xBB\xBF\xD0\x9B\xD0\xB8"), L"\x041B\x0438\r\n");
}

TEST(AgreementText, LoadReportsAMissingFile) {
    ResetRunContext();
    ScratchDir dir;
    EXPECT_FALSE(LoadAgreementText(dir / L"note.txt"));
    WriteFileBytes(dir / L"note.txt", "Licence\r\nText");
    EXPECT_TRUE(LoadAgreementText(dir / L"note.txt"));
    EXPECT_EQ(TestRun().agreement.AgreementText, L"Licence\r\nText\r\n");
}

}  // namespace
