// The destination path dialog reached from the begin dialog: a typed directory that does not exist is
// only taken after the create question, one inside the update medium is refused, and the accepted one
// is what the begin dialog shows afterwards.
#include "FileChecks.h"
#include "ScenariosRun.h"
#include "Text.h"
#include "Transcript.h"
#include "ui/ControlIds.h"

#include <algorithm>

namespace kud {
namespace {

using namespace run;

enum class Shown { CreateQuestion, InsideMedium };

struct Reply {
    Shown message;
    int button;
};

struct PathCase {
    const wchar_t* typed;
    std::vector<Reply> replies;  // the messages OK brings up, in order, and the answer to each
    bool accepted;               // the dialog closes with the path taken
};

// Run in this order in one dialog; the last one is accepted. "sub" exists on the medium (set-up step
// mkdir=sub), "newsub" does not.
const PathCase kCases[] = {
    {L"C:\\NewKestroval", {{Shown::CreateQuestion, IDNO}}, false},
    {L"D:\\sub", {{Shown::InsideMedium, IDOK}}, false},
    {L"D:\\newsub", {{Shown::CreateQuestion, IDYES}, {Shown::InsideMedium, IDOK}}, false},
    {L"C:\\NewKestroval", {{Shown::CreateQuestion, IDYES}}, true},
};

ExpectedMessage MessageFor(const Run& run, Shown shown, const std::wstring& dir) {
    if (shown == Shown::CreateQuestion)
        return Message(L"the create question",
                       run.Text(L"resDESTDIR") + L"\n\n" + dir + L"\n\n" + run.Text(L"resCREATE"), run.title,
                       {IDYES, IDNO}, IDYES, 1);
    return Message(L"the refusal of a directory inside the medium",
                   run.Text(L"resDIRSPECIFIED") + L"\n" + dir + L"\n" + run.Text(L"resSAMEASSRC"), run.title, {IDOK},
                   IDOK, 1);
}

void CheckPathDialog(Run& run, HWND path, const std::wstring& installDir) {
    Context& ctx = run.ctx;
    const struct {
        int id;
        const wchar_t* key;
    } labels[] = {
        {IDC_PATH_LBLPROMPT, L"resDESTPROMPT"}, {IDC_PATH_LBLPATH, L"resLBLPATH"}, {IDC_PATH_LBLDIRS, L"resLBLDIRS"},
        {IDC_PATH_LBLDRIVES, L"resLBLDRIVES"},  {IDC_PATH_OK, L"resBTNOK"},        {IDC_PATH_CANCEL, L"resBTNCANCEL"},
    };
    for (const auto& l : labels)
        ExpectText(Printf(L"destination dialog control %d", l.id), run.Text(l.key),
                   ctx.ControlOf(path, l.id, L"the destination dialog").text);
    ExpectText(L"path box", installDir, ctx.ControlOf(path, IDC_PATH_TXTPATH, L"the destination dialog").text);
    std::vector<std::wstring> files;
    for (const std::wstring& f : ListBoxItems(FindControl(path, IDC_PATH_FILES)))
        files.push_back(Lower(f));
    std::sort(files.begin(), files.end());
    ExpectText(L"programs listed", L"kstrvfw.exe, vr_aux.exe", Join(files, L", "));
}

KUD_SCENARIO(change_destination, L"typed destinations: the create question, the refusal inside the medium, the accepted one") {
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    Expect(DirectoryExists(ctx.opt.medium + L"sub"), L"the row needs the set-up step mkdir=sub");
    run.StartToWelcomeOk();
    HWND begin = run.WaitBegin();
    ctx.Click(begin, IDC_BEGIN_CHDIR, L"Change Directory");
    HWND path = run.WaitDialog(run.Text(L"resCHANGEDIR"), IDC_PATH_TXTPATH, kWindowMs, L"the destination dialog");
    ctx.Snap(L"destination");
    CheckPathDialog(run, path, inst.plan.appDir);

    std::wstring accepted;
    for (const PathCase& c : kCases) {
        const std::wstring dir = std::wstring(c.typed) + L"\\";
        ctx.TypeText(path, IDC_PATH_TXTPATH, c.typed);
        ctx.Click(path, IDC_PATH_OK, L"OK for " + Quoted(c.typed));
        for (const Reply& r : c.replies) {
            MessageBoxInfo box = ExpectMessage(ctx, MessageFor(run, r.message, dir));
            ctx.Answer(box, r.button);
        }
        if (c.accepted) {
            accepted = dir;
            break;
        }
        ctx.ExpectStays(path, 500, L"the destination dialog after " + Quoted(c.typed));
        HWND focus = FocusedControl(path);
        Expect(focus && GetDlgCtrlID(focus) == IDC_PATH_TXTPATH,
               L"after " + Quoted(c.typed) + L" the focus is not in the path box");
    }

    begin = run.WaitBegin(L"the begin dialog after the destination dialog");
    ExpectText(L"destination after the change", accepted,
               ctx.ControlOf(begin, IDC_BEGIN_LBLDESTDIR, L"the begin dialog").text);
    HWND focus = FocusedControl(begin);
    Expect(focus && GetDlgCtrlID(focus) == IDC_BEGIN_INSTALL, L"the focus is not on the install button after the change");
    Expect(!DirectoryExists(accepted), L"the destination dialog created " + accepted + L" itself");
    Expect(!DirectoryExists(ctx.opt.medium + L"newsub"), L"the destination dialog created D:\\newsub");
    ctx.Snap(L"begin-changed");

    ctx.Click(begin, IDC_BEGIN_EXIT, L"Exit of the begin dialog");
    MessageBoxInfo box = ExpectMessage(ctx, run.QuestionA());
    ctx.Answer(box, IDYES);
    run.EndsWith(run.MessageI());
}

}  // namespace
}  // namespace kud
