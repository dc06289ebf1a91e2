// frmLanSel driven the way a user drives it: the real modal dialog, with a timer acting on it from
// inside its own message loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

#include "TestSupport.h"
#include "ui/ControlIds.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"
#include "text/LanSel.h"

namespace {

const int kLanguageButtons[] = {IDC_LANSEL_USENGL, IDC_LANSEL_FRANCAIS, IDC_LANSEL_GERMAN, IDC_LANSEL_UKENGL,
                                IDC_LANSEL_RUSSIAN};

HWND FindLanSel() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            wchar_t caption[64] = {};
            GetWindowTextW(w, caption, 64);
            if (IsWindowVisible(w) && lstrcmpW(caption, L"Kestroval Update") == 0) {
                *reinterpret_cast<HWND*>(p) = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Steps run one per timer tick while the dialog is up; each gets the dialog's window.
struct Script {
    std::vector<std::function<void(HWND)>> steps;
    size_t next = 0;
    int idleTicks = 0;
    int waitTicks = 0;
    bool gaveUp = false;
};
Script* g_script = nullptr;

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_script) return;
    Script& s = *g_script;
    HWND dialog = FindLanSel();
    if (!dialog) return;
    // Keys only mean something once the dialog has the focus; on a loaded machine that can take a
    // few ticks after it appears.
    HWND focus = GetFocus();
    if (s.next == 0 && (!focus || (focus != dialog && !IsChild(dialog, focus))) && ++s.waitTicks < 150) return;
    if (s.next < s.steps.size()) {
        s.steps[s.next++](dialog);
        return;
    }
    // The script is done but the dialog is still open: end it so the test cannot hang.
    if (++s.idleTicks > 40) {
        s.gaveUp = true;
        for (int id : kLanguageButtons)
            if (IsWindowEnabled(GetDlgItem(dialog, id))) {
                SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
                return;
            }
    }
}

// The timer goes with the dialog, also when the dialog ends the program.
class ScriptTimer {
public:
    explicit ScriptTimer(Script& script) : timer_(SetTimer(nullptr, 0, 30, OnTick)) { g_script = &script; }
    ~ScriptTimer() {
        KillTimer(nullptr, timer_);
        g_script = nullptr;
    }

private:
    UINT_PTR timer_;
};

// What the last dialog returned; empty while a dialog is open.
LanguageChoice g_chosen;

void RunDialog(Script& script) {
    g_chosen = LanguageChoice{};
    ScriptTimer timer(script);
    g_chosen = ShowLanguageSelection();
}

std::function<void(HWND)> Click(int id) {
    return [id](HWND dialog) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); };
}

std::function<void(HWND)> PressKey(WPARAM key) {
    return [key](HWND dialog) {
        HWND target = GetFocus();
        if (!target || (target != dialog && !IsChild(dialog, target))) target = dialog;
        PostMessageW(target, WM_KEYDOWN, key, 1);
        PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    };
}

// Alt+letter, as the keyboard delivers it to the focused control.
std::function<void(HWND)> PressAltKey(wchar_t letter) {
    return [letter](HWND dialog) {
        HWND target = GetFocus();
        if (!target || (target != dialog && !IsChild(dialog, target))) target = dialog;
        PostMessageW(target, WM_SYSCHAR, letter, 1 | (1 << 29));
    };
}

std::function<void(HWND)> ExpectStillOpenAndNothingChosen() {
    return [](HWND dialog) {
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_EQ(g_chosen.languageFile, L"");
    };
}

class LanSelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRunContext();
        TestRun().settings.SourceDir = dir.Path();
    }
    void TearDown() override { ResetRunContext(); }
    void Provide(std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* name : names) WriteUtf16File(dir / name, L"[message]\r\nresSETMSG=Setup\r\n");
    }
    std::function<void(HWND)> RecordEnabled() {
        return [this](HWND dialog) {
            for (int id : kLanguageButtons) enabled[id] = IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
        };
    }

    ScratchDir dir;
    std::map<int, bool> enabled;
};

struct EnableCase {
    const char* name;
    std::vector<const wchar_t*> files;
    std::vector<int> enabledIds;
};

class LanSelEnabling : public LanSelTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(LanSelEnabling, ButtonsFollowTheFilesPresent) {
    const EnableCase& c = GetParam();
    for (const wchar_t* f : c.files) Provide({f});
    Script script;
    script.steps = {RecordEnabled()};
    RunDialog(script);
    for (int id : kLanguageButtons) {
        bool expected = std::find(c.enabledIds.begin(), c.enabledIds.end(), id) != c.enabledIds.end();
        EXPECT_EQ(enabled[id], expected) << "button " << id;
    }
}

const EnableCase kEnableCases[] = {
    {"EnglishOnly", {L"kupdata.eng"}, {IDC_LANSEL_USENGL, IDC_LANSEL_UKENGL}},
    {"GermanOnly", {L"kupdata.ger"}, {IDC_LANSEL_GERMAN}},
    {"FrenchAndRussian", {L"kupdata.fra", L"kupdata.rus"}, {IDC_LANSEL_FRANCAIS, IDC_LANSEL_RUSSIAN}},
    {"All", {L"kupdata.eng", L"kupdata.ger", L"kupdata.fra", L"kupdata.rus"},
     {IDC_LANSEL_USENGL, IDC_LANSEL_UKENGL, IDC_LANSEL_GERMAN, IDC_LANSEL_FRANCAIS, IDC_LANSEL_RUSSIAN}},
    // The agreement files alone enable nothing; other names of the medium do not count.
    {"EnglishWithOthersAround", {L"kupdata.eng", L"eula.ger", L"kupdata.de"}, {IDC_LANSEL_USENGL, IDC_LANSEL_UKENGL}},
};

INSTANTIATE_TEST_SUITE_P(Media, LanSelEnabling, ::testing::ValuesIn(kEnableCases),
                         [](const ::testing::TestParamInfo<EnableCase>& info) { return info.param.name; });

struct ChoiceCase {
    const char* name;
    int button;
    std::wstring languageFile;
    std::wstring agreementFile;
};

class LanSelChoice : public LanSelTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(LanSelChoice, ClickSetsTheFileSetAndCloses) {
    const ChoiceCase& c = GetParam();
    Provide({L"kupdata.eng", L"kupdata.ger", L"kupdata.fra", L"kupdata.rus"});
    Script script;
    script.steps = {Click(c.button)};
    RunDialog(script);
    EXPECT_FALSE(script.gaveUp);
    EXPECT_EQ(g_chosen.languageFile, c.languageFile);
    EXPECT_EQ(g_chosen.agreementFile, c.agreementFile);
    EXPECT_EQ(FindLanSel(), nullptr);
}

const ChoiceCase kChoiceCases[] = {
    {"UsEnglish", IDC_LANSEL_USENGL, L"kupdata.eng", L"eula.eng"},
    {"UkEnglish", IDC_LANSEL_UKENGL, L"kupdata.eng", L"eula.eng"},
    {"German", IDC_LANSEL_GERMAN, L"kupdata.ger", L"eula.ger"},
    {"French", IDC_LANSEL_FRANCAIS, L"kupdata.fra", L"eula.fra"},
    {"Russian", IDC_LANSEL_RUSSIAN, L"kupdata.rus", L"eula.rus"},
};

INSTANTIATE_TEST_SUITE_P(Buttons, LanSelChoice, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST_F(LanSelTest, EnterChoosesUsEnglish) {
    Provide({L"kupdata.eng", L"kupdata.ger"});
    Script script;
    script.steps = {PressKey(VK_RETURN)};
    RunDialog(script);
    EXPECT_FALSE(script.gaveUp);
    EXPECT_EQ(g_chosen.languageFile, L"kupdata.eng");
    EXPECT_EQ(g_chosen.agreementFile, L"eula.eng");
}

// With English (US) disabled the focus and the default start on the first language there is: Enter
// chooses it.
TEST_F(LanSelTest, EnterChoosesTheFirstEnabledLanguageWhileUsEnglishIsDisabled) {
    Provide({L"kupdata.ger"});
    int focused = 0;
    Script script;
    script.steps = {[&focused](HWND) { focused = GetDlgCtrlID(GetFocus()); }, PressKey(VK_RETURN)};
    RunDialog(script);
    EXPECT_EQ(focused, IDC_LANSEL_GERMAN);
    EXPECT_FALSE(script.gaveUp);
    EXPECT_EQ(g_chosen.languageFile, L"kupdata.ger");
}

// As in every dialog of the platform, Enter presses the button the focus is on.
TEST_F(LanSelTest, EnterChoosesTheLanguageTheFocusIsOn) {
    Provide({L"kupdata.eng", L"kupdata.ger"});
    int focused = 0;
    Script script;
    script.steps = {PressKey(VK_TAB), [&focused](HWND) { focused = GetDlgCtrlID(GetFocus()); },
                    PressKey(VK_RETURN)};
    RunDialog(script);
    EXPECT_EQ(focused, IDC_LANSEL_GERMAN);
    EXPECT_EQ(g_chosen.languageFile, L"kupdata.ger");
    EXPECT_EQ(g_chosen.agreementFile, L"eula.ger");
}

struct AccessKeyCase {
    const char* name;
    wchar_t letter;
    std::wstring languageFile;
};

class LanSelAccessKey : public LanSelTest, public ::testing::WithParamInterface<AccessKeyCase> {};

TEST_P(LanSelAccessKey, AltLetterChoosesItsLanguage) {
    const AccessKeyCase& c = GetParam();
    Provide({L"kupdata.eng", L"kupdata.ger", L"kupdata.fra", L"kupdata.rus"});
    Script script;
    script.steps = {PressAltKey(c.letter)};
    RunDialog(script);
    EXPECT_FALSE(script.gaveUp);
    EXPECT_EQ(g_chosen.languageFile, c.languageFile);
}

const AccessKeyCase kAccessKeyCases[] = {
    {"E", L'e', L"kupdata.eng"}, {"N", L'n', L"kupdata.eng"}, {"F", L'f', L"kupdata.fra"},
    {"D", L'd', L"kupdata.ger"}, {"R", L'r', L"kupdata.rus"},
};

INSTANTIATE_TEST_SUITE_P(Keys, LanSelAccessKey, ::testing::ValuesIn(kAccessKeyCases),
                         [](const ::testing::TestParamInfo<AccessKeyCase>& info) { return info.param.name; });

TEST_F(LanSelTest, AccessKeyOfADisabledLanguageDoesNothing) {
    Provide({L"kupdata.ger"});
    Script script;
    script.steps = {PressAltKey(L'r'), PressAltKey(L'e'), [](HWND) {}, ExpectStillOpenAndNothingChosen(),
                    PressAltKey(L'd')};
    RunDialog(script);
    EXPECT_FALSE(script.gaveUp);
    EXPECT_EQ(g_chosen.languageFile, L"kupdata.ger");
}

TEST_F(LanSelTest, TabMovesBetweenTheEnabledButtons) {
    Provide({L"kupdata.eng", L"kupdata.rus"});
    std::vector<int> focusSeen;
    auto recordFocus = [&focusSeen](HWND) { focusSeen.push_back(GetDlgCtrlID(GetFocus())); };
    Script script;
    script.steps = {recordFocus, PressKey(VK_TAB), recordFocus, PressKey(VK_TAB), recordFocus, PressKey(VK_TAB),
                    recordFocus, Click(IDC_LANSEL_RUSSIAN)};
    RunDialog(script);
    EXPECT_EQ(focusSeen, (std::vector<int>{IDC_LANSEL_USENGL, IDC_LANSEL_UKENGL, IDC_LANSEL_RUSSIAN,
                                           IDC_LANSEL_USENGL}));
    EXPECT_EQ(g_chosen.languageFile, L"kupdata.rus");
}

TEST_F(LanSelTest, CannotBeClosedWithoutAChoice) {
    Provide({L"kupdata.eng"});
    Script script;
    script.steps = {[](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); }, PressKey(VK_ESCAPE),
                    Click(IDC_LANSEL_GERMAN),  // disabled: no choice
                    [](HWND) {}, ExpectStillOpenAndNothingChosen(), Click(IDC_LANSEL_UKENGL)};
    RunDialog(script);
    EXPECT_FALSE(script.gaveUp);
    EXPECT_EQ(g_chosen.languageFile, L"kupdata.eng");
}

TEST_F(LanSelTest, WindowIsTopmostWithoutControlBox) {
    Provide({L"kupdata.eng"});
    LONG style = 0, exStyle = 0;
    std::wstring frameText;
    Script script;
    script.steps = {[&](HWND dialog) {
                        style = GetWindowLongW(dialog, GWL_STYLE);
                        exStyle = GetWindowLongW(dialog, GWL_EXSTYLE);
                        wchar_t text[128] = {};
                        GetWindowTextW(GetDlgItem(dialog, IDC_LANSEL_FRAME), text, 128);
                        frameText = text;
                    },
                    Click(IDC_LANSEL_USENGL)};
    RunDialog(script);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_FALSE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_EQ(frameText, L"Select language / Choisier langue / W\u00e4hle Sprache");
}

TEST_F(LanSelTest, LayoutFitsInsideTheWindow) {
    Provide({L"kupdata.eng"});
    std::vector<std::pair<int, RECT>> outside;
    Script script;
    script.steps = {[&](HWND dialog) {
                        RECT client{};
                        GetClientRect(dialog, &client);
                        for (int id = IDC_LANSEL_FRAME; id <= IDC_LANSEL_IMAGE0 + 4; ++id) {
                            HWND c = GetDlgItem(dialog, id);
                            if (!c) continue;
                            RECT r{};
                            GetWindowRect(c, &r);
                            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
                            // The frame is drawn a fraction of a pixel wider than the form.
                            int slack = id == IDC_LANSEL_FRAME ? 1 : 0;
                            if (r.left < 0 || r.top < 0 || r.right > client.right + slack || r.bottom > client.bottom)
                                outside.push_back({id, r});
                        }
                    },
                    Click(IDC_LANSEL_USENGL)};
    RunDialog(script);
    EXPECT_TRUE(outside.empty()) << "first control outside: " << (outside.empty() ? 0 : outside[0].first);
}

TEST_F(LanSelTest, NoLanguageFileEndsBeforeAnyWindow) {
    Provide({});
    WriteFileBytes(dir / L"SETUP.LST", "[Setup]\r\nTitle=Kestroval\r\n");
    CreateDirectoryW((dir / L"kupdata.eng").c_str(), nullptr);  // a directory is no language file
    ScriptedSeam seam;
    CatchProgramEnd catcher;
    Script script;
    int reason = -1;
    try {
        RunDialog(script);
    } catch (const ProgramEnded& ended) {
        reason = ended.reason;
    }
    EXPECT_EQ(reason, 0);
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].kind, BoxKind::Plain);
    EXPECT_EQ(seam.asked[0].text, L"Fatal Error : No SETUP-Language file found. Setup stopped.");
    EXPECT_EQ(seam.asked[0].style, kIconStop);
    EXPECT_EQ(seam.asked[0].title, L"");
    EXPECT_EQ(FindLanSel(), nullptr);
}

}  // namespace
