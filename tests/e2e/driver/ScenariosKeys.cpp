// The keyboard as users of the platform know it, typed as real keys on the run's display: Enter
// presses the focused button, Tab goes through a dialog in the order its controls are on screen, and
// the search dialog's buttons are on only when they can do something.
#include "FileChecks.h"
#include "ScenariosRun.h"
#include "Text.h"
#include "Transcript.h"
#include "ui/ControlIds.h"

namespace kud {
namespace {

using namespace run;

int FocusId(HWND window) {
    HWND focus = FocusedControl(window);
    return focus ? GetDlgCtrlID(focus) : 0;
}

void ExpectFocus(HWND window, int id, const std::wstring& what) {
    const int focus = FocusId(window);
    Expect(focus == id, Printf(L"%ls: the focus is on control %d, not on %d", what.c_str(), focus, id));
}

// Esc or the Exit button's access key asks; Yes ends the run with message I.
void QuitByKeys(Run& run, const std::wstring& keys, const std::wstring& what) {
    run.ctx.XKeys(keys, what);
    MessageBoxInfo question = ExpectMessage(run.ctx, run.QuestionA());
    run.ctx.Answer(question, IDYES);
    run.EndsWith(run.MessageI());
}

// --tabs N: Tab presses from the first language to the row's language (--language), which Enter then
// chooses: the welcome dialog comes in that language.
KUD_SCENARIO(language_enter, L"Enter in the language dialog chooses the language the focus is on") {
    Run run(ctx);
    const int tabs = std::stoi(ctx.Param(L"tabs", L"0"));
    ctx.StartApp();
    HWND lang = WaitLanguageDialog(ctx);
    for (int i = 0; i < tabs; ++i) ctx.XKeys(L"Tab", L"Tab in the language dialog");
    ExpectFocus(lang, run.language.id, Printf(L"after %d Tab presses in the language dialog", tabs));
    ctx.Snap(L"language-focus");
    ctx.XKeys(L"Return", L"Enter on the focused language");
    run.main = WaitMainWindow(ctx, run.title);
    HWND welcome = WaitWelcomeDialog(ctx, run.title);
    ctx.Snap(L"welcome");
    ExpectText(L"the welcome dialog's Exit button", run.Text(L"resBTNEXIT"),
               ctx.ControlOf(welcome, IDC_WELCOME_EXIT, L"the welcome dialog").text);
    QuitByKeys(run, L"Escape", L"Esc in the welcome dialog");
}

// Tab and Shift+Tab in the destination dialog: the boxes from top to bottom, then the buttons; the
// program list is passed by.
KUD_SCENARIO(path_tab_order, L"Tab in the destination dialog follows the screen and passes the program list by") {
    Run run(ctx);
    run.StartToWelcomeOk();
    HWND begin = run.WaitBegin();
    const std::wstring chdir = ctx.ControlOf(begin, IDC_BEGIN_CHDIR, L"the begin dialog").text;
    ctx.XKeys(L"alt+" + AccessKeyName(chdir), L"the access key of " + Quoted(chdir));
    HWND path = run.WaitDialog(run.Text(L"resCHANGEDIR"), IDC_PATH_TXTPATH, kWindowMs, L"the destination dialog");
    ctx.Snap(L"destination");
    const int order[] = {IDC_PATH_TXTPATH, IDC_PATH_DIRS, IDC_PATH_DRIVES, IDC_PATH_OK, IDC_PATH_CANCEL, IDC_PATH_TXTPATH};
    ExpectFocus(path, order[0], L"the destination dialog as it opens");
    for (size_t i = 1; i < std::size(order); ++i) {
        ctx.XKeys(L"Tab", L"Tab in the destination dialog");
        ExpectFocus(path, order[i], Printf(L"after %zu Tab presses in the destination dialog", i));
    }
    for (size_t i = std::size(order) - 1; i-- > 0;) {
        ctx.XKeys(L"shift+Tab", L"Shift+Tab in the destination dialog");
        ExpectFocus(path, order[i], L"Shift+Tab in the destination dialog");
    }
    ctx.XKeys(L"Escape", L"Esc in the destination dialog");
    begin = run.WaitBegin(L"the begin dialog after the destination dialog");
    QuitByKeys(run, L"alt+" + AccessKeyName(ctx.ControlOf(begin, IDC_BEGIN_EXIT, L"the begin dialog").text),
               L"the begin dialog's Exit key");
}

// The search without an App Paths entry finds the installation on E:, offered with the focus on OK;
// Tab reaches the stop button, which now says that it leaves the hit unused; OK's access key accepts.
KUD_SCENARIO(search_keys, L"the search dialog by keys: its buttons are on only for a hit and say what they do") {
    Run run(ctx);
    Expect(DirectoryExists(L"E:\\"), L"the row needs the set-up step drive=E");
    InstallPlan plan;
    plan.appDir = L"E:\\Apps\\Kestroval\\";
    plan.appPaths = false;
    MakeInstallation(ctx, plan);
    run.StartToWelcomeOk();
    run.WaitBegin();
    ctx.XKeys(L"Return", L"the begin dialog's install button");
    HWND find = run.WaitDialog(run.Text(L"resKESTROVAL"), IDC_FIND_STOP, kWindowMs, L"the search dialog");
    const std::wstring what = L"the search dialog";
    // The buttons first, then the box: the hit is shown before the buttons go on.
    const bool okOn = ctx.ControlOf(find, IDC_FIND_STOP, what).enabled;
    const bool nextOn = ctx.ControlOf(find, IDC_FIND_WEITER, what).enabled;
    const std::wstring stopText = ctx.ControlOf(find, IDC_FIND_CANCEL, what).text;
    if (ctx.ControlOf(find, IDC_FIND_TEXT2, what).text.empty()) {
        Expect(!okOn && !nextOn, L"OK or Find Next is enabled while nothing has been found");
        ExpectText(L"the stop button while searching", run.Text(L"resSTOPSEARCH"), stopText);
    } else {
        Log().Line(L"the hit came before the search dialog could be read while it searched");
    }
    run.WaitControlText(find, IDC_FIND_TEXT2, 60000, L"the search's first hit",
                        [](const std::wstring& t) { return !t.empty(); });
    ctx.Snap(L"search-hit");
    ExpectFocus(find, IDC_FIND_STOP, L"the search dialog with a hit");
    const ControlInfo ok = ctx.ControlOf(find, IDC_FIND_STOP, what);
    Expect(ok.enabled && ctx.ControlOf(find, IDC_FIND_WEITER, what).enabled, L"OK or Find Next is off with a hit");
    ExpectText(L"OK with a hit", run.Text(L"resFINDOK"), ok.text);
    Expect(ok.text.find(L'&') != std::wstring::npos, L"OK has no access key: " + Quoted(ok.text));
    ExpectText(L"the stop button with a hit", run.Text(L"resFINDDONTUSE"),
               ctx.ControlOf(find, IDC_FIND_CANCEL, what).text);
    for (int i = 0; i < 4 && FocusId(find) != IDC_FIND_CANCEL; ++i) ctx.XKeys(L"Tab", L"Tab in the search dialog");
    ExpectFocus(find, IDC_FIND_CANCEL, L"Tab from OK to the stop button");
    ctx.XKeys(L"alt+" + AccessKeyName(ok.text), L"OK's access key");
    run.Agreement(true);
    run.EndsWith(run.MessageS(), 60000);
    ctx.Step(L"checking the installation the hit named");
    Expect(FileExists(plan.appDir + L"NOTE.TXT"), L"NOTE.TXT was not installed where the hit was: " + plan.appDir);
}

}  // namespace
}  // namespace kud
