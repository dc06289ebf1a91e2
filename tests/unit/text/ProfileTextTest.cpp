// The language texts are read once and answered from memory; these tables hold the in-memory answer
// against the platform's profile-string service on the same file, byte for byte, so that reading once
// changes nothing about what any lookup gives.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "install/SetupList.h"
#include "platform/ProfileFile.h"
#include "core/ProfileText.h"

namespace {

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Little-endian UTF-16 bytes of a text, with or without the byte order mark.
std::string Utf16Le(const std::wstring& text, bool bom) {
    std::string bytes = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

std::string Utf16Be(const std::wstring& text) {
    std::string bytes("\xFE\xFF", 2);
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(c & 0xFF));
    }
    return bytes;
}

std::string Junk() {
    std::string junk;
    for (int round = 0; round < 20; ++round)
        for (int b = 0; b < 256; ++b) junk.push_back(static_cast<char>((b * 37 + round * 11) & 0xFF));
    return junk;
}

struct Lookup {
    const wchar_t* section;
    const wchar_t* key;
};

struct FileCase {
    const char* name;
    std::string bytes;
    Lookup first;           // the lookup whose answer is also given literally
    std::wstring expected;  // what that lookup must give (both ways)
    std::vector<Lookup> more;
};

// The same text in the three encodings a language file comes in.
const std::wstring kRussian = L"[message]\r\nresSETUP=\u0423\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430 |1\r\n"
                              L"resSETMSG = \"\u0421\u043e\u043e\u0431\u0449\u0435\u043d\u0438\u0435\" \r\n";

const std::vector<Lookup> kCommon = {
    {L"message", L"resSETUP"}, {L"message", L"resSETMSG"}, {L"MESSAGE", L"ressetmsg"}, {L"message", L"resQ"},
    {L"message", L"resNONE"},  {L"Setup", L"Title"},       {L"other", L"resSETUP"},   {L"", L"resSETUP"},
    {L"message", L""},         {L" message ", L" resSETUP "},
};

std::vector<FileCase> Cases() {
    return {
        {"Utf16LeWithBom", Utf16Le(kRussian, true), {L"message", L"resSETUP"},
         L"\u0423\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430 |1", {}},
        {"Utf16LeWithBomOddLength", Utf16Le(kRussian, true) + "x", {L"message", L"resSETMSG"},
         L"\u0421\u043e\u043e\u0431\u0449\u0435\u043d\u0438\u0435", {}},
        {"Utf16BeWithBom", Utf16Be(kRussian), {L"message", L"resSETUP"},
         L"\u0423\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430 |1", {}},
        // Without its mark a UTF-16 file is read as ANSI bytes: nothing of it can be found.
        {"Utf16WithoutBom", Utf16Le(kRussian, false), {L"message", L"resSETUP"}, L"", {}},
        {"AnsiWestern", "[message]\r\nresDEST=Fran\xe7" "ais \xfc" "ber\r\n", {L"message", L"resDEST"},
         L"Fran\u00e7ais \u00fc" L"ber", {}},
        {"Utf8WithBom", "\xEF\xBB\xBF[message]\r\nresDEST=Fran\xc3\xa7" "ais\r\n", {L"message", L"resDEST"},
         L"Fran\u00e7ais", {}},
        {"DuplicateKeysFirstWins", "[message]\r\nresQ=one\r\nRESQ=two\r\nresQ=three\r\n", {L"message", L"resQ"}, L"one",
         {}},
        {"DuplicateKeyFirstWithoutValue", "[message]\r\nresQ\r\nresQ=two\r\n", {L"message", L"resQ"}, L"", {}},
        {"DuplicateSectionsOnlyFirstCounts",
         "[message]\r\nresSETUP=first\r\n[other]\r\nx=1\r\n[MESSAGE]\r\nresSETUP=second\r\nresQ=late\r\n",
         {L"message", L"resQ"}, L"", {{L"message", L"resSETUP"}}},
        {"DoubleQuotes", "[message]\r\nresQ=\"  quoted  \"\r\n", {L"message", L"resQ"}, L"  quoted", {}},
        {"SingleQuotes", "[message]\r\nresQ='single'\r\n", {L"message", L"resQ"}, L"single", {}},
        {"MismatchedQuotes", "[message]\r\nresQ=\"mixed'\r\nresSETUP='\r\nresSETMSG=\"\"\r\n", {L"message", L"resQ"},
         L"\"mixed'", {}},
        {"QuoteInside", "[message]\r\nresQ=say \"this\"\r\n", {L"message", L"resQ"}, L"say \"this\"", {}},
        {"QuotedWithBlanksOutside", "[message]\r\nresQ =   \" - installed:\"   \r\n", {L"message", L"resQ"},
         L" - installed:", {}},
        {"BlanksAndTabs", "[message]\r\n \t resQ \t = \t value \t \r\n\r\n   \r\nresSETUP=x\r\n", {L"message", L"resQ"},
         L"value", {}},
        {"EmptyValueAndMissingEquals", "[message]\r\nresQ=\r\nresSETUP\r\n", {L"message", L"resQ"}, L"", {}},
        {"EmptyKeyName", "[message]\r\n=orphan\r\nresQ=after\r\n", {L"message", L"resQ"}, L"after", {}},
        {"KeysBeforeAnySection", "resSETUP=loose\r\n[message]\r\nresQ=in\r\n", {L"message", L"resQ"}, L"in", {}},
        {"CommentLines", "; comment\r\n[message]\r\n;resQ=commented\r\nresQ=real ; not a comment\r\n",
         {L"message", L"resQ"}, L"real ; not a comment", {}},
        {"SectionWithBlanksInside", "[ message ]\r\nresQ=spaced\r\n", {L"message", L"resQ"}, L"spaced", {}},
        {"SectionWithoutClosingBracket", "[message\r\nresQ=open\r\n", {L"message", L"resQ"}, L"", {}},
        {"TextAfterSectionBracket", "[message] trailing\r\nresQ=after bracket\r\n", {L"message", L"resQ"},
         L"after bracket", {}},
        {"BracketsInSectionName", "[mess]age]\r\nresQ=nested\r\n", {L"message", L"resQ"}, L"", {}},
        {"CarriageReturnsOnly", "[message]\rresQ=mac\rresSETUP=x\r", {L"message", L"resQ"}, L"mac", {}},
        {"LineFeedsOnly", "[message]\nresQ=unix\n", {L"message", L"resQ"}, L"unix", {}},
        {"NoFinalLineBreak", "[message]\r\nresQ=last", {L"message", L"resQ"}, L"last", {}},
        {"EndOfFileCharacter", "[message]\r\nresQ=dos\x1a\r\n\x1a", {L"message", L"resQ"}, L"dos", {}},
        {"NoBreakSpaceAroundValue", "[message]\r\nresQ=\xa0value\xa0\r\n", {L"message", L"resQ"},
         L"\u00a0value\u00a0", {}},
        {"UnicodeBlanksAroundValue", Utf16Le(L"[message]\r\nresQ=\u3000wide\u2003\r\n", true), {L"message", L"resQ"},
         L"\u3000wide\u2003", {}},
        {"NulInsideValue", std::string("[message]\r\nresQ=before\0after\r\n", 30), {L"message", L"resQ"}, L"before",
         {}},
        {"EqualsInValue", "[message]\r\nresQ=a=b=c\r\n", {L"message", L"resQ"}, L"a=b=c", {}},
        {"Value254", "[message]\r\nresQ=" + Repeat('a', 254) + "\r\n", {L"message", L"resQ"}, std::wstring(254, L'a'),
         {}},
        {"Value300", "[message]\r\nresQ=" + Repeat('b', 300) + "\r\n", {L"message", L"resQ"}, std::wstring(254, L'b'),
         {}},
        {"Quoted253", "[message]\r\nresQ=\"" + Repeat('q', 253) + "\"\r\n", {L"message", L"resQ"},
         std::wstring(253, L'q'), {}},
        {"Quoted254", "[message]\r\nresQ=\"" + Repeat('q', 254) + "\"\r\n", {L"message", L"resQ"},
         std::wstring(254, L'q'), {}},
        {"Quoted255", "[message]\r\nresQ=\"" + Repeat('q', 255) + "\"\r\n", {L"message", L"resQ"},
         std::wstring(254, L'q'), {}},
        {"BlanksAtTheCut", "[message]\r\nresQ=" + Repeat('c', 250) + Repeat(' ', 10) + "dd\r\n", {L"message", L"resQ"},
         std::wstring(250, L'c'), {}},
        {"TenThousandCharacterLines",
         Repeat('x', 10000) + "\r\n[message]\r\nresQ=" + Repeat('z', 10000) + "\r\nresSETUP=after\r\n",
         {L"message", L"resSETUP"}, L"after", {{L"message", L"resQ"}}},
        {"Empty", "", {L"message", L"resSETUP"}, L"", {}},
        {"BinaryJunk", Junk(), {L"message", L"resSETUP"}, L"", {}},
        {"JunkAfterValidSection", "[message]\r\nresSETUP=kept\r\n" + Junk(), {L"message", L"resSETUP"}, L"kept", {}},
    };
}

// The service's own answer, telling a missing key (the sentinel default) from an empty one.
std::wstring ServiceRaw(const std::wstring& file, const Lookup& l) {
    wchar_t buffer[300];
    DWORD n = GetPrivateProfileStringW(l.section, l.key, L"<none>", buffer, 300, file.c_str());
    return std::wstring(buffer, n);
}

class ProfileTextMatchesTheService : public ::testing::TestWithParam<FileCase> {};

TEST_P(ProfileTextMatchesTheService, ForEveryLookup) {
    const FileCase& c = GetParam();
    ScratchDir dir;
    const std::wstring file = dir / L"kupdata.eng";
    WriteFileBytes(file, c.bytes);
    std::wstring text;
    ASSERT_TRUE(ReadProfileFileText(file, text));
    const ProfileText profile = ProfileText::Parse(text);

    EXPECT_EQ(profile.Value(c.first.section, c.first.key), c.expected);
    EXPECT_EQ(ReadSetupValue(file, c.first.section, c.first.key), c.expected) << "the service itself";

    std::vector<Lookup> lookups = kCommon;
    lookups.push_back(c.first);
    lookups.insert(lookups.end(), c.more.begin(), c.more.end());
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(testing::Message() << "[" << testing::PrintToString(std::wstring(l.section)) << "] "
                                        << testing::PrintToString(std::wstring(l.key)));
        EXPECT_EQ(profile.Value(l.section, l.key), ReadSetupValue(file, l.section, l.key));
        // A key given with an equals sign is there, whatever its value; one without is not.
        if (*l.key) {
            EXPECT_EQ(profile.HasKey(l.section, l.key), ServiceRaw(file, l) != L"<none>");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileTextMatchesTheService, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

TEST(ProfileFile, MissingFileCannotBeRead) {
    ScratchDir dir;
    std::wstring text = L"left";
    EXPECT_FALSE(ReadProfileFileText(dir / L"none.eng", text));
    EXPECT_FALSE(ReadProfileFileText(dir.Path(), text));
}

}  // namespace
