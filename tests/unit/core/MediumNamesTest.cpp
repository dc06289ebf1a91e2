// The names a medium may hold: one rule for the program and the medium builder (both run this test).
#include "core/MediumNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MediumNameRule, EachElementByTheRuleWindowsOpensItBy) {
    struct Case {
        const wchar_t* element;
        NameProblem problem;
    };
    const Case cases[] = {
        // Devices, with and without an extension, in any case, with blanks before the extension.
        {L"CON", NameProblem::ReservedDevice},
        {L"prn", NameProblem::ReservedDevice},
        {L"aux.txt", NameProblem::ReservedDevice},
        {L"Nul.pr_", NameProblem::ReservedDevice},
        {L"Com1.pr_", NameProblem::ReservedDevice},
        {L"COM0", NameProblem::ReservedDevice},
        {L"com9.tar.gz", NameProblem::ReservedDevice},
        {L"lpt0.x", NameProblem::ReservedDevice},
        {L"LPT9", NameProblem::ReservedDevice},
        {L"conin$", NameProblem::ReservedDevice},
        {L"CONOUT$.log", NameProblem::ReservedDevice},
        {L"aux .txt", NameProblem::ReservedDevice},
        {L"COM\u00B9.txt", NameProblem::ReservedDevice},
        // Near misses are ordinary names.
        {L"COM10.txt", NameProblem::None},
        {L"console.txt", NameProblem::None},
        {L"auxiliary.pr_", NameProblem::None},
        {L"LPT.txt", NameProblem::None},
        {L"COMA", NameProblem::None},
        {L"nul_", NameProblem::None},
        {L"x.aux", NameProblem::None},
        {L"conin", NameProblem::None},
        {L"n140.pr_", NameProblem::None},
        {L"\u041F\u0440\u043E\u0444\u0438\u043B\u044C.gp_", NameProblem::None},
        {L".hidden", NameProblem::None},
        {L" leading blank", NameProblem::None},
        // Windows drops a trailing dot or blank, so the file read is another one.
        {L"n140.pr_.", NameProblem::TrailingDotOrBlank},
        {L"n140.pr_ ", NameProblem::TrailingDotOrBlank},
        {L"aux.", NameProblem::TrailingDotOrBlank},
        {L".", NameProblem::TrailingDotOrBlank},
        {L"..", NameProblem::TrailingDotOrBlank},
        {L"a:b.txt", NameProblem::Colon},
        {L"n140.pr_:stream", NameProblem::Colon},
        {L"a?b", NameProblem::BadCharacter},
        {L"a\tb", NameProblem::BadCharacter},
        {L"a\\b", NameProblem::BadCharacter},
        {L"", NameProblem::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << std::wstring(c.element) << "]");
        EXPECT_EQ(MediumNameProblem(c.element), c.problem);
        EXPECT_EQ(IsReservedDeviceName(c.element), c.problem == NameProblem::ReservedDevice ||
                                                      std::wstring(c.element) == L"aux.");
    }
}

TEST(MediumNameRule, APathIsRefusedForItsFirstBadElementOrItsLength) {
    std::wstring element = L"stale";
    EXPECT_EQ(MediumPathProblem(L"data\\powders\\n140.pr_", &element), NameProblem::None);
    EXPECT_EQ(element, L"");
    EXPECT_EQ(MediumPathProblem(L"data\\Aux\\n140.pr_", &element), NameProblem::ReservedDevice);
    EXPECT_EQ(element, L"Aux");
    EXPECT_EQ(MediumPathProblem(L"data\\powders.\\con.pr_", &element), NameProblem::TrailingDotOrBlank);
    EXPECT_EQ(element, L"powders.");
    EXPECT_EQ(MediumPathProblem(L"data\\\\n140.pr_"), NameProblem::Empty);
    EXPECT_EQ(MediumPathProblem(L"\\data"), NameProblem::Empty);
    EXPECT_EQ(MediumPathProblem(L"data\\"), NameProblem::Empty);

    // The limit counts UTF-16 units of the path below the root, backslashes included.
    const std::wstring head = L"data\\powders\\";
    const std::wstring longest = head + std::wstring(kMaxListedPathChars - head.size() - 4, L'a') + L".pr_";
    ASSERT_EQ(longest.size(), kMaxListedPathChars);
    EXPECT_EQ(MediumPathProblem(longest), NameProblem::None);
    EXPECT_EQ(MediumPathProblem(longest + L"x", &element), NameProblem::PathTooLong);
    EXPECT_EQ(element, L"");
    // A letter outside the basic plane is two units, whatever the width of wchar_t.
    std::wstring wide = longest.substr(0, kMaxListedPathChars - 1);
#if WCHAR_MAX > 0xFFFF
    wide += static_cast<wchar_t>(0x1F600);
#else
    wide += L"\xD83D\xDE00";
#endif
    EXPECT_EQ(Utf16Length(wide), kMaxListedPathChars + 1);
    EXPECT_EQ(MediumPathProblem(wide), NameProblem::PathTooLong);
}

}  // namespace
