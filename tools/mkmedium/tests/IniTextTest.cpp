#include "IniText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FileIo.h"
#include "TestBytes.h"
#include "MediumBuilder.h"
#include "ProfileFileCases.h"
#include "core/NameFold.h"
#include "core/ProfileText.h"
#include "TextEncoding.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace mkmedium {
namespace {

TEST(IniText, SetChangesOneLineAndKeepsTheRest)
{
    struct Case {
        const char* name;
        std::string in;
        const char* section;
        const char* key;
        const char* value;
        std::string out;
    };
    const Case cases[] = {
        {"replaced in place, CR LF", "[Setup]\r\nTitle=T\r\nAppVersion=3.6\r\nX=1\r\n", "Setup", "AppVersion", "4.0",
         "[Setup]\r\nTitle=T\r\nAppVersion=4.0\r\nX=1\r\n"},
        {"names in any letter case and with blanks", "[ setup ]\n appversion = 3.6 \n", "SETUP", "AppVersion", "4.0",
         "[ setup ]\nAppVersion=4.0\n"},
        {"only the first of two: the platform reads the first", "[Setup]\nA=1\nA=2\n", "Setup", "A", "3",
         "[Setup]\nA=3\nA=2\n"},
        {"the same key of another section untouched", "[Other]\r\nA=1\r\n[Setup]\r\nA=2\r\n", "Setup", "A", "3",
         "[Other]\r\nA=1\r\n[Setup]\r\nA=3\r\n"},
        {"a key that is only a prefix is another key", "[Setup]\r\nAddSizesX=1\r\n", "Setup", "AddSizes", "2",
         "[Setup]\r\nAddSizesX=1\r\nAddSizes=2\r\n"},
        {"missing: after the last line of the section that is not blank",
         "[Setup]\r\nTitle=T\r\n\r\n[Other]\r\nA=1\r\n", "Setup", "Key", "v",
         "[Setup]\r\nTitle=T\r\nKey=v\r\n\r\n[Other]\r\nA=1\r\n"},
        {"missing: into the first of two sections of the name", "[S]\nA=1\n[T]\n[S]\nB=2\n", "S", "C", "3",
         "[S]\nA=1\nC=3\n[T]\n[S]\nB=2\n"},
        {"missing at the end of a file without a last line end", "[Setup]\nTitle=T", "Setup", "K", "v",
         "[Setup]\nTitle=T\nK=v\n"},
        {"no such section: appended in the file's line ends", "[Other]\nA=1", "Setup", "K", "v",
         "[Other]\nA=1\n[Setup]\nK=v\n"},
        {"an empty file gets CR LF", "", "Setup", "K", "v", "[Setup]\r\nK=v\r\n"},
        {"an empty value", "[Setup]\r\nK=v\r\n", "Setup", "K", "", "[Setup]\r\nK=\r\n"},
        {"a UTF-8 byte order mark stays, and the first section is still found",
         "\xEF\xBB\xBF[Setup]\r\nK=v\r\n", "Setup", "K", "\xC3\xA4", "\xEF\xBB\xBF[Setup]\r\nK=\xC3\xA4\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniText ini(FromText(c.in), "test.ini");
        ini.Set(c.section, c.key, c.value);
        EXPECT_EQ(AsText(ini.ToBytes()), c.out);
    }
}

TEST(IniText, RemoveTakesEveryLineOfTheKeyInTheSection)
{
    struct Case {
        const char* name;
        std::string in;
        std::size_t removed;
        std::string out;
    };
    const Case cases[] = {
        {"one line", "[Setup]\r\nTitle=T\r\nX=1\r\n", 1, "[Setup]\r\nX=1\r\n"},
        {"every copy, or the platform would read the next", "[Setup]\nTitle=1\n title =2\nX=1\n", 2, "[Setup]\nX=1\n"},
        {"in every section of the name, not in others", "[Setup]\nTitle=1\n[Other]\nTitle=2\n[SETUP]\nTitle=3\n", 2,
         "[Setup]\n[Other]\nTitle=2\n[SETUP]\n"},
        {"nothing to remove", "[Setup]\nX=1", 0, "[Setup]\nX=1"},
        {"the last line without a line end", "[Setup]\nX=1\nTitle=T", 1, "[Setup]\nX=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniText ini(FromText(c.in), "test.ini");
        EXPECT_EQ(ini.Remove("Setup", "Title"), c.removed);
        EXPECT_EQ(AsText(ini.ToBytes()), c.out);
    }
}

TEST(IniText, Utf16FileStaysUtf16WithItsByteOrderMark)
{
    IniText ini(Utf16LeWithBom(u"[Setup]\r\nTitle=Обновление\r\nAppVersion=3.6\r\n[Языки]\r\nКлюч=1\r\n"), "test.ini");
    ini.Set("Setup", "AppVersion", "4.0 \xD0\xB1\xD0\xB5\xD1\x82\xD0\xB0");  // "4.0 бета"
    ini.Set("\xD0\xAF\xD0\xB7\xD1\x8B\xD0\xBA\xD0\xB8", "\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87", "2");  // [Языки] Ключ
    EXPECT_EQ(ini.Remove("Setup", "Title"), 1u);
    EXPECT_EQ(ini.ToBytes(), Utf16LeWithBom(u"[Setup]\r\nAppVersion=4.0 бета\r\n[Языки]\r\nКлюч=2\r\n"));
    EXPECT_EQ(ini.Value("setup", "appversion"), std::string("4.0 \xD0\xB1\xD0\xB5\xD1\x82\xD0\xB0"));
}

TEST(IniText, ValueIsTheFirstAsThePlatformReadsIt)
{
    IniText ini(FromText("[Other]\nK=0\n[Setup]\nX=1\n K = first \nK=second\n[Setup]\nY=late\n"), "test.ini");
    EXPECT_EQ(ini.Value("Setup", "K"), std::string("first"));
    EXPECT_EQ(ini.Value("Setup", "Missing"), std::nullopt);
    EXPECT_EQ(ini.Value("Nowhere", "K"), std::nullopt);
    // The platform never looks into a second section of the same name.
    EXPECT_EQ(ini.Value("Setup", "Y"), std::nullopt);
}

TEST(IniText, RemoveSectionTakesItsLinesUpToTheNextSection)
{
    IniText ini(FromText("[a]\r\nX=1\r\n[mkmedium]\r\nKeep=1\r\n\r\n[b]\r\nY=2\r\n[MKMEDIUM]\r\nZ=3"), "test.ini");
    ini.RemoveSection("mkmedium");
    EXPECT_EQ(AsText(ini.ToBytes()), "[a]\r\nX=1\r\n[b]\r\nY=2\r\n");
}

TEST(IniText, LineEndInsideANameOrValueIsRefused)
{
    IniText ini(FromText("[Setup]\r\n"), "test.ini");
    EXPECT_THROW(ini.Set("Setup", "K", "a\r\nInjected=1"), MediumError);
    EXPECT_THROW(ini.Set("Set\nup", "K", "v"), MediumError);
    EXPECT_THROW(ini.Remove("Setup", "K\n"), MediumError);
}

// What the program reads of a file, by its reader, and under Windows or Wine by the platform's service
// itself on the file written.
struct ProgramReads {
    explicit ProgramReads(const Bytes& bytes) : bytes_(bytes)
    {
        profile_ = ProfileText::Parse(IniText(bytes, "t").Text());
#ifdef _WIN32
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        file_ = std::wstring(dir) + L"mkmedium_profile_case.ini";
        WriteFileBytes(fs::path(file_), bytes);
#endif
    }
    std::wstring Value(const profile_cases::Lookup& l) const
    {
        const std::wstring ours = profile_.HasKey(l.section, l.key) ? profile_.Value(l.section, l.key) : L"<none>";
#ifdef _WIN32
        // As the program asks (src/install/SetupList.cpp): 256 characters, cut to 254, blanks at the end dropped.
        wchar_t buffer[256];
        const DWORD n = GetPrivateProfileStringW(l.section, l.key, L"<none>", buffer, 256, file_.c_str());
        std::wstring service(buffer, n);
        service = service.substr(0, std::min<std::size_t>(service.find(L'\0'), 254));
        service.erase(service.find_last_not_of(L' ') + 1);
        EXPECT_EQ(ours, service) << "the program's reader against the platform";
#endif
        return ours;
    }

private:
    Bytes bytes_;
    ProfileText profile_ = ProfileText::Parse(L"");
    std::wstring file_;
};

// A lookup of the same key, as the platform takes names: blanks around them dropped, letter case ignored.
bool SameName(const std::wstring& a, const std::wstring& b)
{
    const auto core = [](const std::wstring& name) {
        const std::size_t first = name.find_first_not_of(L' '), last = name.find_last_not_of(L' ');
        return FoldedName(first == std::wstring::npos ? std::wstring() : name.substr(first, last - first + 1));
    };
    return core(a) == core(b);
}

// The builder's editor on the awkward files the program's reader is held against the platform with
// (tests/unit/text/ProfileFileCases.h): after it sets a key, the program reads the value written, every
// other lookup of the table reads as before, and the encoding, the byte order mark and an odd last byte
// stay. Where an edit could not be read back as written it is refused, naming the file.
TEST(IniText, EditOfEveryAwkwardFileIsWhatTheProgramReads)
{
    for (const profile_cases::FileCase& c : profile_cases::Cases()) {
        SCOPED_TRACE(c.name);
        const Bytes in(c.bytes.begin(), c.bytes.end());
        std::vector<profile_cases::Lookup> others = profile_cases::kCommon;
        others.insert(others.end(), c.more.begin(), c.more.end());
        std::vector<std::wstring> before;
        {
            const ProgramReads reads(in);
            for (const profile_cases::Lookup& l : others) before.push_back(reads.Value(l));
            const std::wstring first = reads.Value(c.first);
            EXPECT_EQ(first == L"<none>" ? L"" : first, c.expected);
        }
        const std::string section = WideToUtf8(c.first.section), key = WideToUtf8(c.first.key);
        IniText ini(in, "kupdata.eng");
        ini.Set(section, key, "4711");
        const Bytes& out = ini.ToBytes();
        const ProgramReads reads(out);
        EXPECT_EQ(reads.Value(c.first), L"4711");
        for (std::size_t i = 0; i < others.size(); ++i) {
            if (SameName(others[i].section, c.first.section) && SameName(others[i].key, c.first.key)) continue;
            EXPECT_EQ(reads.Value(others[i]), before[i])
                << "[" << WideToUtf8(others[i].section) << "] " << WideToUtf8(others[i].key);
        }
        const std::size_t mark = in.size() >= 2 && (in[0] == 0xFF || in[0] == 0xFE) && in[1] == (in[0] ^ 1) ? 2
                                 : in.size() >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF ? 3 : 0;
        EXPECT_TRUE(std::equal(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(mark), out.begin()));
        if (mark == 2 && in.size() % 2 == 1) {
            EXPECT_EQ(out.size() % 2, 1u);
            EXPECT_EQ(out.back(), in.back()) << "the odd last byte";
        }
    }
}

TEST(ToMediumText, LanguageFilesBecomeUtf16OnceAndOldOnesStay)
{
    struct Case {
        const char* name;
        Bytes in;
        TextForm form;
        Bytes out;
    };
    const Case cases[] = {
        {"UTF-8 with LF", FromText("[Lang]\nresA=\xC3\xA4|1\n"), TextForm::Reencoded, Utf16LeWithBom(u"[Lang]\r\nresA=ä|1\r\n")},
        {"UTF-8 with its byte order mark", FromText("\xEF\xBB\xBFK=v\r\n"), TextForm::Reencoded, Utf16LeWithBom(u"K=v\r\n")},
        {"already UTF-16: byte for byte", Utf16LeWithBom(u"K=v\n"), TextForm::AlreadyWide, Utf16LeWithBom(u"K=v\n")},
        {"a single-byte file is no UTF-8 and stays", FromText("K=\xE4\r\n"), TextForm::NotUtf8, FromText("K=\xE4\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.in;
        EXPECT_EQ(ToMediumText(bytes), c.form);
        EXPECT_EQ(bytes, c.out);
    }
}

}  // namespace
}  // namespace mkmedium
