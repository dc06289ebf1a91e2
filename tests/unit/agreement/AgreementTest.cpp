// The agreement's end-of-text rules and its text loading.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "dialogs/Dialogs.h"
#include "dialogs/FormEULA.h"
#include "driver/RunContext.h"

namespace {

TEST(AgreementRules, StandardBoxCountsTwentySixLines) {
    EXPECT_EQ(eula::LineHeightTwips(7.8), 156);
    EXPECT_EQ(eula::VisibleLines(4200, 7.8), 26);
    // A text that needs no scrolling has an empty range: the last page is in view at once.
    EXPECT_TRUE(eula::LastPageInView(0, 0, 26));
    EXPECT_FALSE(eula::LastPageInView(100, 0, 26));
    EXPECT_FALSE(eula::LastPageInView(100, 74, 26));
    EXPECT_TRUE(eula::LastPageInView(100, 75, 26));
    EXPECT_TRUE(eula::CaretNearEnd(881, 1000));
    EXPECT_FALSE(eula::CaretNearEnd(880, 1000));
    // Shorter than the 710 characters of the starting caret: the caret is already at the end.
    EXPECT_TRUE(eula::CaretNearEnd(300, 300));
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
    EXPECT_EQ(Ctx().AgreementText, L"Licence\r\nText\r\n");
}

}  // namespace
