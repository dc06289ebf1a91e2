// The walk-through of the README's run command: a whole update of the sample installation that the
// run command has set up, with a screenshot of every dialog on the way.
#include "KUpdate.h"
#include "Text.h"
#include "Transcript.h"
#include "ui/ControlIds.h"

namespace kud {
namespace {

using namespace ku;

KUD_SCENARIO(sample_walkthrough, L"the sample update, every dialog photographed") {
    // --button names the language dialog's button, so the walk can be made in every language.
    const LanguageButton& button = ButtonNamed(ctx.Param(L"button", L"usengl"));
    const wchar_t* lang = button.languageFile;
    Medium medium(ctx.opt.medium);
    const std::wstring title = medium.SetupTitle(lang);
    ctx.StartApp();
    HWND lan = WaitLanguageDialog(ctx);
    ctx.Snap(L"language");
    ChooseLanguage(ctx, lan, button);
    WaitMainWindow(ctx, title);
    HWND welcome = WaitWelcomeDialog(ctx, title);
    ctx.Snap(L"welcome");
    ctx.Click(welcome, IDC_WELCOME_OK, L"OK of the welcome dialog");

    HWND begin = WaitDialogWith(ctx, title, IDC_BEGIN_INSTALL, kWindowMs, L"the begin dialog");
    ctx.Click(begin, IDC_BEGIN_CHECK1, L"the backup option");
    ctx.Snap(L"begin");
    ctx.Click(begin, IDC_BEGIN_CHDIR, L"Change Directory");
    HWND path = WaitDialogWith(ctx, medium.Text(lang, L"resCHANGEDIR"), IDC_PATH_TXTPATH, kWindowMs,
                               L"the destination dialog");
    ctx.Snap(L"destination");
    ctx.Click(path, IDC_PATH_CANCEL, L"Cancel of the destination dialog");
    begin = WaitDialogWith(ctx, title, IDC_BEGIN_INSTALL, kWindowMs, L"the begin dialog again");
    ctx.Click(begin, IDC_BEGIN_INSTALL, L"the install button");

    HWND eula = WaitDialogWith(ctx, medium.Text(lang, L"resEULAREAD"), IDC_EULA_ACCEPT, 30000, L"the agreement");
    ctx.Snap(L"agreement");
    SendMessageTimeoutW(FindControl(eula, IDC_EULA_TEXT), WM_VSCROLL, SB_BOTTOM, 0, SMTO_ABORTIFHUNG, 2000, nullptr);
    DWORD until = GetTickCount() + 5000;
    while (!ctx.ControlOf(eula, IDC_EULA_ACCEPT, L"the agreement").enabled && GetTickCount() < until) Sleep(100);
    ctx.Snap(L"agreement-read");
    ctx.Click(eula, IDC_EULA_ACCEPT, L"the accept button");

    ExpectedMessage success;
    success.what = L"message S";
    success.texts = {medium.Titled(lang, L"resSUCCESS")};
    success.title = title;
    success.buttons = {IDOK};
    MessageBoxInfo done = ExpectMessage(ctx, success, 120000);
    ctx.Snap(L"success");
    ctx.Answer(done, IDOK);
    ctx.ExpectExit(15000, L"the success message");
}

}  // namespace
}  // namespace kud
