// Runs that end before the update is complete: the agreement declined, the copy dialog's Cancel during
// the data update, and a run-time error that reaches the driver's error handler. Each checks what the
// run left in the installation.
#include <algorithm>

#include "FileChecks.h"
#include "ScenariosRun.h"
#include "Text.h"
#include "Transcript.h"
#include "dialogs/ControlIds.h"

namespace kud {
namespace {

using namespace run;

// The installation's files that differ from the snapshot, as the manifest names them, sorted.
std::vector<std::wstring> ChangesSince(const TreeManifest& before, const std::wstring& dir) {
    TreeManifest now;
    now.Scan(dir);
    std::vector<std::wstring> changes = now.Differences(before);
    std::sort(changes.begin(), changes.end());
    return changes;
}

void ExpectChanges(const std::vector<std::wstring>& changes, std::vector<std::wstring> expected) {
    std::sort(expected.begin(), expected.end());
    ExpectText(L"the changes in the installation", Join(expected, L", "), Join(changes, L", "));
}

HWND BeginAndInstall(Run& run, bool backup) {
    HWND begin = run.WaitBegin();
    if (backup)
        run.ctx.Click(begin, IDC_BEGIN_CHECK1, L"the backup option");
    run.ctx.Click(begin, IDC_BEGIN_INSTALL, L"the install button");
    return begin;
}

KUD_SCENARIO(agreement_declined, L"declining the agreement ends the run before any data file changes") {
    const std::wstring backupParam = ctx.Param(L"backup", L"no");
    const bool backup = backupParam == L"yes";
    Expect(backup || backupParam == L"no", L"--backup takes yes or no");
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::wstring& app = inst.plan.appDir;
    TreeManifest before;
    Expect(before.Scan(app), L"cannot read the installation " + app);

    run.StartToWelcomeOk();
    BeginAndInstall(run, backup);
    run.Agreement(false);
    MessageBoxInfo box = ExpectMessage(
        ctx, Message(L"the interrupted message",
                     ReplacePlaceholder(run.Text(L"resINTERRUPTED"), L"|1", run.medium.SetupValue(L"Title")),
                     run.Text(L"resSETMSG"), {IDOK}, IDOK, 1));
    ctx.Snap(L"interrupted");
    ctx.Answer(box, IDOK);
    run.EndsWith(run.MessageF());

    ctx.Step(L"checking the installation");
    // The agreement was installed to be shown; update.log goes before anything else. Nothing more.
    ExpectChanges(ChangesSince(before, app), {L"extra note.txt", L"missing update.log"});
    std::wstring why;
    Expect(FilesEqual(app + L"NOTE.TXT", ctx.opt.medium + L"lan\\eula.eng", &why), L"NOTE.TXT: " + why);
    if (backup) {
        for (const wchar_t* d : {L"data\\calibers", L"data\\powders", L"data\\bullets", L"data\\weapons",
                                 L"data\\targets", L"data\\pictures\\propell", L"data\\user", L"data\\drag",
                                 L"data\\wind"})
            Expect(DirectoryExists(app + L"BACKUP00\\" + d), L"the backup tree lacks BACKUP00\\" + std::wstring(d));
    } else {
        Expect(!DirectoryExists(app + L"BACKUP00"), L"BACKUP00 was made without the backup option");
    }
}

bool InBulk(const std::wstring& text) { return text.find(L"\\data\\pictures\\bulk") != std::wstring::npos; }

// A run ended during the pictures (row 10): the rows before are installed, the pictures in part,
// nothing after them is touched.
void CheckStoppedInPictures(Context& ctx, const Installation& inst, const std::wstring& shown) {
    const std::wstring& app = inst.plan.appDir;
    ctx.Step(L"checking the installation");
    std::vector<std::wstring> faults;
    size_t installed = 0, left = 0;
    for (const DataRow& r : DataRows()) {
        const std::wstring dir = r.row <= 2 ? app : inst.dataRoot + r.subdir;
        for (const std::wstring& name : FilesOf(ctx.opt.medium + r.subdir, r.onMedium)) {
            const std::wstring path = dir + BaseName(name) + r.installed;
            std::string now;
            const bool present = ReadFileBytes(path, now);
            const bool isNew = present && now == InstalledContent(ctx, r, name);
            auto old = inst.old.find(Lower(path));
            const bool untouched = old == inst.old.end() ? !present : (present && now == old->second);
            if (r.row < 10 && !isNew)
                faults.push_back(Printf(L"row %d ran before the Cancel but did not install ", r.row) + path);
            if (r.row == 10) {
                if (isNew)
                    ++installed;
                else if (untouched)
                    ++left;
                else
                    faults.push_back(L"a picture was damaged: " + path);
            }
            if (r.row > 10 && !untouched)
                faults.push_back(Printf(L"row %d came after the Cancel but changed ", r.row) + path);
        }
    }
    if (installed == 0 || left == 0)
        faults.push_back(Printf(L"expected the pictures to be partly updated, got %zu installed and %zu untouched",
                                installed, left));
    Log().Line(Printf(L"pictures: %zu installed, %zu untouched; last shown %ls", installed, left, shown.c_str()));
    if (!faults.empty())
        Fail(Join(faults, L"; "));
}

KUD_SCENARIO(copy_cancel, L"Cancel in the copy dialog during the data update: No goes on, Yes ends the run") {
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::wstring pictures = ctx.opt.medium + L"data\\pictures\\";
    const size_t bulk = FilesOf(pictures, L".jpg").size();
    Expect(bulk >= 200, Printf(L"the medium has %zu pictures: the row needs a few hundred (gen=...)", bulk));

    run.StartToWelcomeOk();
    BeginAndInstall(run, false);
    HWND copy = run.WaitDialog(run.title, IDC_COPY_EXIT, 30000, L"the copy dialog");
    ExpectText(L"copy dialog label", run.Text(L"resLBLDESTFILE"), ctx.ControlOf(copy, IDC_COPY_LBLCOPY, L"the copy dialog").text);
    ExpectText(L"copy dialog button", run.Text(L"resBTNCANCEL"), ctx.ControlOf(copy, IDC_COPY_EXIT, L"the copy dialog").text);
    run.Agreement(true);

    std::wstring shown = run.WaitControlText(copy, IDC_COPY_LBLDESTFILE, 60000, L"the update of the pictures", InBulk);
    ctx.Snap(L"copying");
    ctx.Click(copy, IDC_COPY_EXIT, L"Cancel of the copy dialog");
    MessageBoxInfo box = ExpectMessage(ctx, run.QuestionA());
    ctx.Answer(box, IDNO);
    // No: the update goes on with the next files.
    const std::wstring before = ctx.ControlOf(copy, IDC_COPY_LBLDESTFILE, L"the copy dialog").text;
    run.WaitControlText(copy, IDC_COPY_LBLDESTFILE, 15000, L"the update to go on after No",
                        [&before](const std::wstring& t) { return t != before && InBulk(t); });
    ctx.Click(copy, IDC_COPY_EXIT, L"Cancel of the copy dialog again");
    box = ExpectMessage(ctx, run.QuestionA());
    ctx.Answer(box, IDYES);
    run.EndsWith(run.MessageI());

    CheckStoppedInPictures(ctx, inst, shown);
}

// The xdotool name of the key that types the access letter of a caption on the keyboard of its language:
// the small letter, as typed without Shift.
std::wstring AccessKeyName(const std::wstring& caption) {
    static const wchar_t* const kCyrillic[] = {
        L"a",  L"be", L"ve",     L"ghe",   L"de",       L"ie",    L"zhe",      L"ze", L"i",  L"shorti", L"ka",
        L"el", L"em", L"en",     L"o",     L"pe",       L"er",    L"es",       L"te", L"u",  L"ef",     L"ha",
        L"tse", L"che", L"sha",  L"shcha", L"hardsign", L"yeru",  L"softsign", L"e",  L"yu", L"ya"};
    size_t amp = caption.find(L'&');
    Expect(amp != std::wstring::npos && amp + 1 < caption.size(), L"the caption " + Quoted(caption) + L" has no access key");
    wchar_t c = caption[amp + 1];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c >= L'a' && c <= L'z') return std::wstring(1, c);
    if (c >= 0x0410 && c <= 0x042F) c = static_cast<wchar_t>(c + 0x20);
    if (c >= 0x0430 && c <= 0x044F) return std::wstring(L"Cyrillic_") + kCyrillic[c - 0x0430];
    Fail(L"no key name for the access letter of " + Quoted(caption));
}

bool WaitEnabled(Context& ctx, HWND window, int id, DWORD ms) {
    DWORD until = GetTickCount() + ms;
    while (!ctx.ControlOf(window, id, L"the dialog").enabled) {
        if (GetTickCount() > until) return false;
        Sleep(50);
    }
    return true;
}

// Everything after the welcome dialog with the keyboard alone, through real key events on the display:
// the begin dialog, the agreement (Tab does not unlock it, reading to the end does, the access key
// accepts) and the copy dialog, which must have the keyboard back after the agreement so that Esc asks
// whether to quit, and again after the question was answered No.
KUD_SCENARIO(keyboard_quit, L"keyboard only: the agreement read and accepted with keys, Esc in the copy dialog quits") {
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const size_t bulk = FilesOf(ctx.opt.medium + L"data\\pictures\\", L".jpg").size();
    Expect(bulk >= 200, Printf(L"the medium has %zu pictures: the row needs a few hundred (gen=...)", bulk));

    run.StartToWelcomeOk();
    run.WaitBegin();
    ctx.XKeys(L"Return", L"the begin dialog's install button");
    HWND copy = run.WaitDialog(run.title, IDC_COPY_EXIT, 30000, L"the copy dialog");
    HWND eula = run.WaitDialog(run.Text(L"resEULAREAD"), IDC_EULA_ACCEPT, 30000, L"the agreement dialog");
    const std::wstring accept = ctx.ControlOf(eula, IDC_EULA_ACCEPT, L"the agreement").text;
    ExpectText(L"accept button", run.Text(L"resEULAACCEPT"), accept);
    Expect(!ctx.ControlOf(eula, IDC_EULA_ACCEPT, L"the agreement").enabled,
           L"the accept button is enabled before the text was read");
    ctx.XKeys(L"Tab Tab", L"twice Tab: into the deny button and back into the text");
    Sleep(500);  // several ticks of the agreement's timer
    Expect(!ctx.ControlOf(eula, IDC_EULA_ACCEPT, L"the agreement").enabled,
           L"two Tab presses enabled the accept button");
    ctx.Snap(L"agreement-after-tabs");
    ctx.XKeys(L"ctrl+End", L"to the end of the agreement");
    Expect(WaitEnabled(ctx, eula, IDC_EULA_ACCEPT, 3000), L"the accept button stays disabled at the end of the text");
    ctx.Snap(L"agreement-at-end");
    ctx.XKeys(L"alt+" + AccessKeyName(accept), L"the accept button's access key");
    DWORD until = GetTickCount() + 10000;
    while (IsWindow(eula) && IsWindowVisible(eula)) {
        Expect(GetTickCount() < until, L"the access key of " + Quoted(accept) + L" did not accept the agreement");
        Sleep(50);
    }

    std::wstring shown = run.WaitControlText(copy, IDC_COPY_LBLDESTFILE, 60000, L"the update of the pictures", InBulk);
    HWND focus = FocusedControl(copy);
    Log().Line(Printf(L"the copy dialog is %ls, focus on control %d",
                      GetForegroundWindow() == copy ? L"in front" : L"not in front", focus ? GetDlgCtrlID(focus) : 0));
    ctx.Snap(L"copying");
    ctx.XKeys(L"Escape", L"Esc in the copy dialog");
    MessageBoxInfo box = ExpectMessage(ctx, run.QuestionA());
    ctx.XKeys(L"Return", L"the question's default button No");
    const std::wstring before = ctx.ControlOf(copy, IDC_COPY_LBLDESTFILE, L"the copy dialog").text;
    run.WaitControlText(copy, IDC_COPY_LBLDESTFILE, 15000, L"the update to go on after No",
                        [&before](const std::wstring& t) { return t != before && InBulk(t); });
    ctx.XKeys(L"Escape", L"Esc in the copy dialog again");
    box = ExpectMessage(ctx, run.QuestionA());
    ctx.Answer(box, IDYES);
    run.EndsWith(run.MessageI());
    CheckStoppedInPictures(ctx, inst, shown);
}

KUD_SCENARIO(error_handler, L"a run-time error reaches the driver's handler: Retry, Cancel with No, then Cancel with Yes") {
    const std::wstring errorText = ctx.Param(L"error");
    Expect(!errorText.empty(), L"the scenario needs --error TEXT (the text of the run-time error)");
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::wstring& app = inst.plan.appDir;
    TreeManifest before;
    Expect(before.Scan(app), L"cannot read the installation " + app);

    run.StartToWelcomeOk();
    BeginAndInstall(run, true);
    const ExpectedMessage handler = run.HandlerMessage(ReplacePlaceholder(errorText, L"_", L" "));
    MessageBoxInfo box = ExpectMessage(ctx, handler);
    ctx.Snap(L"error-handler");
    ctx.Answer(box, IDRETRY);
    box = ExpectMessage(ctx, handler);
    ctx.Answer(box, IDCANCEL);
    box = ExpectMessage(ctx, run.QuestionB());
    ctx.Snap(L"question-b");
    ctx.Answer(box, IDNO);
    box = ExpectMessage(ctx, handler);
    ctx.Answer(box, IDCANCEL);
    box = ExpectMessage(ctx, run.QuestionB());
    ctx.Answer(box, IDYES);
    run.EndsWith(run.MessageI());

    ctx.Step(L"checking the installation");
    ExpectChanges(ChangesSince(before, app), {L"missing update.log"});
    Expect(!DirectoryExists(app + L"BACKUP00"), L"BACKUP00 was made although the run stopped before the backup");
}

}  // namespace
}  // namespace kud
