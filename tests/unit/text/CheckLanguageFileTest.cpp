// The check of the chosen language file: the program's own three-language message when it is
// missing, the message title when it is there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"
#include "platform/ProfileFile.h"
#include "platform/RunError.h"
#include "text/Text.h"

namespace {

class CheckLanguageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRunContext();
        TestRun().settings.ProductName = L"Kestroval";
    }
    void TearDown() override { ResetRunContext(); }

    // Runs the check and returns the reason the program ended with, or -1 when it returned.
    int RunCheck() {
        CatchProgramEnd catcher;
        try {
            messageTitle = CheckLanguageFile();
        } catch (const ProgramEnded& ended) {
            return ended.reason;
        }
        return -1;
    }

    ScratchDir dir;
    std::wstring messageTitle;  // what the check returned
};

struct MissingCase {
    const char* name;
    const wchar_t* fileName;
    std::wstring firstLine;
    std::wstring lastLine;
    std::wstring title;
};

class MissingLanguageFile : public CheckLanguageFileTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingLanguageFile, ShowsTheFixedMessageAndEnds) {
    const MissingCase& c = GetParam();
    ScriptedSeam seam;
    TestRun().settings.LanguageFilePath = dir / c.fileName;
    EXPECT_EQ(RunCheck(), 1111);
    ASSERT_EQ(seam.asked.size(), 1u);
    const AskedBox& box = seam.asked[0];
    EXPECT_EQ(box.kind, BoxKind::Plain);
    EXPECT_EQ(box.style, kStyleOK);
    EXPECT_EQ(box.text, c.firstLine + L"\r\n" + TestRun().settings.LanguageFilePath + L"\r\n" + c.lastLine);
    EXPECT_EQ(box.title, c.title);
    EXPECT_EQ(seam.beeps, 1);
    EXPECT_EQ(messageTitle, L"");
}

const std::wstring kEnglishFirst = L"The language file";
const std::wstring kEnglishLast = L"does not exist! Setup will be terminated !";
const std::wstring kEnglishTitle = L"Kestroval Setup1 Fatal Error";

const MissingCase kMissingCases[] = {
    {"English", L"kupdata.eng", kEnglishFirst, kEnglishLast, kEnglishTitle},
    {"RussianUsesEnglish", L"kupdata.rus", kEnglishFirst, kEnglishLast, kEnglishTitle},
    {"German", L"kupdata.ger", L"Die sprachenabh\u00e4ngige Datei", L"ist nicht vorhanden! Setup wird beendet !",
     L"Kestroval Setup1 Schwerer Fehler"},
    {"GermanUpperCaseExtension", L"KUPDATA.GER", L"Die sprachenabh\u00e4ngige Datei",
     L"ist nicht vorhanden! Setup wird beendet !", L"Kestroval Setup1 Schwerer Fehler"},
    {"French", L"kupdata.fra", L"Impossible d'ouvrir le fichier:",
     L"Une erreur d'installation inattendue s'est produite!", L"Kestroval Setup1 Erreur Fatal"},
    {"OtherExtensionUsesEnglish", L"kupdata.xyz", kEnglishFirst, kEnglishLast, kEnglishTitle},
};

INSTANTIATE_TEST_SUITE_P(Languages, MissingLanguageFile, ::testing::ValuesIn(kMissingCases),
                         [](const ::testing::TestParamInfo<MissingCase>& info) { return info.param.name; });

// Every key the run needs, each with a text of its own; `except` is left out.
std::wstring FullMessageSection(const std::wstring& except = L"") {
    std::wstring lines = L"[message]\r\n";
    for (const wchar_t* key : RequiredTextKeys())
        if (except != key) lines += std::wstring(key) + L"=text of " + key + L"\r\n";
    return lines;
}

TEST_F(CheckLanguageFileTest, PresentFileSetsTheMessageTitle) {
    ScriptedSeam seam;
    TestRun().settings.LanguageFilePath = dir / L"kupdata.rus";
    const std::wstring title = L"\u0423\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430";
    WriteUtf16File(TestRun().settings.LanguageFilePath, L"[message]\r\nresSETMSG=" + title + L"\r\n" + FullMessageSection().substr(11));
    EXPECT_EQ(RunCheck(), -1);
    EXPECT_TRUE(seam.asked.empty());
    EXPECT_EQ(seam.beeps, 0);
    EXPECT_EQ(messageTitle, title);
}

// The texts are taken in when the check passes: a medium taken out afterwards changes none of them.
TEST_F(CheckLanguageFileTest, TextsStayWhenTheFileGoesAfterTheCheck) {
    ScriptedSeam seam;
    TestRun().settings.LanguageFilePath = dir / L"kupdata.eng";
    WriteUtf16File(TestRun().settings.LanguageFilePath, FullMessageSection());
    ASSERT_EQ(RunCheck(), -1);
    WriteUtf16File(TestRun().settings.LanguageFilePath, L"[message]\r\nresWELCOME=changed\r\n");
    EXPECT_EQ(FormatText(L"resWELCOME"), L"text of resWELCOME");
    ASSERT_TRUE(DeleteFileW(TestRun().settings.LanguageFilePath.c_str()));
    EXPECT_EQ(FormatText(L"resBTNOK"), L"text of resBTNOK");
    EXPECT_EQ(messageTitle, L"text of resSETMSG");
}

struct DamagedCase {
    const char* name;
    std::string bytes;
};

std::string Utf16Bytes(const std::wstring& text, bool bom) {
    std::string bytes = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// A whole usable file, filled up with comment lines to `bytes` bytes.
std::string PaddedTo(size_t bytes) {
    std::string file = Utf16Bytes(FullMessageSection(), true);
    const std::string line = Utf16Bytes(L";\r\n", false);
    while (file.size() + line.size() <= bytes) file += line;
    while (file.size() < bytes) file += Utf16Bytes(L" ", false);
    return file;
}

std::vector<DamagedCase> DamagedCases() {
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    std::wstring inOtherSection = FullMessageSection();
    inOtherSection.replace(1, 7, L"texts");
    return {
        {"BinaryJunk", junk},
        {"Empty", ""},
        {"BomOnly", std::string("\xFF\xFE", 2)},
        {"Utf16WithoutByteOrderMark", Utf16Bytes(FullMessageSection(), false)},
        {"KeysInAnotherSection", Utf16Bytes(inOtherSection, true)},
        {"WelcomeKeyMissing", Utf16Bytes(FullMessageSection(L"resWELCOME"), true)},
        {"ExitButtonKeyMissing", Utf16Bytes(FullMessageSection(L"resBTNEXIT"), true)},
        {"KeyWithoutEqualsSign",
         Utf16Bytes(FullMessageSection(L"resSETUP") + L"resSETUP\r\n", true)},
        // Every key there, but more than any language file needs: refused from its size, unread.
        {"OverOneMegabyte", PaddedTo(kMaxProfileFileBytes + 2)},
    };
}

class DamagedLanguageFile : public CheckLanguageFileTest, public ::testing::WithParamInterface<DamagedCase> {};

// A file that is there but unusable is reported like a missing one, and the run ends before it shows
// anything built from its texts.
TEST_P(DamagedLanguageFile, ShowsTheFixedMessageNamingTheFileAndEnds) {
    ScriptedSeam seam;
    TestRun().settings.LanguageFilePath = dir / L"kupdata.ger";
    WriteFileBytes(TestRun().settings.LanguageFilePath, GetParam().bytes);
    EXPECT_EQ(RunCheck(), 1111);
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].kind, BoxKind::Plain);
    EXPECT_EQ(seam.asked[0].text, L"Die sprachenabh\u00e4ngige Datei\r\n" + TestRun().settings.LanguageFilePath +
                                      L"\r\nist nicht vorhanden! Setup wird beendet !");
    EXPECT_EQ(seam.asked[0].title, L"Kestroval Setup1 Schwerer Fehler");
    EXPECT_EQ(messageTitle, L"");
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedLanguageFile, ::testing::ValuesIn(DamagedCases()),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

TEST_F(CheckLanguageFileTest, FileOfTheLargestSizeIsRead) {
    ScriptedSeam seam;
    TestRun().settings.LanguageFilePath = dir / L"kupdata.ger";
    WriteFileBytes(TestRun().settings.LanguageFilePath, PaddedTo(kMaxProfileFileBytes));
    EXPECT_EQ(RunCheck(), -1);
    EXPECT_TRUE(seam.asked.empty());
}

// A file made before the later texts existed holds only those of the first version: it passes, and
// every text it lacks is the built-in English one, never a blank box or a nameless button.
TEST_F(CheckLanguageFileTest, OldFileWithoutTheLaterKeysPassesAndGetsTheirEnglishTexts) {
    ScriptedSeam seam;
    TestRun().settings.LanguageFilePath = dir / L"kupdata.ger";
    WriteUtf16File(TestRun().settings.LanguageFilePath, FullMessageSection() + L"resSUCCESS=Fertig.\r\n");
    EXPECT_EQ(RunCheck(), -1);
    EXPECT_TRUE(seam.asked.empty());
    EXPECT_EQ(FormatText(L"resSUCCESS"), L"Fertig.");
    for (const wchar_t* key : {L"resUNDO", L"resNOBACKUPDIR", L"resNOAPPFOUND", L"resDESTTOOLONG", L"resSETUPVALUE",
                               L"resNOTUPDATED", L"resUNDOINCOMPLETE", L"resUNDOLEFT", L"resASKEXIT"}) {
        EXPECT_FALSE(FormatText(key).empty()) << key;
        EXPECT_EQ(FormatText(key), BuiltinText(key)) << key;
    }
}

TEST_F(CheckLanguageFileTest, EmptyTextsStillCount) {
    // A language may leave a text empty on purpose (nothing to add after a path, say): the key is there.
    ScriptedSeam seam;
    TestRun().settings.LanguageFilePath = dir / L"kupdata.fra";
    WriteUtf16File(TestRun().settings.LanguageFilePath, FullMessageSection(L"resINSTTO") + L"resINSTTO=\r\n");
    EXPECT_EQ(RunCheck(), -1);
    EXPECT_TRUE(seam.asked.empty());
}

TEST_F(CheckLanguageFileTest, DirectoryOfThatNameIsNoLanguageFile) {
    ScriptedSeam seam;
    TestRun().settings.LanguageFilePath = dir / L"kupdata.ger";
    CreateDirectoryW(TestRun().settings.LanguageFilePath.c_str(), nullptr);
    EXPECT_EQ(RunCheck(), 1111);
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].title, L"Kestroval Setup1 Schwerer Fehler");
}

// A seam whose first box fails the way a run-time error would.
class FailingFirstBox : public ScriptedSeam {
public:
    int Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) override {
        if (!failed_) {
            failed_ = true;
            throw RunError(7, L"Out of memory");
        }
        return ScriptedSeam::Ask(kind, text, style, title);
    }

private:
    bool failed_ = false;
};

TEST_F(CheckLanguageFileTest, RunTimeErrorShowsTheInitialisationMessageAndEnds) {
    FailingFirstBox seam;
    TestRun().settings.LanguageFilePath = dir / L"kupdata.eng";
    EXPECT_EQ(RunCheck(), 5);
    ASSERT_GE(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].kind, BoxKind::Message);
    EXPECT_EQ(seam.asked[0].text, L"An error occurred while initializing string resources used by Setup.");
    EXPECT_EQ(seam.asked[0].style, kIconStop);
    EXPECT_EQ(seam.asked[0].title, L"");
}

}  // namespace
