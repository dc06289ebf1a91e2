// The INI reader behind the setup list and every text of the run, on the files a medium really
// ships and on the broken ones it must survive.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "install/SetupList.h"
#include "platform/ProfileFile.h"

namespace {

std::string Repeat(char c, size_t n) { return std::string(n, c); }

struct ReadCase {
    const char* name;
    std::string content;  // written as bytes, no byte order mark
    const wchar_t* section;
    const wchar_t* key;
    std::wstring expected;
};

class ReadSetupValueCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadSetupValueCases, GivesTheTextOrEmpty) {
    const ReadCase& c = GetParam();
    ScratchDir dir;
    std::wstring file = dir / L"test.ini";
    WriteFileBytes(file, c.content);
    EXPECT_EQ(ReadSetupValue(file, c.section, c.key), c.expected);
}

std::string JunkBytes() {
    std::string junk;
    for (int round = 0; round < 40; ++round)
        for (int b = 0; b < 256; ++b) junk.push_back(static_cast<char>((b * 37 + round * 11) & 0xFF));
    return junk;
}

const ReadCase kReadCases[] = {
    {"PlainValue", "[Setup]\r\nTitle=Kestroval 4\r\n", L"Setup", L"Title", L"Kestroval 4"},
    {"SectionAndKeyIgnoreCase", "[SETUP]\r\ntitle=Kestroval\r\n", L"setup", L"TITLE", L"Kestroval"},
    {"TrailingBlanksRemoved", "[Setup]\r\nTitle=Kestroval   \r\n", L"Setup", L"Title", L"Kestroval"},
    // The service keeps blanks inside quotes; the reader still removes the trailing ones.
    {"TrailingBlanksInsideQuotesRemoved", "[Setup]\r\nTitle=\"  Kestroval  \"\r\n", L"Setup", L"Title",
     L"  Kestroval"},
    {"EmptyValue", "[Setup]\r\nAddSizes=\r\n", L"Setup", L"AddSizes", L""},
    {"MissingKey", "[Setup]\r\nTitle=x\r\n", L"Setup", L"AddSizes", L""},
    {"MissingSection", "[Other]\r\nTitle=x\r\n", L"Setup", L"Title", L""},
    {"EmptyFile", "", L"message", L"resSETUP", L""},
    {"KeysBeforeAnySection", "resSETUP=|1 Update\r\nresSETMSG=Setup\r\n", L"message", L"resSETUP", L""},
    {"LineWithoutEqualsIsNoKey", "[message]\r\nresSETUP\r\nresSETMSG=Setup\r\n", L"message", L"resSETUP", L""},
    {"KeyAfterLineWithoutEquals", "[message]\r\nresSETUP\r\nresSETMSG=Setup\r\n", L"message", L"resSETMSG",
     L"Setup"},
    {"ValueOf300Gives254", "[message]\r\nresLONG=" + Repeat('a', 300) + "\r\n", L"message", L"resLONG",
     std::wstring(254, L'a')},
    {"ValueOf254Whole", "[message]\r\nresLONG=" + Repeat('b', 254) + "\r\n", L"message", L"resLONG",
     std::wstring(254, L'b')},
    // Wine loses one character of a quoted value that exactly fills the service's buffer.
    {"Quoted254Whole", "[message]\r\nresQ=\"" + Repeat('q', 254) + "\"\r\n", L"message", L"resQ",
     std::wstring(254, L'q')},
    {"Quoted253Whole", "[message]\r\nresQ=\"" + Repeat('q', 253) + "\"\r\n", L"message", L"resQ",
     std::wstring(253, L'q')},
    {"Quoted255Gives254", "[message]\r\nresQ=\"" + Repeat('q', 255) + "\"\r\n", L"message", L"resQ",
     std::wstring(254, L'q')},
    // The cut comes first, the blanks at the cut are then removed.
    {"BlanksAtTheCutRemoved", "[message]\r\nresLONG=" + Repeat('c', 250) + Repeat(' ', 10) + "dd\r\n", L"message",
     L"resLONG", std::wstring(250, L'c')},
    {"TenThousandCharacterValue", "[message]\r\nresLONG=" + Repeat('z', 10000) + "\r\nresNEXT=after\r\n",
     L"message", L"resLONG", std::wstring(254, L'z')},
    {"KeyAfterTenThousandCharacterLines",
     Repeat('x', 10000) + "\r\n[message]\r\n" + Repeat('y', 10000) + "\r\nresNEXT=after\r\n", L"message",
     L"resNEXT", L"after"},
    {"BinaryJunk", JunkBytes(), L"message", L"resSETUP", L""},
    // Old single-byte Western language files are read in the ANSI code page.
    {"AnsiFileWithoutBom", "[message]\r\nresDEST=Fran\xe7" "ais \xfc" "ber\r\n", L"message", L"resDEST",
     L"Fran\u00e7ais \u00fcber"},
};

INSTANTIATE_TEST_SUITE_P(Files, ReadSetupValueCases, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(ReadSetupValue, MissingFileOrDirectoryGivesEmpty) {
    ScratchDir dir;
    EXPECT_EQ(ReadSetupValue(dir / L"none.ini", L"Setup", L"Title"), L"");
    EXPECT_EQ(ReadSetupValue(dir.Path(), L"Setup", L"Title"), L"");
    EXPECT_EQ(ReadSetupValue(L"", L"Setup", L"Title"), L"");
}

// A file over the limit is never handed to the service (which would read it whole, several times
// its size in memory, for minutes), nor is a device or a pipe: every value is missing.
TEST(ReadSetupValue, FileOverTheLimitOrNoFileOnADiskGivesEmpty) {
    ScratchDir dir;
    const std::string head = "[Setup]\r\nTitle=Kestroval\r\n";
    struct Case {
        const char* name;
        size_t size;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"at the limit", kMaxProfileFileBytes, L"Kestroval"},
        {"one byte over", kMaxProfileFileBytes + 1, L""},
        {"five megabytes", 5u << 20, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring file = dir / L"SETUP.LST";
        WriteFileBytes(file, head + std::string(c.size - head.size() - 2, ';') + "\r\n");
        EXPECT_EQ(ReadSetupValue(file, L"Setup", L"Title"), c.expected);
        std::wstring text;
        EXPECT_EQ(ReadProfileFileText(file, text), *c.expected != 0);
    }
    std::wstring text;
    EXPECT_EQ(ReadSetupValue(L"NUL", L"Setup", L"Title"), L"");
    EXPECT_FALSE(ReadProfileFileText(L"NUL", text));
    const std::wstring pipe = L"\\\\.\\pipe\\kupdate-setup-" + std::to_wstring(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 4096,
                                     4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadSetupValue(pipe, L"Setup", L"Title"), L"");
    CloseHandle(server);
}

TEST(ReadSetupValue, CyrillicRoundTripThroughUtf16File) {
    ScratchDir dir;
    std::wstring file = dir / L"kupdata.rus";
    const std::wstring russian = L"\u0423\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430 |1";  // "Установка |1"
    WriteUtf16File(file, L"[message]\r\nresSETUP=" + russian + L"\r\nresSETMSG=\u0421\u043e\u043e\u0431\u0449\u0435"
                                                                  L"\u043d\u0438\u0435\r\n");
    EXPECT_EQ(ReadSetupValue(file, L"message", L"resSETUP"), russian);
    EXPECT_EQ(ReadSetupValue(file, L"MESSAGE", L"ressetmsg"), L"\u0421\u043e\u043e\u0431\u0449\u0435\u043d\u0438\u0435");
}

TEST(ReadSetupValue, JunkAfterAValidSectionLeavesItsKeysReadable) {
    ScratchDir dir;
    std::wstring file = dir / L"kupdata.eng";
    WriteFileBytes(file, "[message]\r\nresSETMSG=Setup message\r\n" + JunkBytes());
    EXPECT_EQ(ReadSetupValue(file, L"message", L"resSETMSG"), L"Setup message");
}

}  // namespace

namespace {

// The medium builder writes the setup list as UTF-16LE with a byte order mark: a title in any script
// reaches the captions as written, whatever the machine's ANSI code page.
TEST(ReadSetupValue, UnicodeSetupListGivesTheTitleAsWritten) {
    const std::u16string text = u"[Setup]\r\nTitle=Daten f\u00fcr J\u00e4ger \u2013 \u0414\u0430\u043d\u043d\u044b\u0435\r\nAddSizes=17797\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    ScratchDir dir;
    const std::wstring file = dir / L"SETUP.LST";
    WriteFileBytes(file, bytes);
    EXPECT_EQ(ReadSetupValue(file, L"Setup", L"Title"), L"Daten f\u00fcr J\u00e4ger \u2013 \u0414\u0430\u043d\u043d\u044b\u0435");
    EXPECT_EQ(ReadSetupValue(file, L"Setup", L"AddSizes"), L"17797");
}

}  // namespace
