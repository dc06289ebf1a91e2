// Whole runs with a fault in the medium or the installation: an empty compressed file on the medium,
// every backup name taken by an earlier run, a backup copy that another program blocks, and many files
// that cannot be replaced. Each checks the messages by their keys and the installed tree file by file.
#include <algorithm>

#include "FileChecks.h"
#include "ScenariosRun.h"
#include "Text.h"
#include "Transcript.h"
#include "ui/ControlIds.h"

namespace kud {
namespace {

using namespace run;

std::wstring BackupName(int n) { return Printf(L"BACKUP%02d", n); }

std::wstring PowderPath(const Installation& inst, const std::wstring& mediumName) {
    return inst.dataRoot + L"data\\powders\\" + BaseName(mediumName) + L".pro";
}

// A zero-byte file of a compressed type is refused like a damaged one; the installed file stays.
KUD_SCENARIO(fault_empty_medium_file, L"an empty compressed file on the medium: refused, the installed file kept and listed") {
    Run run(ctx);
    const std::wstring powders = ctx.opt.medium + L"data\\powders\\";
    const std::vector<std::wstring> names = FilesOf(powders, L".pr_");
    Expect(!names.empty(), L"the medium has no powder files");
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    // The installation holds an older edition of the first medium file of the row: that one goes empty.
    const std::wstring empty = names.front();
    Expect(WriteAll(powders + empty, ""), L"cannot empty " + powders + empty + L" on the medium");
    const std::wstring installed = PowderPath(inst, empty);
    Expect(inst.old.count(Lower(installed)) == 1, L"the installation has no older edition of " + installed);

    run.StartToWelcomeOk();
    BeginWithBackup(run, false);
    run.Agreement(true);
    MessageBoxInfo box = ExpectMessage(
        ctx, Message(L"the damaged-source message", run.Text(L"resCANNOTREADSRC") + run.Text(L"resNOINSTALL"), run.title,
                     {IDOK}, IDOK, 1),
        60000);
    ctx.Snap(L"damaged-source");
    ctx.Answer(box, IDOK);
    box = ExpectMessage(ctx, Message(L"the resCANTWRITE report", run.Text(L"resCANTWRITE") + L" " + BaseName(empty) + L".pro",
                                     L"KUPDATE", {IDOK}, IDOK, 1));
    ctx.Answer(box, IDOK);
    run.EndsWith(SuccessWithList(run, {installed}), 60000);

    Expectation e;
    e.kept[Lower(installed)] = inst.old.at(Lower(installed));
    CheckUpdatedTree(ctx, inst, e);
}

// Every name BACKUP00 to BACKUP99 taken by an earlier run (directories or files): asked once before
// anything is written; Yes updates without a backup, No ends as the user's quit. Older backups stay.
KUD_SCENARIO(fault_backups_taken, L"all 100 backup names taken: one question, never an older backup reused") {
    const std::wstring takenBy = ctx.Param(L"taken", L"dirs");
    const std::wstring answer = ctx.Param(L"answer", L"yes");
    Expect(takenBy == L"dirs" || takenBy == L"files", L"--taken takes dirs or files");
    Expect(answer == L"yes" || answer == L"no", L"--answer takes yes or no");
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::wstring& app = inst.plan.appDir;
    for (int n = 0; n < 100; ++n) {
        const std::wstring name = app + BackupName(n);
        const std::string content = "older backup " + std::to_string(n);
        bool made = takenBy == L"files" ? WriteAll(name, content)
                                        : (MakeDirs(name + L"\\data\\powders\\"), WriteAll(name + L"\\data\\powders\\n140.pro", content));
        Expect(made, L"cannot make the older backup " + name);
    }
    TreeManifest before;
    Expect(before.Scan(app), L"cannot read the installation " + app);

    run.StartToWelcomeOk();
    BeginWithBackup(run, true);
    MessageBoxInfo box = ExpectMessage(
        ctx, Message(L"the no-backup-directory question", ReplacePlaceholder(run.Text(L"resNOBACKUPDIR"), L"|1", app),
                     run.title, {IDYES, IDNO}, IDNO, 1),
        30000);
    ctx.Snap(L"no-backup-dir");
    if (answer == L"no") {
        ctx.Answer(box, IDNO);
        run.EndsWith(run.MessageI());
        ctx.Step(L"checking the installation");
        const std::vector<std::wstring> changes = ChangesSince(before, app);
        ExpectText(L"the changes in the installation", L"missing update.log", Join(changes, L", "));
        return;
    }
    ctx.Answer(box, IDYES);
    run.Agreement(true);
    run.EndsWith(run.MessageS(), 60000);

    Expectation e;
    e.olderBackups = true;
    CheckUpdatedTree(ctx, inst, e);
    std::vector<std::wstring> backupChanges;
    for (const std::wstring& change : ChangesSince(before, app)) {
        const std::wstring path = change.substr(change.find(L' ') + 1);
        if (path.compare(0, 6, L"backup") == 0)
            backupChanges.push_back(change);
    }
    Expect(backupChanges.empty(), L"an older backup was changed: " + Join(backupChanges, L", "));
}

// The backup copy of a file is blocked by another program: the file is not replaced without its saved
// copy; the user is asked, and after Ignore the file is listed in the end message.
KUD_SCENARIO(fault_backup_blocked, L"a backup copy that another program blocks: the installed file kept and listed") {
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::vector<std::wstring> names = FilesOf(ctx.opt.medium + L"data\\powders\\", L".pr_");
    Expect(!names.empty(), L"the medium has no powder files");
    const std::wstring installed = PowderPath(inst, names.front());
    const std::wstring saved = inst.dataRoot + L"BACKUP00\\data\\powders\\" + BaseName(names.front()) + L".pro";

    run.StartToWelcomeOk();
    BeginWithBackup(run, true);
    // By the agreement the backup tree is made; another program puts a file where the copy goes and
    // holds it without sharing.
    run.WaitDialog(run.Text(L"resEULAREAD"), IDC_EULA_ACCEPT, 30000, L"the agreement dialog");
    Expect(DirectoryExists(inst.dataRoot + L"BACKUP00\\data\\powders"), L"no backup tree at the agreement");
    const std::string blocker = "another program's file";
    Expect(WriteAll(saved, blocker), L"cannot write " + saved);
    HANDLE held = CreateFileW(saved.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    Expect(held != INVALID_HANDLE_VALUE, L"cannot hold " + saved);
    run.Agreement(true);
    // The name is taken: the run never writes over a file it did not make, held or not.
    IgnoreWithWarning(run, installed + L"\n\n" + SystemText(ERROR_FILE_EXISTS) + L"\n\n" +
                               ReplacePlaceholder(run.Text(L"resBACKUPCOPYFAILED"), L"|1", saved));
    run.EndsWith(SuccessWithList(run, {installed}), 60000);
    CloseHandle(held);

    Expectation e;
    e.backup = true;
    e.kept[Lower(installed)] = inst.old.at(Lower(installed));
    CheckUpdatedTree(ctx, inst, e);
    std::wstring why;
    Expect(FileContentEquals(saved, blocker, &why), L"the other program's file in the backup changed: " + why);
}

// An installed edition of every generated powder file, write-protected, which the run must keep (in
// `e`); their installed paths.
std::vector<std::wstring> WriteProtectBulkPowders(Context& ctx, const Installation& inst, Expectation& e) {
    std::vector<std::wstring> paths;
    for (const std::wstring& name : FilesOf(ctx.opt.medium + L"data\\powders\\", L".pr_")) {
        if (name.compare(0, 4, L"bulk") != 0)
            continue;
        const std::wstring path = PowderPath(inst, name);
        const std::string content = "write-protected edition of " + ToUtf8(name);
        Expect(WriteAll(path, content) && SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY),
               L"cannot write the write-protected file " + path);
        paths.push_back(path);
        e.kept[Lower(path)] = content;
    }
    return paths;
}

// More files than the end message lists fail: one question, then the rest skipped without a word,
// and the end message names the first 20 and counts the others.
KUD_SCENARIO(fault_many_not_updated, L"many write-protected files: one question, the end message lists 20 and counts the rest") {
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    Expectation e;
    const std::vector<std::wstring> protectedPaths = WriteProtectBulkPowders(ctx, inst, e);
    Expect(protectedPaths.size() > 20, Printf(L"the medium has %zu bulk powder files: the row needs more than 20 (gen=...)",
                                              protectedPaths.size()));

    run.StartToWelcomeOk();
    BeginWithBackup(run, false);
    run.Agreement(true);
    IgnoreWithWarning(run, protectedPaths.front() + L"\n\n" + run.Text(L"resWRITEPROT"));
    ExpectedMessage listed = SuccessWithList(run, protectedPaths);
    listed.exitCode = 1;  // updated but for the files listed
    run.EndsWith(listed, 90000);

    CheckUpdatedTree(ctx, inst, e);
    for (const std::wstring& path : protectedPaths)
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The end with many files not updated under a long destination: the result window lists every one,
// fits the work area (at 800x600 too, and at 144 dpi), scrolls, and closes with real keys: Shift+Tab
// to the list, End to its last path, Enter to close. With --old-language yes the chosen language file
// holds only the first version's keys and the window's texts are the built-in English ones.
KUD_SCENARIO(result_window, L"many files not updated under a long destination: the result window fits, scrolls, closes by keys") {
    MakeLanguageFileOld(ctx);
    Run run(ctx);
    InstallPlan plan;
    plan.appDir = L"C:\\Program Files\\Ballistics Department\\Kestroval Professional Edition\\";
    Installation inst = MakeInstallation(ctx, plan);
    Expectation e;
    const std::vector<std::wstring> protectedPaths = WriteProtectBulkPowders(ctx, inst, e);
    Expect(protectedPaths.size() >= 30, Printf(L"the medium has %zu bulk powder files: the row needs 30 (gen=...)",
                                               protectedPaths.size()));

    run.StartToWelcomeOk();
    BeginWithBackup(run, false);
    run.Agreement(true);
    IgnoreWithWarning(run, protectedPaths.front() + L"\n\n" + run.Text(L"resWRITEPROT"));
    const ExpectedMessage expected = SuccessWithList(run, protectedPaths);
    MessageBoxInfo box = ctx.WaitMessageBox(90000, expected.what);
    CheckMessage(box, expected);
    ctx.Snap(L"result-window");

    // Inside the work area, the button included.
    RECT work{}, outer{}, ok{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(box.hwnd, &outer);
    GetWindowRect(GetDlgItem(box.hwnd, IDC_RESULT_OK), &ok);
    Log().Line(Printf(L"work area %ld,%ld-%ld,%ld; result window %ld,%ld-%ld,%ld", work.left, work.top, work.right,
                      work.bottom, outer.left, outer.top, outer.right, outer.bottom));
    Expect(outer.left >= work.left && outer.top >= work.top && outer.right <= work.right && outer.bottom <= work.bottom,
           L"the result window does not fit the work area");
    Expect(ok.bottom <= work.bottom && ok.right <= work.right, L"the result window's OK is off the screen");

    // Fewer lines shown than listed: the list scrolls, and End brings the last path into view.
    HWND list = GetDlgItem(box.hwnd, IDC_RESULT_LIST);
    Expect(SendMessageW(list, LB_GETTOPINDEX, 0, 0) == 0, L"the list does not start at its first path");
    ctx.XKeys(L"shift+Tab End", L"to the list and its end");
    Sleep(300);
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    Expect(top > 0, L"End in the list did not scroll it");
    Expect(selected == static_cast<LRESULT>(protectedPaths.size()) - 1,
           Printf(L"End in the list selected entry %ld, not the last", static_cast<long>(selected)));
    ctx.Snap(L"result-window-end");
    ctx.XKeys(L"Return", L"Enter closes the result window");
    ctx.ExpectExit(kExitMs, expected.what);

    CheckUpdatedTree(ctx, inst, e);
    for (const std::wstring& path : protectedPaths)
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace kud
