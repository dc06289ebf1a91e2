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

KUD_SCENARIO(copy_cancel, L"Cancel in the copy dialog during the data update: No goes on, Yes ends the run") {
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::wstring& app = inst.plan.appDir;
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
