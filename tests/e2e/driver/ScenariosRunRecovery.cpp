// A backed-up update killed in the middle (a crash, a power cut) and the next run: before anything of
// its own is written it finds the unfinished journal and offers the restore. Yes leaves the installation
// as it was before the killed run; No leaves it as that run left it and never asks again.
#include <algorithm>
#include <set>

#include "FileChecks.h"
#include "ScenariosRun.h"
#include "Text.h"
#include "Transcript.h"
#include "ui/ControlIds.h"

namespace kud {
namespace {

using namespace run;

bool InBackupDirectory(const std::wstring& difference) {
    return difference.find(L" backup00\\") != std::wstring::npos || difference.find(L" backup01\\") != std::wstring::npos;
}

// --answer yes|no to the restore the second run offers.
KUD_SCENARIO(recover_killed_run, L"an update killed in the middle is offered for restore by the next run: Yes puts it back, No keeps it") {
    const std::wstring answer = ctx.Param(L"answer", L"yes");
    Expect(answer == L"yes" || answer == L"no", L"--answer takes yes or no");
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::wstring& app = inst.plan.appDir;
    const size_t bulk = FilesOf(ctx.opt.medium + L"data\\pictures\\", L".jpg").size();
    Expect(bulk >= 200, Printf(L"the medium has %zu pictures: the row needs a few hundred (gen=...)", bulk));
    TreeManifest before;
    Expect(before.Scan(app), L"cannot read the installation " + app);
    const std::set<std::wstring> dirsBefore = DirsOf(app);

    ctx.Step(L"the first run, killed during the pictures");
    run.StartToWelcomeOk();
    BeginWithBackup(run, true);
    HWND copy = run.WaitDialog(run.title, IDC_COPY_EXIT, 30000, L"the copy dialog");
    run.Agreement(true);
    run.WaitControlText(copy, IDC_COPY_LBLDESTFILE, 60000, L"the update of the pictures", InBulk);
    ctx.app.Kill(1);
    const size_t changed = UpdatedDataFiles(ctx, inst);
    Expect(changed > 0, L"no data file was changed before the kill");
    Log().Line(Printf(L"killed with %zu data files changed", changed));

    ctx.Step(L"the second run");
    run.StartToWelcomeOk();
    BeginWithBackup(run, true);
    const std::wstring backup = app + L"BACKUP00\\";
    MessageBoxInfo box = ExpectMessage(
        ctx,
        Message(L"the restore question", ReplacePlaceholder(run.Text(L"resUNFINISHED"), L"|1", backup), run.title,
                {IDYES, IDNO}, IDYES, 1),
        60000);
    ctx.Snap(L"restore-question");
    // Asked before the second run has changed anything: the files are as the killed run left them.
    ExpectText(L"the data files changed while the question is up", std::to_wstring(changed),
               std::to_wstring(UpdatedDataFiles(ctx, inst)));
    if (answer == L"yes") {
        ctx.Answer(box, IDYES);
        box = ExpectMessage(ctx,
                            Message(L"the restore's result", ReplacePlaceholder(run.Text(L"resUNDONE"), L"|1", backup),
                                    run.title, {IDOK}, IDOK, 1),
                            60000);
        ctx.Answer(box, IDOK);
    } else {
        ctx.Answer(box, IDNO);
    }
    // The run goes on with a backup of its own; the agreement declined ends it before it changes a file.
    run.Agreement(false);
    ExpectedMessage declined = run.MessageI();
    declined.exitCode = 2;
    run.EndsWith(declined);

    std::string journal;
    Expect(ReadFileBytes(backup + L"UNDO.LST", journal), L"no journal " + backup + L"UNDO.LST");
    if (answer == L"no") {
        Expect(journal.find("\nDECLINED\t") != std::string::npos, L"the declined journal is not marked as declined");
        ExpectText(L"the data files changed after No", std::to_wstring(changed), std::to_wstring(UpdatedDataFiles(ctx, inst)));
        return;
    }
    Expect(journal.find("\nUNDONE\t") != std::string::npos, L"the restored journal is not marked as undone");
    ctx.Step(L"checking the installation file by file");
    TreeManifest now;
    Expect(now.Scan(app), L"cannot read the installation " + app);
    std::vector<std::wstring> changes;
    for (const std::wstring& d : now.Differences(before))
        if (!InBackupDirectory(d)) changes.push_back(d);
    std::sort(changes.begin(), changes.end());
    ExpectText(L"the changes left after the restore", L"extra note.txt, missing update.log", Join(changes, L", "));
    // BACKUP00 is the killed run's backup, which stays; BACKUP01 the second run's.
    std::vector<std::wstring> dirChanges;
    const std::set<std::wstring> dirsNow = DirsOf(app);
    for (const std::wstring& d : dirsNow)
        if (!dirsBefore.count(d) && d.compare(0, 9, L"backup01\\") != 0) dirChanges.push_back(L"extra " + d);
    for (const std::wstring& d : dirsBefore)
        if (!dirsNow.count(d)) dirChanges.push_back(L"missing " + d);
    ExpectText(L"the directories changed after the restore", L"", Join(dirChanges, L", "));
}

}  // namespace
}  // namespace kud

namespace kud {
namespace {

using namespace run;

// The medium taken away in the middle of the update: a data directory that comes later is gone when its
// turn comes. It is asked about as a missing file is; --answer retry puts it back and retries (a whole
// update), --answer ignore gives it up (every file it held listed at the end, never a bare success).
KUD_SCENARIO(medium_taken_away, L"a medium directory gone during the update is asked about; Ignore lists its files, Retry goes on") {
    const std::wstring answer = ctx.Param(L"answer", L"ignore");
    Expect(answer == L"ignore" || answer == L"retry", L"--answer takes ignore or retry");
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::wstring drag = ctx.opt.medium + L"data\\drag";
    const std::vector<std::wstring> dragFiles = FilesOf(drag + L"\\", L".dr_");
    Expect(!dragFiles.empty(), L"the medium has no drag tables: the row needs them");
    const size_t bulk = FilesOf(ctx.opt.medium + L"data\\pictures\\", L".jpg").size();
    Expect(bulk >= 200, Printf(L"the medium has %zu pictures: the row needs a few hundred (gen=...)", bulk));

    run.StartToWelcomeOk();
    BeginWithBackup(run, false);
    HWND copy = run.WaitDialog(run.title, IDC_COPY_EXIT, 30000, L"the copy dialog");
    run.Agreement(true);
    run.WaitControlText(copy, IDC_COPY_LBLDESTFILE, 60000, L"the update of the pictures", InBulk);
    ctx.Step(L"taking the drag tables away from the medium");
    Expect(MoveFileW(drag.c_str(), (drag + L".away").c_str()) != FALSE, L"cannot move " + drag + L" aside");
    MessageBoxInfo box = ExpectMessage(
        ctx,
        Message(L"the missing-directory question", run.Text(L"resCANTOPEN") + L"\n\n" + drag + L"\\",
                run.Text(L"resSETMSG"), {IDABORT, IDRETRY, IDIGNORE}, IDRETRY, 1),
        60000);
    ctx.Snap(L"medium-directory-gone");

    if (answer == L"retry") {
        Expect(MoveFileW((drag + L".away").c_str(), drag.c_str()) != FALSE, L"cannot put " + drag + L" back");
        ctx.Answer(box, IDRETRY);
        ExpectedMessage success = run.MessageS();
        success.exitCode = 0;
        run.EndsWith(success, 60000);
        CheckUpdatedTree(ctx, inst, Expectation{});
        return;
    }
    ctx.Answer(box, IDIGNORE);
    // Every drag table of the medium is named as not updated; the other rows went on.
    std::vector<std::wstring> notUpdated;
    for (const std::wstring& name : dragFiles) notUpdated.push_back(inst.dataRoot + L"data\\drag\\" + BaseName(name) + L".drg");
    box = ctx.WaitMessageBox(60000, L"the end with the files not updated");
    const std::wstring start = run.MessageS().texts.front() + L"\n\n" + run.Text(L"resNOTUPDATED");
    ExpectText(L"the start of the end message", start, box.text.substr(0, start.size()));
    for (const std::wstring& path : notUpdated)
        Expect(box.text.find(L"\n" + path) != std::wstring::npos, L"the end message does not name " + path);
    ctx.Answer(box, IDOK);
    ExpectText(L"the exit code after the end with files not updated", L"1",
               std::to_wstring(ctx.ExpectExit(kExitMs, L"the end message")));
}

}  // namespace
}  // namespace kud
