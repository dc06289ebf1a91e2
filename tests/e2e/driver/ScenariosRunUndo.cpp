// A backed-up update that ends in the middle (Cancel in the copy dialog, Abort in a file question) and
// the undo offered at its end: Yes leaves the installation byte for byte as it was before the run, with
// the backup still there; No leaves it as the run ended.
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

// The backup stays for the user: the saved copies of the replaced files, and the journal, ended as undone.
void CheckBackupKept(Context& ctx, const Installation& inst) {
    const std::wstring backup = inst.plan.appDir + L"BACKUP00\\";
    std::string journal;
    Expect(ReadFileBytes(backup + L"UNDO.LST", journal), L"no journal " + backup + L"UNDO.LST");
    // The last line: UNDONE, a tab and the 64 hex digits that bind it to the run.
    const std::string last = "UNDONE\t";
    const size_t start = journal.size() >= last.size() + 66 ? journal.size() - last.size() - 66 : std::string::npos;
    Expect(start != std::string::npos && (start == 0 || journal[start - 1] == '\n') &&
               journal.compare(start, last.size(), last) == 0 &&
               journal.compare(journal.size() - 2, 2, "\r\n") == 0,
           L"the journal does not end with UNDONE after a complete undo");
    size_t saved = 0;
    for (const auto& [path, content] : inst.old) {
        const std::wstring rel = path.substr(inst.dataRoot.size());
        std::string copy;
        if (!ReadFileBytes(backup + rel, copy))
            continue;  // a row the run did not reach
        Expect(copy == content, L"the saved copy " + backup + rel + L" is not the file as it was");
        ++saved;
    }
    Expect(saved > 0, L"no saved copy in " + backup);
}

ExpectedMessage UndoQuestion(Context& ctx, const Run& run, const Installation& inst) {
    const std::wstring text = ReplacePlaceholder(run.Text(L"resUNDO"), L"|1", Printf(L"%zu", UpdatedDataFiles(ctx, inst)));
    return Message(L"the undo question", text, run.title, {IDYES, IDNO}, IDYES, 1);
}

// --end cancel: Cancel in the copy dialog during the pictures, then Yes to question A; --end abort: a
// write-protected powder file, Abort in its question, then Yes to question B. --answer yes|no to the undo.
KUD_SCENARIO(undo_unfinished, L"a backed-up update ended in the middle: Yes undoes it byte for byte, No keeps it") {
    const std::wstring end = ctx.Param(L"end", L"cancel");
    const std::wstring answer = ctx.Param(L"answer", L"yes");
    Expect(end == L"cancel" || end == L"abort", L"--end takes cancel or abort");
    Expect(answer == L"yes" || answer == L"no", L"--answer takes yes or no");
    MakeLanguageFileOld(ctx);
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::wstring& app = inst.plan.appDir;
    std::wstring protectedFile;
    if (end == L"cancel") {
        const size_t bulk = FilesOf(ctx.opt.medium + L"data\\pictures\\", L".jpg").size();
        Expect(bulk >= 200, Printf(L"the medium has %zu pictures: the row needs a few hundred (gen=...)", bulk));
    } else {
        const std::vector<std::wstring> powders = FilesOf(ctx.opt.medium + L"data\\powders\\", L".pr_");
        Expect(!powders.empty(), L"the medium has no powder files");
        protectedFile = inst.dataRoot + L"data\\powders\\" + BaseName(powders.front()) + L".pro";
        Expect(inst.old.count(Lower(protectedFile)) == 1, L"the installation has no older edition of " + protectedFile);
        Expect(SetFileAttributesW(protectedFile.c_str(), FILE_ATTRIBUTE_READONLY) != FALSE,
               L"cannot write-protect " + protectedFile);
    }
    TreeManifest before;
    Expect(before.Scan(app), L"cannot read the installation " + app);
    const std::set<std::wstring> dirsBefore = DirsOf(app);

    run.StartToWelcomeOk();
    HWND begin = run.WaitBegin();
    ctx.Click(begin, IDC_BEGIN_CHECK1, L"the backup option");
    ctx.Click(begin, IDC_BEGIN_INSTALL, L"the install button");
    HWND copy = run.WaitDialog(run.title, IDC_COPY_EXIT, 30000, L"the copy dialog");
    run.Agreement(true);

    std::wstring shown;
    if (end == L"cancel") {
        shown = run.WaitControlText(copy, IDC_COPY_LBLDESTFILE, 60000, L"the update of the pictures", InBulk);
        ctx.Click(copy, IDC_COPY_EXIT, L"Cancel of the copy dialog");
        MessageBoxInfo box = ExpectMessage(ctx, run.QuestionQuitChanged(true));
        ctx.Answer(box, IDYES);
    } else {
        MessageBoxInfo box = ExpectMessage(ctx, FileQuestion(run, protectedFile + L"\n\n" + run.Text(L"resWRITEPROT")), 60000);
        ctx.Answer(box, IDABORT);
        box = ExpectMessage(ctx, run.QuestionB());
        ctx.Answer(box, IDYES);
    }
    // Asked while the installation is as the run left it: the count is of the files changed so far.
    MessageBoxInfo box = ctx.WaitMessageBox(kWindowMs, L"the undo question");
    const size_t changed = UpdatedDataFiles(ctx, inst);
    Expect(changed > 0, L"no data file was changed before the end");
    CheckMessage(box, UndoQuestion(ctx, run, inst));
    ctx.Snap(L"undo-question");

    if (answer == L"no") {
        ctx.Answer(box, IDNO);
        run.EndsWith(run.MessageI());
        if (end == L"cancel")
            CheckStoppedInPictures(ctx, inst, shown);
        else
            Expect(UpdatedDataFiles(ctx, inst) == changed, L"the files changed differ from the count asked about");
        SetFileAttributesW(protectedFile.c_str(), FILE_ATTRIBUTE_NORMAL);
        return;
    }
    ctx.Answer(box, IDYES);
    // After a complete undo there is nothing to complete: no resCANRUN.
    ExpectedMessage m = run.MessageI();
    m.what = L"message I with resUNDONE";
    m.texts = {run.Titled(L"resINTERRUPTED") + L"\n\n" +
               ReplacePlaceholder(run.Text(L"resUNDONE"), L"|1", app + L"BACKUP00\\") + L"\n\n" +
               run.Titled(L"resCANRUNAGAIN")};
    m.exitCode = 4;  // undone
    run.EndsWith(m, 60000);

    CheckAsBefore(ctx, before, dirsBefore, app);
    CheckBackupKept(ctx, inst);
    if (!protectedFile.empty()) {
        const DWORD a = GetFileAttributesW(protectedFile.c_str());
        Expect(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY), L"the write-protected file lost its attribute");
        SetFileAttributesW(protectedFile.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

}  // namespace
}  // namespace kud
