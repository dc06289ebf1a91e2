// The agreement dialog on the screen, driven with real key and wheel input: only reading to the end
// unlocks the accept button, and the access keys press the buttons in every script.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "../dialogs/UiScript.h"
#include "RealKeys.h"
#include "TestSupport.h"
#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "wizard/FormEULA.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"

namespace {

struct Captions {
    const wchar_t* deny;
    const wchar_t* accept;
};
constexpr Captions kEnglish{L"I do &not accept", L"I &accept the agreement"};
constexpr Captions kCapitals{L"I do &Not accept", L"&Accept"};

// What the user sees, worked out apart from the dialog's own rule: the bottom of the last character
// that shows something lies within the box's text area.
bool LastLineShown(HWND text) {
    std::wstring all(static_cast<size_t>(GetWindowTextLengthW(text)) + 1, L'\0');
    all.resize(static_cast<size_t>(GetWindowTextW(text, all.data(), static_cast<int>(all.size()))));
    int last = eula::LastShownCharacter(all);
    if (last < 0) return true;
    LRESULT pos = SendMessageW(text, EM_POSFROMCHAR, static_cast<WPARAM>(last), 0);
    int y = static_cast<short>(HIWORD(pos));
    HDC dc = GetDC(text);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    RECT area{};
    SendMessageW(text, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    return y >= area.top && y + tm.tmHeight <= area.bottom;
}

std::wstring LongAgreement(int lines) {
    std::wstring text;
    for (int i = 1; i <= lines; ++i) text += L"Clause " + std::to_wstring(i) + L" of the licence agreement.\r\n";
    return text + L"\r\n";
}

class AgreementDialogTest : public ::testing::Test {
protected:
    void Prepare(const Captions& captions, const std::wstring& text) {
        PrepareRun(dir,
                   L"resFONTNAME=Tahoma\r\nresFONTNAMEBACKUP1=Arial\r\nresFONTSIZE=8\r\nresFONTBOLD=False\r\n"
                   L"resEULAREAD=Licence Agreement\r\nresEULADENY=" +
                       std::wstring(captions.deny) + L"\r\nresEULAACCEPT=" + captions.accept + L"\r\n",
                   L"Kestroval", L"Kestroval Update", L"Kestroval Update Message");
        TestRun().agreement.AgreementText = text;
    }

    // Shows the dialog until the script has closed it; false when the script did not get through.
    bool Show(UiScript& script) {
        script.Start(30000);
        answer = ShowAgreementDialog();
        script.Stop();
        return script.Done() && !script.TimedOut();
    }

    static HWND Accept(HWND dlg) { return GetDlgItem(dlg, IDC_EULA_ACCEPT); }
    static HWND Text(HWND dlg) { return GetDlgItem(dlg, IDC_EULA_TEXT); }

    ScratchDir dir;
    // How the last dialog shown ended.
    AgreementAnswer answer = AgreementAnswer::None;
    ScriptedSeam seam;
};

UiScript::Action Keys(std::initializer_list<WORD> keys) {
    std::vector<WORD> k(keys);
    return [k](HWND) {
        for (WORD vk : k) realkeys::Chord({vk});
    };
}

TEST_F(AgreementDialogTest, TabbingThroughSelectsNothingAndUnlocksNothing) {
    Prepare(kEnglish, LongAgreement(150));
    bool focusInText = false, lockedAfterTabs = false, selectionEmpty = false, stillAtTop = false;
    bool unlockedAtEnd = false;
    UiScript script;
    script.When(IDC_EULA_ACCEPT, [&](HWND dlg) { focusInText = GetFocus() == Text(dlg); }, 300)
        .When(IDC_EULA_ACCEPT, Keys({VK_TAB}), 0)
        .When(IDC_EULA_ACCEPT, Keys({VK_TAB}), 200)
        .When(IDC_EULA_ACCEPT,
              [&](HWND dlg) {
                  lockedAfterTabs = !IsWindowEnabled(Accept(dlg)) && GetFocus() == Text(dlg);
                  DWORD start = 0, end = 0;
                  SendMessageW(Text(dlg), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
                  selectionEmpty = start == end;
                  stillAtTop = SendMessageW(Text(dlg), EM_GETFIRSTVISIBLELINE, 0, 0) == 0;
              },
              400)
        .When(IDC_EULA_ACCEPT, [](HWND) { realkeys::Chord({VK_CONTROL, VK_END}); })
        .When(IDC_EULA_ACCEPT, [&](HWND dlg) { unlockedAtEnd = IsWindowEnabled(Accept(dlg)) != FALSE; }, 300)
        .When(IDC_EULA_ACCEPT, [](HWND) { realkeys::Chord({VK_MENU, 'A'}); });
    ASSERT_TRUE(Show(script)) << "steps run: " << script.StepsRun();
    EXPECT_TRUE(focusInText);
    EXPECT_TRUE(lockedAfterTabs);
    EXPECT_TRUE(selectionEmpty);
    EXPECT_TRUE(stillAtTop);
    EXPECT_TRUE(unlockedAtEnd);
    EXPECT_EQ(answer, AgreementAnswer::Accepted);
}

// Page by page or notch by notch: the button is locked exactly as long as the last line has not been
// shown in full, and stays unlocked once it has.
struct ScrollWay {
    const char* name;
    std::function<void(HWND text)> step;
    int steps;
};

void PrintTo(const ScrollWay& w, std::ostream* os) { *os << w.name; }

class AgreementScrollTest : public AgreementDialogTest, public ::testing::WithParamInterface<ScrollWay> {};

TEST_P(AgreementScrollTest, UnlocksWhenTheLastLineHasBeenShown) {
    Prepare(kEnglish, LongAgreement(90));
    std::vector<std::string> faults;
    int lockedSteps = 0;
    bool seen = false, unlocked = false;
    UiScript script;
    for (int i = 0; i <= GetParam().steps; ++i) {
        script.When(
            IDC_EULA_ACCEPT,
            [&, i](HWND dlg) {
                bool enabled = IsWindowEnabled(Accept(dlg)) != FALSE;
                seen = seen || LastLineShown(Text(dlg));
                if (enabled != seen)
                    faults.push_back("step " + std::to_string(i) + (enabled ? ": unlocked" : ": locked") +
                                     " with the last line " + (seen ? "shown" : "hidden") + ", first line " +
                                     std::to_string(SendMessageW(Text(dlg), EM_GETFIRSTVISIBLELINE, 0, 0)));
                if (!enabled) ++lockedSteps;
                unlocked = enabled;
                GetParam().step(Text(dlg));
            },
            150);
    }
    script.When(IDC_EULA_DENY, [](HWND) { realkeys::Chord({VK_MENU, 'N'}); });
    ASSERT_TRUE(Show(script)) << "steps run: " << script.StepsRun();
    for (const std::string& f : faults) ADD_FAILURE() << f;
    EXPECT_GT(lockedSteps, 1);
    EXPECT_TRUE(unlocked);
    EXPECT_EQ(answer, AgreementAnswer::Declined);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AgreementScrollTest,
    ::testing::Values(ScrollWay{"pageDown", [](HWND) { realkeys::Chord({VK_NEXT}); }, 8},
                      ScrollWay{"arrowDown", [](HWND) { realkeys::Chord({VK_DOWN}); }, 80},
                      ScrollWay{"wheel", [](HWND text) { realkeys::Wheel(text, -1); }, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AgreementDialogTest, AShortTextIsUnlockedAtOnce) {
    Prepare(kEnglish, L"Short licence.\r\n");
    bool unlocked = false;
    UiScript script;
    script.When(IDC_EULA_ACCEPT, [&](HWND dlg) { unlocked = IsWindowEnabled(Accept(dlg)) != FALSE; }, 300)
        .When(IDC_EULA_ACCEPT, [](HWND) { realkeys::Chord({VK_MENU, 'A'}); });
    ASSERT_TRUE(Show(script));
    EXPECT_TRUE(unlocked);
    EXPECT_EQ(answer, AgreementAnswer::Accepted);
}

// Alt with the letter, with or without Shift, presses the button whatever the case of its access letter;
// a locked button does not take it. (Cyrillic letters: the keys_quit_rus runs, with a Russian keyboard.)
struct AccessKey {
    const char* name;
    Captions captions;
    bool shift;
};

void PrintTo(const AccessKey& k, std::ostream* os) { *os << k.name; }

class AgreementAccessKeyTest : public AgreementDialogTest, public ::testing::WithParamInterface<AccessKey> {};

TEST_P(AgreementAccessKeyTest, AltAndTheLetterPressTheButtons) {
    const AccessKey& k = GetParam();
    Prepare(k.captions, LongAgreement(150));
    bool lockedTakesNothing = false;
    UiScript script;
    auto press = [&k](WORD letter) -> UiScript::Action {
        return [&k, letter](HWND) {
            if (k.shift)
                realkeys::Chord({VK_MENU, VK_SHIFT, letter});
            else
                realkeys::Chord({VK_MENU, letter});
        };
    };
    script.When(IDC_EULA_ACCEPT, press('A'), 300)
        .When(IDC_EULA_ACCEPT, [&](HWND dlg) { lockedTakesNothing = !IsWindowEnabled(Accept(dlg)); }, 300)
        .When(IDC_EULA_ACCEPT, [](HWND) { realkeys::Chord({VK_CONTROL, VK_END}); })
        .When(IDC_EULA_ACCEPT, press('A'), 300);
    ASSERT_TRUE(Show(script)) << "accept, steps run: " << script.StepsRun();
    EXPECT_TRUE(lockedTakesNothing);
    EXPECT_EQ(answer, AgreementAnswer::Accepted);

    TestRun().agreement.AgreementText = LongAgreement(150);
    UiScript deny;
    deny.When(IDC_EULA_DENY, press('N'), 300);
    ASSERT_TRUE(Show(deny)) << "deny";
    EXPECT_EQ(answer, AgreementAnswer::Declined);
}

INSTANTIATE_TEST_SUITE_P(Scripts, AgreementAccessKeyTest,
                         ::testing::Values(AccessKey{"small", kEnglish, false}, AccessKey{"smallShift", kEnglish, true},
                                           AccessKey{"capital", kCapitals, false},
                                           AccessKey{"capitalShift", kCapitals, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
