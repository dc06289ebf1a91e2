// Whole update runs that end in success: the installation is made inside the prefix (where it is, which
// version, with or without the sibling tool, data in the application directory or in the documents
// folder), the run is walked through as a user would, and the installed tree is checked file by file.
#include "FileChecks.h"
#include "ScenariosRun.h"
#include "Text.h"
#include "Transcript.h"
#include "ui/ControlIds.h"

namespace kud {
namespace {

using namespace run;

bool YesNo(Context& ctx, const std::wstring& name, bool fallback) {
    std::wstring v = ctx.Param(name, fallback ? L"yes" : L"no");
    Expect(v == L"yes" || v == L"no", L"--" + name + L" takes yes or no, not " + Quoted(v));
    return v == L"yes";
}

std::wstring WithBackslash(std::wstring dir) {
    if (!dir.empty() && dir.back() != L'\\')
        dir += L'\\';
    return dir;
}

std::wstring Upper(std::wstring s) {
    if (!s.empty())
        CharUpperBuffW(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

// The begin dialog as it must look, with ForceUseDefDir from the medium's setup list.
HWND CheckBeginDialog(Run& run, const std::wstring& destination, const std::wstring& what) {
    Context& ctx = run.ctx;
    HWND begin = run.WaitBegin(what);
    const bool forced = run.medium.SetupValue(L"ForceUseDefDir") == L"1";
    ExpectText(L"begin text", run.Text(L"resLBLBEGIN"), ctx.ControlOf(begin, IDC_BEGIN_LBLBEGIN, what).text);
    ExpectText(L"install text", run.Titled(forced ? L"resSPECNODEST" : L"resSPECDEST"),
               ctx.ControlOf(begin, IDC_BEGIN_LBLINSTALLMSG, what).text);
    ControlInfo check = ctx.ControlOf(begin, IDC_BEGIN_CHECK1, what);
    ExpectText(L"backup option text", run.Text(L"resCBXDESKTOPICON"), check.text);
    Expect(check.checked == BST_UNCHECKED, L"the backup option is ticked when the begin dialog opens");
    ExpectText(L"Exit button text", run.Text(L"resBTNEXIT"), ctx.ControlOf(begin, IDC_BEGIN_EXIT, what).text);
    for (int id : {IDC_BEGIN_FRADIR, IDC_BEGIN_LBLDESTDIR, IDC_BEGIN_CHDIR})
        Expect(ctx.ControlOf(begin, id, what).visible == !forced,
               Printf(L"control %d of the begin dialog is %ls with ForceUseDefDir=%ls", id,
                      forced ? L"shown" : L"hidden", forced ? L"1" : L"0"));
    // The Exit button sits below the frame, or with the frame hidden moves up to the frame's marker line.
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const int wantOffset = MulDiv(forced ? 2280 - 2010 : 3030 - 2010, dpi, 1440);
    const int offset = ctx.ControlOf(begin, IDC_BEGIN_EXIT, what).rect.top - ctx.ControlOf(begin, IDC_BEGIN_FRADIR, what).rect.top;
    Expect(offset >= wantOffset - 1 && offset <= wantOffset + 1,
           Printf(L"expected the Exit button %d pixels below the top of the directory frame, it is %d", wantOffset, offset));
    if (!forced) {
        ExpectText(L"frame text", run.Text(L"resFRMDIRECTORY"), ctx.ControlOf(begin, IDC_BEGIN_FRADIR, what).text);
        ExpectText(L"destination", destination, ctx.ControlOf(begin, IDC_BEGIN_LBLDESTDIR, what).text);
        ExpectText(L"change button text", run.Text(L"resBTNCHGDIR"), ctx.ControlOf(begin, IDC_BEGIN_CHDIR, what).text);
    }
    return begin;
}

void LeaveBeginDialog(Run& run, HWND begin, bool backup) {
    if (backup)
        run.ctx.Click(begin, IDC_BEGIN_CHECK1, L"the backup option");
    run.ctx.Snap(L"begin");
    run.ctx.Click(begin, IDC_BEGIN_INSTALL, L"the install button");
}

// TMP on a drive that cannot be read: the drive message, titled resTEMPDRIVE, until Cancel.
void TempDriveUnreadable(Run& run, const std::wstring& tempDir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((tempDir.substr(0, 2) + L"\\*").c_str(), &fd);
    DWORD error = GetLastError();
    if (h != INVALID_HANDLE_VALUE) {
        FindClose(h);
        Fail(L"the drive of TMP " + tempDir + L" can be read: the row needs a drive that does not exist");
    }
    ExpectedMessage m = Message(L"the temporary-drive message",
                                SystemText(error) + L"\n\n" + run.Text(L"resDRVREAD") + tempDir + L"\n\n" +
                                    run.Text(L"resDRVCHK"),
                                run.Text(L"resTEMPDRIVE"), {IDRETRY, IDCANCEL}, IDRETRY, 1);
    MessageBoxInfo box = ExpectMessage(run.ctx, m);
    run.ctx.Snap(L"temp-drive");
    run.ctx.Answer(box, IDRETRY);
    box = ExpectMessage(run.ctx, m);
    run.ctx.Answer(box, IDCANCEL);
}

// A removed installation's leftovers in the default folder: the data tree without the program.
TreeManifest MakeLeftovers(Context& ctx) {
    ctx.Step(L"making leftovers in the default application folder");
    for (const DataRow& r : DataRows()) {
        std::wstring dir = kDefaultAppDir + std::wstring(r.subdir);
        MakeDirs(dir);
        for (const std::wstring& name : FilesOf(ctx.opt.medium + r.subdir, r.onMedium))
            Expect(WriteAll(dir + BaseName(name) + r.installed, "leftover of a removed installation"),
                   L"cannot write a leftover into " + dir);
    }
    TreeManifest m;
    m.Scan(kDefaultAppDir);
    return m;
}

void UpdateRun(Context& ctx, bool backupByDefault) {
    InstallPlan plan;
    plan.appDir = WithBackslash(ctx.Param(L"app-at", kDefaultAppDir));
    plan.appPaths = YesNo(ctx, L"app-paths", true);
    plan.stub = ctx.Param(L"stub");
    plan.sibling = YesNo(ctx, L"sibling", true);
    plan.dataInDocuments = ctx.Param(L"data-in", L"app") == L"documents";
    const bool backup = YesNo(ctx, L"backup", backupByDefault);
    const Version version = Version::Parse(ctx.Param(L"version", L"3.7.0.0"));
    const std::wstring tmp = ctx.Param(L"tmp");
    const std::wstring tmpFault = ctx.Param(L"tmp-fault");
    // Without an App Paths entry the program looks in the default folder; anywhere else it must search.
    const bool foundAtFirst = plan.appPaths || IEquals(plan.appDir, kDefaultAppDir);
    const std::wstring firstGuess = plan.appPaths ? plan.appDir : kDefaultAppDir;

    Run run(ctx);
    Expect(!FilesOf(ctx.opt.medium + L"data\\powders\\", L".pr_").empty(),
           L"the medium holds no data files to install: it was not built from a data tree");
    TreeManifest leftovers;
    if (!foundAtFirst)
        leftovers = MakeLeftovers(ctx);
    Installation inst = MakeInstallation(ctx, plan);
    if (!tmp.empty()) {
        Expect(SetEnvironmentVariableW(L"TMP", tmp.c_str()) != FALSE, L"cannot set TMP");
        Log().Line(L"TMP=" + tmp + L" for the program");
    }

    run.StartToWelcomeOk();
    const std::wstring updateOut = ReplacePlaceholder(run.Text(L"resLOG_UPDATEOUT"), L"|1", version.ValueText());
    auto tooOldMessage = [&] {
        if (version.Value() >= 3.0f)
            return;
        MessageBoxInfo box =
            ExpectMessage(ctx, Message(L"the too-old message", updateOut, run.title, {IDOK}, IDOK, 0));
        ctx.Snap(L"too-old");
        ctx.Answer(box, IDOK);
    };
    if (foundAtFirst)
        tooOldMessage();

    HWND begin = CheckBeginDialog(run, firstGuess, L"the begin dialog");
    // The medium's language file taken away after the language was chosen: every later text must still
    // be there, word for word (the driver read the file before).
    const std::wstring languageFile = ctx.Param(L"language-file", L"kept");
    Expect(languageFile == L"kept" || languageFile == L"taken-away",
           L"--language-file takes kept or taken-away, not " + Quoted(languageFile));
    if (languageFile == L"taken-away") {
        const std::wstring file = run.medium.Path(kEnglishFile);
        ctx.Step(L"taking " + file + L" away");
        Expect(MoveFileW(file.c_str(), (file + L".away").c_str()) != FALSE,
               Printf(L"cannot rename %ls: error %lu", file.c_str(), GetLastError()));
        Expect(!FileExists(file), L"the language file is still there after renaming it");
    }
    const std::wstring installedTo = run.title + run.Text(L"resINSTTO") + L" Kestroval";
    ExpectText(L"main window caption", installedTo + (foundAtFirst ? version : Version{}).CaptionText(),
               run.MainCaption());
    LeaveBeginDialog(run, begin, backup);

    if (tmpFault == L"drive") {
        std::wstring tempDir = Upper(tmp);
        if (tempDir.back() != L'\\')
            tempDir += L'\\';
        TempDriveUnreadable(run, tempDir);
    } else if (tmpFault == L"free-space") {
        HWND dsk = FreeSpaceUnreadable(run);
        ctx.Click(dsk, IDC_DSK_CHGDRV, L"Change Drive");
        begin = CheckBeginDialog(run, firstGuess, L"the begin dialog after Change Drive");
        LeaveBeginDialog(run, begin, backup);
        dsk = FreeSpaceUnreadable(run);
        ctx.Click(dsk, IDC_DSK_INSTALL, L"Install Now");
    } else {
        Expect(tmpFault.empty(), L"--tmp-fault takes drive or free-space, not " + Quoted(tmpFault));
    }

    if (!foundAtFirst) {
        AcceptSearchHit(run, plan.appDir);
        tooOldMessage();
    }

    run.Agreement(true);
    // By now the destination is settled: the caption names the version of the installation being updated.
    ExpectText(L"main window caption during the update", installedTo + version.CaptionText(), run.MainCaption());
    ExpectedMessage success = run.MessageS();
    success.exitCode = 0;  // updated
    run.EndsWith(success, 60000);

    Expectation e;
    e.propell = !version.Old();
    e.sibling = plan.sibling;
    e.backup = backup;
    CheckUpdatedTree(ctx, inst, e);
    if (!foundAtFirst) {
        TreeManifest now;
        now.Scan(kDefaultAppDir);
        std::vector<std::wstring> changes = now.Differences(leftovers);
        Expect(changes.empty(), L"the default folder, where the application was not, was changed: " + Join(changes, L", "));
        Expect(!DirectoryExists(kDefaultAppDir + std::wstring(L"BACKUP00")), L"a backup was made in the default folder");
    }
}

KUD_SCENARIO(full_run_backup, L"a complete update with backup of an installation found through App Paths") {
    UpdateRun(ctx, true);
}

KUD_SCENARIO(update_run, L"a complete update of the installation the row describes, checked file by file") {
    UpdateRun(ctx, false);
}

}  // namespace
}  // namespace kud
