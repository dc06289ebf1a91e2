// Runs that end before the update is complete: the agreement declined, the copy dialog's Cancel during
// the data update, and a run-time error that reaches the driver's error handler. Each checks what the
// run left in the installation.
#include <algorithm>

#include "FileChecks.h"
#include "ScenariosRun.h"
#include "Text.h"
#include "Transcript.h"
#include "ui/ControlIds.h"

namespace kud {
namespace {

using namespace run;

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

KUD_SCENARIO(agreement_declined, L"declining the agreement ends the run with message I before any data file changes") {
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
    // The user's own choice: message I once, and no word of an error.
    ExpectedMessage declined = run.MessageI();
    declined.exitCode = 2;  // ended by the user
    run.EndsWith(declined);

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
    // Files were replaced by now: the question says they would stay partly updated.
    MessageBoxInfo box = ExpectMessage(ctx, run.QuestionQuitChanged(false));
    ctx.Answer(box, IDNO);
    // No: the update goes on with the next files.
    const std::wstring before = ctx.ControlOf(copy, IDC_COPY_LBLDESTFILE, L"the copy dialog").text;
    run.WaitControlText(copy, IDC_COPY_LBLDESTFILE, 15000, L"the update to go on after No",
                        [&before](const std::wstring& t) { return t != before && InBulk(t); });
    ctx.Click(copy, IDC_COPY_EXIT, L"Cancel of the copy dialog again");
    box = ExpectMessage(ctx, run.QuestionQuitChanged(false));
    ctx.Answer(box, IDYES);
    // Without a backup nothing can be undone: the closing message says how many files already changed.
    EndsPartlyUpdated(ctx, run, inst);

    CheckStoppedInPictures(ctx, inst, shown);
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
    MessageBoxInfo box = ExpectMessage(ctx, run.QuestionQuitChanged(false));
    ctx.XKeys(L"Return", L"the question's default button No");
    const std::wstring before = ctx.ControlOf(copy, IDC_COPY_LBLDESTFILE, L"the copy dialog").text;
    run.WaitControlText(copy, IDC_COPY_LBLDESTFILE, 15000, L"the update to go on after No",
                        [&before](const std::wstring& t) { return t != before && InBulk(t); });
    ctx.XKeys(L"Escape", L"Esc in the copy dialog again");
    box = ExpectMessage(ctx, run.QuestionQuitChanged(false));
    ctx.Answer(box, IDYES);
    EndsPartlyUpdated(ctx, run, inst);
    CheckStoppedInPictures(ctx, inst, shown);
}

// A value of SETUP.LST that the run cannot use: named with its key before any window of the run is up,
// then the fatal end; the installation is not touched.
KUD_SCENARIO(setup_value_invalid, L"an invalid [Setup] value is named with its key and ends the run before anything changes") {
    const std::wstring key = ctx.Param(L"key");
    Expect(!key.empty(), L"the scenario needs --key NAME (the [Setup] key the row spoils)");
    Run run(ctx);
    const std::wstring value = run.medium.SetupValue(key);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::wstring& app = inst.plan.appDir;
    TreeManifest before;
    Expect(before.Scan(app), L"cannot read the installation " + app);

    ctx.StartApp();
    HWND lang = WaitLanguageDialog(ctx);
    ChooseLanguage(ctx, lang, ButtonNamed(L"usengl"));
    std::vector<std::wstring> texts;
    for (const std::wstring& path : run.medium.PathSpellings(L"SETUP.LST"))
        texts.push_back(ReplacePlaceholder(run.Text(L"resSETUPVALUE"), L"|1", key) + L"\r\n" + key + L"=" + value +
                        L"\r\n" + path);
    MessageBoxInfo box =
        ExpectMessage(ctx, {L"the invalid-value message", texts, run.Text(L"resSETMSG"), true, {IDOK}, IDOK, 1});
    ctx.ExpectOnlyWindow(box.hwnd, L"the invalid-value message");
    ctx.Snap(L"invalid-value");
    ctx.Answer(box, IDOK);
    ExpectedMessage failed = run.MessageF();
    failed.exitCode = 3;  // ended by a fault
    run.EndsWith(failed);

    ctx.Step(L"checking the installation");
    ExpectChanges(ChangesSince(before, app), {});
}

// No App Paths entry and nothing in the default folder: the search finds nothing (or is stopped), and
// the run asks before it would fill a folder without the program with a data tree.
KUD_SCENARIO(search_without_hit, L"a search without a hit asks before updating a folder without the program") {
    const std::wstring how = ctx.Param(L"search", L"stop");
    const std::wstring answer = ctx.Param(L"answer", L"no");
    Expect(how == L"stop" || how == L"finish", L"--search takes stop or finish");
    Expect(answer == L"yes" || answer == L"no", L"--answer takes yes or no");
    const std::wstring dest = kDefaultAppDir;
    Expect(!DirectoryExists(dest), L"the prefix already holds " + dest);
    Run run(ctx);
    if (how == L"stop") {
        // Enough directories that the search is still walking when the stop button is pressed.
        ctx.Step(L"making a tree of directories for the search to walk");
        for (int a = 0; a < 40; ++a)
            for (int b = 0; b < 50; ++b)
                MakeDirs(Printf(L"C:\\e2e\\maze\\%02d\\%02d\\", a, b));
    }

    run.StartToWelcomeOk();
    HWND begin = run.WaitBegin();
    ExpectText(L"destination", dest, ctx.ControlOf(begin, IDC_BEGIN_LBLDESTDIR, L"the begin dialog").text);
    ctx.Click(begin, IDC_BEGIN_INSTALL, L"the install button");
    HWND find = run.WaitDialog(run.Text(L"resKESTROVAL"), IDC_FIND_STOP, kWindowMs, L"the search dialog");
    if (how == L"stop") {
        Expect(IsWindow(find) != FALSE, L"the search ended before it could be stopped");
        ctx.Click(find, IDC_FIND_CANCEL, L"the stop button of the search");
    }
    MessageBoxInfo box = ExpectMessage(
        ctx,
        Message(L"the no-application question", ReplacePlaceholder(run.Text(L"resNOAPPFOUND"), L"|1", dest), run.title,
                {IDYES, IDNO}, IDNO, 1),
        how == L"stop" ? kWindowMs : 120000);
    ctx.Snap(L"no-application");
    if (answer == L"no") {
        ctx.Answer(box, IDNO);
        run.EndsWith(run.MessageI());
        ctx.Step(L"checking that nothing was made");
        Expect(!DirectoryExists(dest), L"the run made " + dest + L" although the user said No");
        return;
    }
    ctx.Answer(box, IDYES);
    run.Agreement(true);
    run.EndsWith(run.MessageS(), 60000);
    ctx.Step(L"checking the folder the user chose to update");
    std::wstring why;
    Expect(FilesEqual(dest + L"NOTE.TXT", ctx.opt.medium + L"lan\\eula.eng", &why), L"NOTE.TXT: " + why);
    for (const DataRow& r : DataRows()) {
        if (r.row >= 12)
            continue;  // no sibling tool in a folder without the program
        for (const std::wstring& name : FilesOf(ctx.opt.medium + r.subdir, r.onMedium)) {
            std::string now;
            const std::wstring path = dest + r.subdir + BaseName(name) + r.installed;
            Expect(ReadFileBytes(path, now) && now == InstalledContent(ctx, r, name), L"not installed: " + path);
        }
    }
}

// An installation whose directory leaves no room for the longest path the run writes there: said before
// anything changes, with the destination and the limit; Yes goes back to the begin dialog, No ends.
// The version service's temporary copy is the tightest: its path holds 127 characters, so with the data
// in the installation (the propellant pictures 22 characters deeper) a destination of 94 characters is
// the longest that takes every file (--fits yes) and one of 95 is refused.
// The longest destination the message names for the test medium: the version service's limit less the
// deepest data directory with the service's temporary name (run_destination_longest installs at this
// length, run_destination_just_too_long is refused one character more).
const wchar_t kLongestDestination[] = L"94";

std::wstring DirectoryOfLength(size_t length, wchar_t drive) {
    std::wstring dir = std::wstring(1, drive) + L":\\Apps\\";
    for (int n = 1; dir.size() < length; ++n)
        dir += Printf(L"Kestroval data of range %02d\\", n);
    dir.resize(length - 1);
    if (dir.back() == L'\\' || dir.back() == L' ')
        dir.back() = L'x';
    return dir + L"\\";
}

KUD_SCENARIO(destination_too_long, L"a destination too long for the platform's paths is refused before anything changes") {
    const size_t length = static_cast<size_t>(_wtoi(ctx.Param(L"length", L"240").c_str()));
    const std::wstring answer = ctx.Param(L"answer", L"no");
    const bool backup = ctx.Param(L"backup", L"no") == L"yes";
    Expect(answer == L"yes" || answer == L"no", L"--answer takes yes or no");
    // Found through App Paths, or only by the drive search (on a drive of its own, so that the search
    // finds nothing else first): the paths are checked for the destination either way.
    const bool bySearch = ctx.Param(L"find-by", L"app-paths") == L"search";
    Run run(ctx);
    InstallPlan plan;
    plan.appDir = DirectoryOfLength(length, bySearch ? L'E' : L'C');
    plan.appPaths = !bySearch;
    Installation inst = MakeInstallation(ctx, plan);
    const std::wstring& app = inst.plan.appDir;
    TreeManifest before;
    Expect(before.Scan(app), L"cannot read the installation " + app);

    run.StartToWelcomeOk();
    BeginAndInstall(run, backup);
    if (ctx.Param(L"fits", L"no") == L"yes") {
        run.Agreement(true);
        run.EndsWith(run.MessageS(), 60000);
        Expectation e;
        e.backup = backup;
        CheckUpdatedTree(ctx, inst, e);
        return;
    }
    if (bySearch) {
        HWND find = run.WaitDialog(run.Text(L"resKESTROVAL"), IDC_FIND_STOP, kWindowMs, L"the search dialog");
        std::wstring hit = run.WaitControlText(find, IDC_FIND_TEXT2, 60000, L"the search's first hit",
                                               [](const std::wstring& t) { return !t.empty(); });
        ExpectText(L"the hit offered", app + L"KSTRVFW.EXE", hit);
        ctx.Click(find, IDC_FIND_STOP, L"OK of the search dialog");
    }
    const std::wstring tooLong =
        ReplacePlaceholder(ReplacePlaceholder(run.Text(L"resDESTTOOLONG"), L"|1", app), L"|2", kLongestDestination);
    MessageBoxInfo box = ExpectMessage(ctx, Message(L"the too-long message", tooLong + L"\n\n" + run.Text(L"resDESTTOOLONGASK"),
                                                    run.Text(L"resSETMSG"), {IDYES, IDNO}, IDYES, 1));
    ctx.Snap(L"too-long");
    const std::wstring then = ctx.Param(L"then", L"exit");
    Expect(then == L"exit" || then == L"other", L"--then takes exit or other");
    if (answer == L"yes") {
        ctx.Answer(box, IDYES);
        HWND begin = run.WaitBegin(L"the begin dialog again");
        ExpectText(L"destination", app, ctx.ControlOf(begin, IDC_BEGIN_LBLDESTDIR, L"the begin dialog").text);
        if (then == L"other") {
            // A second installation at a short path, chosen in the destination dialog: the run goes
            // there and updates it completely.
            InstallPlan second;
            second.appDir = L"C:\\Kestroval2\\";
            second.appPaths = false;
            Installation other = MakeInstallation(ctx, second);
            ctx.Click(begin, IDC_BEGIN_CHDIR, L"Change Directory");
            HWND path = run.WaitDialog(run.Text(L"resCHANGEDIR"), IDC_PATH_TXTPATH, kWindowMs, L"the destination dialog");
            ctx.TypeText(path, IDC_PATH_TXTPATH, L"C:\\Kestroval2");
            ctx.Click(path, IDC_PATH_OK, L"OK of the destination dialog");
            begin = run.WaitBegin(L"the begin dialog after the change");
            ExpectText(L"destination after the change", second.appDir,
                       ctx.ControlOf(begin, IDC_BEGIN_LBLDESTDIR, L"the begin dialog").text);
            if (backup)
                ctx.Click(begin, IDC_BEGIN_CHECK1, L"the backup option");
            ctx.Click(begin, IDC_BEGIN_INSTALL, L"the install button");
            run.Agreement(true);
            run.EndsWith(run.MessageS(), 60000);
            Expectation e;
            e.backup = backup;
            CheckUpdatedTree(ctx, other, e);
        } else {
            ctx.Click(begin, IDC_BEGIN_EXIT, L"the Exit button");
            box = ExpectMessage(ctx, run.QuestionA());
            ctx.Answer(box, IDYES);
            run.EndsWith(run.MessageI());
        }
    } else {
        ctx.Answer(box, IDNO);
        run.EndsWith(run.MessageI());
    }

    ctx.Step(L"checking the installation");
    // update.log goes when the installation is first located, before the destination is chosen; one
    // that only the search found is refused before it is touched at all.
    ExpectChanges(ChangesSince(before, app), bySearch ? std::vector<std::wstring>{}
                                                      : std::vector<std::wstring>{L"missing update.log"});
    if (bySearch)
        Expect(!DirectoryExists(kDefaultAppDir), L"the default folder was made although the search found the program");
    Expect(!DirectoryExists(app + L"BACKUP00"), L"a backup directory was made for a destination that was refused");
}

}  // namespace
}  // namespace kud
