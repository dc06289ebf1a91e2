// The language file's font on a real form: names, fallbacks, size and weight of the form and every control.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "TestSupport.h"
#include "ui/Form.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"
#include "platform/Dpi.h"
#include "platform/Fonts.h"
#include "text/Text.h"

namespace {

enum : int { kTestButton = 9001, kTestLabel = 9002, kTestEdit = 9003, kTestCheck = 9004 };

class FontTestForm : public Form {
public:
    FontTestForm()
        : Form(4000, 3000,
               {{L"cmdOK", ControlKind::DefButton, kTestButton, 120, 120, 1200, 375},
                {L"lblText", ControlKind::Label, kTestLabel, 120, 600, 2400, 375},
                {L"txtPath", ControlKind::Edit, kTestEdit, 120, 1080, 2400, 375},
                {L"chkBackup", ControlKind::CheckBox, kTestCheck, 120, 1560, 2400, 375}}) {}
};

struct FontSeen {
    std::wstring face;
    int height;  // pixels, positive
    bool bold;
};

FontSeen Describe(HFONT font) {
    LOGFONTW lf{};
    if (!font || !GetObjectW(font, sizeof lf, &lf)) return {L"<none>", 0, false};
    return {lf.lfFaceName, std::abs(static_cast<int>(lf.lfHeight)), lf.lfWeight >= FW_BOLD};
}

std::wstring CaseMapped(std::wstring text, bool upper) {
    if (upper) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    else CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

int PixelsFor(double points, int dpi) { return static_cast<int>(std::lround(points * dpi / 72.0)); }

// A face this system has, to stand in as the working backup when the main name is missing.
std::wstring InstalledBackupFace() {
    for (const wchar_t* face : {L"Arial", L"Liberation Sans", L"DejaVu Sans", L"Tahoma"})
        if (IsFontInstalled(face)) return face;
    return L"";
}

class LanguageFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRunContext();
        ASSERT_TRUE(form.Load(nullptr));
        dpi = WindowDpi(form.Hwnd());
    }
    void TearDown() override {
        form.Unload();
        ResetRunContext();
    }
    void UseLanguageFile(const std::wstring& body) {
        TestRun().settings.LanguageFilePath = dir / L"kupdata.eng";
        WriteUtf16File(TestRun().settings.LanguageFilePath, L"[message]\r\nresSETUP=|1 Update\r\n" + body);
    }
    FontSeen Control(int id) { return Describe(reinterpret_cast<HFONT>(SendMessageW(form.Item(id), WM_GETFONT, 0, 0))); }
    FontSeen FormFont() { return Describe(GetFormFont(form.Hwnd())); }
    void ExpectEveryControl(const std::wstring& face, double points, bool bold) {
        for (int id : {kTestButton, kTestLabel, kTestEdit, kTestCheck}) {
            FontSeen seen = Control(id);
            EXPECT_EQ(seen.face, face) << "control " << id;
            EXPECT_EQ(seen.height, PixelsFor(points, dpi)) << "control " << id;
            EXPECT_EQ(seen.bold, bold) << "control " << id;
        }
    }

    ScratchDir dir;
    FontTestForm form;
    int dpi = 96;
};

TEST_F(LanguageFontTest, NoFontKeysGiveTheControlsMsSansSerifAndLeaveTheFormsName) {
    UseLanguageFile(L"resSETMSG=Setup\r\n");
    SetFormFont(form.Hwnd(), CachedFont(L"Courier New", 12, true, false, dpi));
    ApplyLanguageFont(form.Hwnd());
    ExpectEveryControl(L"MS Sans Serif", 8, false);
    FontSeen own = FormFont();
    EXPECT_EQ(own.face, L"Courier New");
    EXPECT_EQ(own.height, PixelsFor(8, dpi));
    EXPECT_FALSE(own.bold);
}

TEST_F(LanguageFontTest, BeforeAnyLanguageTheFallbackApplies) {
    // The main window gets its font before the language is chosen, with no file to read.
    ApplyLanguageFont(form.Hwnd());
    ExpectEveryControl(L"MS Sans Serif", 8, false);
}

TEST_F(LanguageFontTest, MissingFaceFallsBackToTheFirstBackupForFormAndControls) {
    std::wstring backup = InstalledBackupFace();
    if (backup.empty()) GTEST_SKIP() << "no usable face installed";
    UseLanguageFile(L"resFONTNAME=NoSuchFont Xyz\r\nresFONTNAMEBACKUP1=" + backup +
                    L"\r\nresFONTNAMEBACKUP2=NoSuchFont Either\r\nresFONTSIZE=10\r\nresFONTBOLD=True\r\n");
    ApplyLanguageFont(form.Hwnd());
    ExpectEveryControl(backup, 10, true);
    FontSeen own = FormFont();
    EXPECT_EQ(own.face, backup);
    EXPECT_EQ(own.height, PixelsFor(10, dpi));
    EXPECT_TRUE(own.bold);
}

TEST_F(LanguageFontTest, SecondBackupIsUsedWhenTheFirstIsMissingToo) {
    std::wstring backup = InstalledBackupFace();
    if (backup.empty()) GTEST_SKIP() << "no usable face installed";
    UseLanguageFile(L"resFONTNAME=NoSuchFont Xyz\r\nresFONTNAMEBACKUP1=NoSuchFont Either\r\nresFONTNAMEBACKUP2=" +
                    backup + L"\r\nresFONTSIZE=9\r\n");
    ApplyLanguageFont(form.Hwnd());
    ExpectEveryControl(backup, 9, false);
    EXPECT_EQ(FormFont().face, backup);
}

TEST_F(LanguageFontTest, NoNameThatCanBeSetKeepsTheFacesAndAppliesSizeAndWeight) {
    UseLanguageFile(L"resFONTNAME=NoSuchFont Xyz\r\nresFONTNAMEBACKUP1=NoSuchFont Either\r\n"
                    L"resFONTNAMEBACKUP2=NoSuchFont Neither\r\nresFONTSIZE=11\r\nresFONTBOLD=true\r\n");
    std::wstring faceBefore = Control(kTestLabel).face;
    std::wstring formFaceBefore = FormFont().face;
    ApplyLanguageFont(form.Hwnd());
    ExpectEveryControl(faceBefore, 11, true);
    EXPECT_EQ(FormFont().face, formFaceBefore);
    EXPECT_EQ(FormFont().height, PixelsFor(11, dpi));
}

TEST_F(LanguageFontTest, SizeThatIsNoNumberKeepsEachWindowsOwnSize) {
    std::wstring backup = InstalledBackupFace();
    if (backup.empty()) GTEST_SKIP() << "no usable face installed";
    UseLanguageFile(L"resFONTNAME=" + backup + L"\r\nresFONTSIZE=large\r\n");
    SendMessageW(form.Item(kTestLabel), WM_SETFONT,
                 reinterpret_cast<WPARAM>(CachedFont(L"Courier New", 14, false, false, dpi)), FALSE);
    int buttonBefore = Control(kTestButton).height;
    int formBefore = FormFont().height;
    ApplyLanguageFont(form.Hwnd());
    EXPECT_EQ(Control(kTestLabel).face, backup);
    EXPECT_EQ(Control(kTestLabel).height, PixelsFor(14, dpi));
    EXPECT_EQ(Control(kTestButton).height, buttonBefore);
    EXPECT_EQ(FormFont().height, formBefore);
}

struct ResolveCase {
    const char* name;
    std::wstring size;
    std::wstring bold;
    int expectedSize;
    bool expectedBold;
};

class ResolveCases : public ::testing::TestWithParam<ResolveCase> {
protected:
    void SetUp() override { ResetRunContext(); }
    void TearDown() override { ResetRunContext(); }
    ScratchDir dir;
};

TEST_P(ResolveCases, SizeAndWeight) {
    const ResolveCase& c = GetParam();
    std::wstring backup = InstalledBackupFace();
    if (backup.empty()) GTEST_SKIP() << "no usable face installed";
    TestRun().settings.LanguageFilePath = dir / L"kupdata.eng";
    WriteUtf16File(TestRun().settings.LanguageFilePath, L"[message]\r\nresFONTNAME=" + backup + L"\r\nresFONTSIZE=" + c.size +
                                               L"\r\nresFONTBOLD=" + c.bold + L"\r\n");
    LanguageFont font = ResolveLanguageFont();
    EXPECT_EQ(font.formName, backup);
    EXPECT_EQ(font.controlName, backup);
    EXPECT_EQ(font.pointSize, c.expectedSize);
    EXPECT_EQ(font.bold, c.expectedBold);
}

const ResolveCase kResolveCases[] = {
    {"TrueLowerCase", L"9", L"true", 9, true},
    {"TrueMixedCase", L"9", L"TrUe", 9, true},
    {"OneIsNotTrue", L"9", L"1", 9, false},
    {"YesIsNotTrue", L"9", L"yes", 9, false},
    {"FalseIsNotBold", L"9", L"False", 9, false},
    {"SizeWithBlanks", L" 12 ", L"", 12, false},
    {"SizeRoundsHalfToEven", L"8.5", L"", 8, false},
    {"SizeRoundsUp", L"9.6", L"", 10, false},
    {"SizeNotANumber", L"big", L"", 0, false},
    {"SizeWithTrailingText", L"10pt", L"", 0, false},
    {"SizeOutOf16BitRange", L"40000", L"", 0, false},
    {"SizeEmpty", L"", L"", 0, false},
};

INSTANTIATE_TEST_SUITE_P(Keys, ResolveCases, ::testing::ValuesIn(kResolveCases),
                         [](const ::testing::TestParamInfo<ResolveCase>& info) { return info.param.name; });

TEST(IsFontInstalled, IgnoresLetterCaseAndRejectsUnknownNames) {
    std::wstring backup = InstalledBackupFace();
    if (backup.empty()) GTEST_SKIP() << "no usable face installed";
    EXPECT_TRUE(IsFontInstalled(CaseMapped(backup, true)));
    EXPECT_TRUE(IsFontInstalled(CaseMapped(backup, false)));
    EXPECT_FALSE(IsFontInstalled(L"NoSuchFont Xyz"));
    EXPECT_FALSE(IsFontInstalled(L""));
    EXPECT_FALSE(IsFontInstalled(std::wstring(40, L'a')));
}

}  // namespace
