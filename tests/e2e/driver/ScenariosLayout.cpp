// A whole run in the row's language, walked through every dialog it can reach: each text must fit the
// control it is shown in (Layout.h says how the driver measures), and each access key of a dialog must
// do what its control does, typed as real keys on the display (with keymap=ru, the Cyrillic letters on
// a Russian keyboard).
#include "FileChecks.h"
#include "Layout.h"
#include "ScenariosRun.h"
#include "Text.h"
#include "Transcript.h"
#include "dialogs/ControlIds.h"

namespace kud {
namespace {

using namespace run;

const wchar_t* const kAppDir = L"E:\\Apps\\Kestroval\\";
const wchar_t* const kTempOnShare = L"\\\\server\\share\\tmp";

void AltKey(Context& ctx, HWND window, int id, const std::wstring& what) {
    const std::wstring caption = ctx.ControlOf(window, id, what).text;
    ctx.XKeys(L"alt+" + AccessKeyName(caption), L"the access key of " + Quoted(caption) + L" in " + what);
}

int FocusId(HWND window) {
    HWND focus = FocusedControl(window);
    return focus ? GetDlgCtrlID(focus) : 0;
}

// A label's access key puts the focus into the control it names.
void ExpectLabelKeyFocuses(Context& ctx, HWND window, int label, int target, const std::wstring& what) {
    AltKey(ctx, window, label, what);
    const int focus = FocusId(window);
    Expect(focus == target, Printf(L"the access key of %ls in %ls put the focus on control %d, not on %d",
                                   Quoted(ctx.ControlOf(window, label, what).text).c_str(), what.c_str(), focus, target));
}

void ExpectCheckKeyToggles(Context& ctx, HWND window, int id, const std::wstring& what) {
    const int before = ctx.ControlOf(window, id, what).checked;
    AltKey(ctx, window, id, what);
    const int after = ctx.ControlOf(window, id, what).checked;
    Expect(after != before, L"the access key of " + Quoted(ctx.ControlOf(window, id, what).text) + L" in " + what +
                                L" did not change the option");
    AltKey(ctx, window, id, what);
    Expect(ctx.ControlOf(window, id, what).checked == before, L"the access key of the option in " + what +
                                                                  L" did not change it back");
}

// An Exit button's access key asks whether to quit; No (the default, by Enter) leaves the dialog up.
void ExpectExitKeyAsks(Run& run, HWND window, int exitId, const std::wstring& what) {
    Context& ctx = run.ctx;
    AltKey(ctx, window, exitId, what);
    ExpectMessage(ctx, run.QuestionA());
    ctx.Snap(L"question-a");
    ctx.XKeys(L"Return", L"the question's default button No");
    ctx.ExpectStays(window, 300, what + L" after No");
}

KUD_SCENARIO(texts_fit, L"a run in the row's language: every text fits its control, every access key works") {
    Run run(ctx);
    Expect(DirectoryExists(L"E:\\"), L"the row needs the set-up step drive=E");
    Expect(DirectoryExists(L"\\\\server\\share\\"), L"the row needs the set-up step share=server/share");
    InstallPlan plan;
    plan.appDir = kAppDir;  // without an App Paths entry: the run searches, and the search dialog is shown
    plan.appPaths = false;
    MakeInstallation(ctx, plan);
    // TMP on a share: its free space cannot be read, which brings up the disk space dialog.
    Expect(SetEnvironmentVariableW(L"TMP", kTempOnShare) != FALSE, L"cannot set TMP");
    const LanguageFontChoice font = LanguageFontOf(run.medium, run.language.languageFile);
    Log().Line(Printf(L"measuring with %ls at %d dpi", font.Describe().c_str(), ScreenDpi()));

    ctx.StartApp();
    ChooseLanguage(ctx, WaitLanguageDialog(ctx), run.language);
    run.main = WaitMainWindow(ctx, run.title);
    HWND welcome = WaitWelcomeDialog(ctx, run.title);
    ctx.Snap(L"welcome");
    ExpectTextsFit(ctx, welcome, L"the welcome dialog", font, {IDC_WELCOME_LBLWELCOME});
    ExpectExitKeyAsks(run, welcome, IDC_WELCOME_EXIT, L"the welcome dialog");
    ctx.Click(welcome, IDC_WELCOME_OK, L"the welcome dialog's OK");

    HWND begin = run.WaitBegin();
    ctx.Snap(L"begin");
    ExpectTextsFit(ctx, begin, L"the begin dialog", font, {IDC_BEGIN_LBLINSTALLMSG});
    ExpectCheckKeyToggles(ctx, begin, IDC_BEGIN_CHECK1, L"the begin dialog");
    ExpectExitKeyAsks(run, begin, IDC_BEGIN_EXIT, L"the begin dialog");
    AltKey(ctx, begin, IDC_BEGIN_CHDIR, L"the begin dialog");

    const std::wstring pathWhat = L"the destination dialog";
    HWND path = run.WaitDialog(run.Text(L"resCHANGEDIR"), IDC_PATH_TXTPATH, kWindowMs, pathWhat);
    ctx.Snap(L"destination");
    ExpectTextsFit(ctx, path, pathWhat, font);
    ExpectLabelKeyFocuses(ctx, path, IDC_PATH_LBLDIRS, IDC_PATH_DIRS, pathWhat);
    ExpectLabelKeyFocuses(ctx, path, IDC_PATH_LBLDRIVES, IDC_PATH_DRIVES, pathWhat);
    ExpectLabelKeyFocuses(ctx, path, IDC_PATH_LBLPATH, IDC_PATH_TXTPATH, pathWhat);
    ctx.XKeys(L"Escape", L"Esc in the destination dialog");
    begin = run.WaitBegin(L"the begin dialog after the destination dialog");
    ctx.Click(begin, IDC_BEGIN_INSTALL, L"the install button");

    HWND dsk = FreeSpaceUnreadable(run);
    ExpectTextsFit(ctx, dsk, L"the disk space dialog", font);
    ExpectExitKeyAsks(run, dsk, IDC_DSK_EXIT, L"the disk space dialog");
    AltKey(ctx, dsk, IDC_DSK_CHGDRV, L"the disk space dialog");
    begin = run.WaitBegin(L"the begin dialog after Change Drive");
    ctx.Click(begin, IDC_BEGIN_INSTALL, L"the install button");
    dsk = FreeSpaceUnreadable(run);
    AltKey(ctx, dsk, IDC_DSK_INSTALL, L"the disk space dialog");

    AcceptSearchHit(run, kAppDir, [&](HWND find) {
        ExpectTextsFit(ctx, find, L"the search dialog", font);
        // While it searches, the dialog shows its wait text in the same label.
        ExpectTextFits(ctx, find, IDC_FIND_LABEL3, run.Text(L"resPLEASEWAIT"), L"the search dialog", font);
    });

    // The copy dialog is up behind the agreement; once the agreement is accepted the files of this small
    // medium are copied within moments, so its texts are measured now.
    HWND copy = run.WaitDialog(run.title, IDC_COPY_EXIT, 30000, L"the copy dialog");
    ExpectSizedToText(ctx, copy, IDC_COPY_LBLCOPY, L"the copy dialog", font);
    ExpectTextsFit(ctx, copy, L"the copy dialog", font);
    HWND eula = run.WaitDialog(run.Text(L"resEULAREAD"), IDC_EULA_ACCEPT, 30000, L"the agreement dialog");
    ctx.Snap(L"agreement");
    ExpectTextsFit(ctx, eula, L"the agreement dialog", font);
    ctx.XKeys(L"ctrl+End", L"to the end of the agreement");
    DWORD until = GetTickCount() + 5000;
    while (!ctx.ControlOf(eula, IDC_EULA_ACCEPT, L"the agreement").enabled) {
        Expect(GetTickCount() < until, L"the accept button stays disabled at the end of the agreement");
        Sleep(50);
    }
    ctx.Snap(L"agreement-read");
    AltKey(ctx, eula, IDC_EULA_ACCEPT, L"the agreement dialog");
    run.EndsWith(run.MessageS(), 60000);
}

}  // namespace
}  // namespace kud
