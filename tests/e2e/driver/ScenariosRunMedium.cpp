// Runs against a medium that does not match its list of contents (MEDIUM.SUM): a compressed file with
// one byte changed and a text file that reads back empty leave the installation as it was and are
// named in the damaged-medium message; Retry after the repair, or Cancel. And a file the list does not
// name, which is left out and named at the end. And a support library that is not the program's own.
#include <algorithm>

#include "FileChecks.h"
#include "ScenariosRun.h"
#include "Text.h"
#include "Transcript.h"
#include "ui/ControlIds.h"

namespace kud {
namespace {

using namespace run;

// A file of the medium as it was, to be put back when the user "cleans the disc".
struct Saved {
    std::wstring path;
    std::string bytes;
};

Saved Damage(Context& ctx, const std::wstring& path, bool empty) {
    Saved saved{path, ReadAll(path)};
    Expect(!saved.bytes.empty(), L"no file " + path + L" on the medium to damage");
    std::string damaged = saved.bytes;
    if (empty) {
        damaged.clear();
    } else {
        // A bit of the compressed stream, not of its header: the length stays, only the content lies.
        damaged[14 + (damaged.size() - 14) / 2] ^= 0x04;
    }
    Expect(WriteAll(path, damaged), L"cannot write " + path);
    Log().Line(L"damaged " + path + (empty ? L": now empty" : L": one bit changed, length kept"));
    return saved;
}

std::wstring FirstOf(Context& ctx, const std::wstring& subdir, const std::wstring& ext) {
    std::vector<std::wstring> names = FilesOf(ctx.opt.medium + subdir, ext);
    Expect(!names.empty(), L"the medium has no " + ext + L" file in " + subdir);
    std::sort(names.begin(), names.end());
    return ctx.opt.medium + subdir + names.front();
}

KUD_SCENARIO(medium_damaged, L"a damaged medium changes nothing and is named; Retry after the repair, or Cancel") {
    const std::wstring answer = ctx.Param(L"answer", L"retry");
    Expect(answer == L"retry" || answer == L"cancel", L"--answer takes retry or cancel");
    Run run(ctx);
    Expect(FileExists(ctx.opt.medium + L"MEDIUM.SUM"), L"the medium has no MEDIUM.SUM: it was not built by mkmedium");
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::wstring& app = inst.plan.appDir;
    TreeManifest before;
    Expect(before.Scan(app), L"cannot read the installation " + app);

    std::vector<Saved> saved = {Damage(ctx, FirstOf(ctx, L"data\\powders\\", L".pr_"), false),
                                Damage(ctx, FirstOf(ctx, L"", L".txt"), true)};
    std::vector<std::wstring> named;
    for (const Saved& s : saved) named.push_back(s.path);
    std::sort(named.begin(), named.end(), [](const std::wstring& a, const std::wstring& b) { return Lower(a) < Lower(b); });

    run.StartToWelcomeOk();
    HWND begin = run.WaitBegin();
    ctx.Click(begin, IDC_BEGIN_CHECK1, L"the backup option");
    ctx.Click(begin, IDC_BEGIN_INSTALL, L"the install button");

    ExpectedMessage damaged =
        Message(L"the damaged-medium message", L"", run.Text(L"resSETMSG"), {IDRETRY, IDCANCEL}, IDRETRY, 1);
    // The paths as the program builds them from its source directory, in either spelling of the root.
    damaged.texts.clear();
    for (size_t spelling = 0; spelling < run.medium.PathSpellings(L"x").size(); ++spelling) {
        std::vector<std::wstring> paths;
        for (const std::wstring& path : named)
            paths.push_back(run.medium.PathSpellings(path.substr(ctx.opt.medium.size()))[spelling]);
        damaged.texts.push_back(ReplacePlaceholder(run.Text(L"resMEDIUMDAMAGED"), L"|1", std::to_wstring(named.size())) +
                                L"\n\n" + Join(paths, L"\n"));
    }
    MessageBoxInfo box = ExpectMessage(ctx, damaged, 30000);
    ctx.Snap(L"medium-damaged");
    HWND copy = run.WaitDialog(run.title, IDC_COPY_EXIT, kWindowMs, L"the copy dialog under the message");
    ExpectText(L"copy dialog heading while the medium is checked", run.Text(L"resLBLCHECKFILE"),
               ctx.ControlOf(copy, IDC_COPY_LBLCOPY, L"the copy dialog").text);
    // update.log goes when the installation is located, long before the check; nothing else has changed,
    // not even the backup directory the user asked for.
    ctx.Step(L"checking the installation while the message is up");
    ExpectText(L"the changes in the installation", L"missing update.log", Join(ChangesSince(before, app), L", "));
    Expect(!DirectoryExists(app + L"BACKUP00"), L"the backup directory was made before the medium was proven whole");

    if (answer == L"cancel") {
        ctx.Answer(box, IDCANCEL);
        run.EndsWith(run.MessageI());
        ExpectText(L"the changes in the installation after Cancel", L"missing update.log",
                   Join(ChangesSince(before, app), L", "));
        Expect(!DirectoryExists(app + L"BACKUP00"), L"a backup directory was made");
        return;
    }

    // Retry with the disc still damaged: the same message again.
    ctx.Answer(box, IDRETRY);
    box = ExpectMessage(ctx, damaged, 30000);
    ctx.Step(L"repairing the medium, then Retry");
    for (const Saved& s : saved)
        Expect(WriteAll(s.path, s.bytes), L"cannot repair " + s.path);
    ctx.Answer(box, IDRETRY);
    ExpectText(L"copy dialog heading once the medium is proven", run.Text(L"resLBLDESTFILE"),
               run.WaitControlText(copy, IDC_COPY_LBLCOPY, 30000, L"the update's own heading",
                                   [&](const std::wstring& t) { return t == run.Text(L"resLBLDESTFILE"); }));
    run.Agreement(true);
    run.EndsWith(run.MessageS(), 60000);
    Expectation e;
    e.backup = true;
    CheckUpdatedTree(ctx, inst, e);
}

// --devices NAME,...: files of the medium root under device names (put there by the row, after the
// list was written), which must be neither opened nor installed: the run goes through and names them.
// With devices the medium may also be one without a list, where only their names keep them off.
KUD_SCENARIO(medium_unlisted_file, L"a medium file its list does not name is not installed and is named at the end") {
    Run run(ctx);
    std::vector<std::wstring> devices = Split(ctx.Param(L"devices", L""), L',');
    devices.erase(std::remove(devices.begin(), devices.end(), L""), devices.end());
    Expect(!devices.empty() || FileExists(ctx.opt.medium + L"MEDIUM.SUM"),
           L"the medium has no MEDIUM.SUM: it was not built by mkmedium");
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    std::vector<std::wstring> installedNames;
    std::wstring extra;
    if (devices.empty()) {
        // A sound compressed file, only not on the list: put onto the medium after it was built.
        extra = ctx.opt.medium + L"data\\powders\\unlisted.pr_";
        Expect(WriteAll(extra, ReadAll(FirstOf(ctx, L"data\\powders\\", L".pr_"))), L"cannot write " + extra);
        installedNames.push_back(inst.dataRoot + L"data\\powders\\unlisted.pro");
    } else {
        for (const std::wstring& name : devices) installedNames.push_back(inst.plan.appDir + name);
    }

    run.StartToWelcomeOk();
    ctx.Click(run.WaitBegin(), IDC_BEGIN_INSTALL, L"the install button");
    run.Agreement(true);
    ExpectedMessage end = run.MessageS();
    end.what = L"message S with the files not updated";
    // In the order the directory lists them, which the file system decides.
    end.texts.clear();
    std::sort(installedNames.begin(), installedNames.end());
    do {
        end.texts.push_back(run.Titled(L"resSUCCESS") + L"\n\n" + run.Text(L"resNOTUPDATED") + L"\n" +
                            Join(installedNames, L"\n"));
    } while (std::next_permutation(installedNames.begin(), installedNames.end()));
    end.iconStyle = MB_ICONEXCLAMATION;
    end.result = true;
    run.EndsWith(end, 60000);

    // A device name is not looked up here: the driver would open the device as the program would have.
    if (devices.empty()) {
        Expect(!FileExists(installedNames.front()), L"the unlisted medium file was installed as " + installedNames.front());
        // The rest of the medium is installed as always.
        Expect(DeleteFileW(extra.c_str()) != FALSE, L"cannot remove " + extra + L" from the medium");
    }
    Expectation e;
    e.leftOut = devices;
    CheckUpdatedTree(ctx, inst, e);
}

// A list that is no list of this medium (a line of a megabyte, a device name, written into it by the
// row): the damaged-medium message names MEDIUM.SUM at once, as a box of its usual size with both of its
// buttons on it and on the screen; Cancel ends the run and nothing has changed.
KUD_SCENARIO(medium_list_refused, L"a list with a line of a megabyte or naming a device is damaged and named, in a box of normal size") {
    Run run(ctx);
    Expect(FileExists(ctx.opt.medium + L"MEDIUM.SUM"), L"the medium has no MEDIUM.SUM: it was not built by mkmedium");
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::wstring& app = inst.plan.appDir;
    TreeManifest before;
    Expect(before.Scan(app), L"cannot read the installation " + app);

    run.StartToWelcomeOk();
    ctx.Click(run.WaitBegin(), IDC_BEGIN_INSTALL, L"the install button");
    ExpectedMessage damaged =
        Message(L"the damaged-medium message", L"", run.Text(L"resSETMSG"), {IDRETRY, IDCANCEL}, IDRETRY, 1);
    damaged.texts.clear();
    for (const std::wstring& path : run.medium.PathSpellings(L"MEDIUM.SUM"))
        damaged.texts.push_back(ReplacePlaceholder(run.Text(L"resMEDIUMDAMAGED"), L"|1", L"1") + L"\n\n" + path);
    MessageBoxInfo box = ExpectMessage(ctx, damaged, 30000);
    ctx.Snap(L"list-refused");

    ctx.Step(L"checking the size of the box and its buttons");
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT frame{};
    Expect(GetWindowRect(box.hwnd, &frame) != FALSE, L"cannot read where the message box is");
    const LONG width = frame.right - frame.left, height = frame.bottom - frame.top;
    Expect(width <= (screen.right * 2) / 3 && height <= (screen.bottom * 2) / 3,
           L"the message box is " + std::to_wstring(width) + L"x" + std::to_wstring(height) + L" on a screen of " +
               std::to_wstring(screen.right) + L"x" + std::to_wstring(screen.bottom));
    for (int id : {IDRETRY, IDCANCEL}) {
        HWND button = GetDlgItem(box.hwnd, id);
        RECT r{};
        Expect(button && IsWindowVisible(button) && GetWindowRect(button, &r), L"the box has no visible button " + std::to_wstring(id));
        Expect(r.left >= frame.left && r.right <= frame.right && r.top >= frame.top && r.bottom <= frame.bottom &&
                   r.left >= 0 && r.top >= 0 && r.right <= screen.right && r.bottom <= screen.bottom,
               L"button " + std::to_wstring(id) + L" is not inside the box on the screen");
    }

    ctx.Answer(box, IDCANCEL);
    run.EndsWith(run.MessageI());
    ctx.Step(L"checking the installation");
    ExpectText(L"the changes in the installation", L"missing update.log", Join(ChangesSince(before, app), L", "));
    Expect(!DirectoryExists(app + L"BACKUP00"), L"a backup directory was made");
}

// The program's copies of the support library in its temporary folder; the end of the run removes them.
std::vector<std::wstring> LibraryCopiesLeft() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    std::vector<std::wstring> left;
    if (n == 0 || n > MAX_PATH)
        return left;
    const std::wstring temp(buffer, n);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((temp + L"KU*.tmp").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return left;
    do
        left.push_back(temp + data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    return left;
}

// The row plants the marker library in the place of the medium's KUSUPP.DLL (plant=kusupp); the runner
// keeps the genuine one here.
const wchar_t kGenuineLibrary[] = L"C:\\e2e\\genuine\\KUSUPP.DLL";

KUD_SCENARIO(support_library_swapped,
             L"another KUSUPP.DLL on the medium stops the run before any of its code runs; Retry after the repair, or Cancel") {
    const std::wstring answer = ctx.Param(L"answer", L"cancel");
    Expect(answer == L"retry" || answer == L"cancel", L"--answer takes retry or cancel");
    // foreign: another library in its place (plant=kusupp); missing: none at all (rm=KUSUPP.DLL).
    const std::wstring state = ctx.Param(L"library", L"foreign");
    Expect(state == L"foreign" || state == L"missing", L"--library takes foreign or missing");
    Expect(state == L"foreign" || answer == L"cancel", L"a missing library can only be answered with Cancel");
    Run run(ctx);
    const std::wstring library = run.medium.Path(L"KUSUPP.DLL");
    std::string genuine;
    if (state == L"missing") {
        Expect(!FileExists(library), L"the medium still holds " + library + L": the row needs rm=KUSUPP.DLL");
    } else {
        genuine = ReadAll(kGenuineLibrary);
        Expect(!genuine.empty(), std::wstring(L"no ") + kGenuineLibrary + L": the row must plant kusupp");
        Expect(ReadAll(library) != genuine, L"the medium's KUSUPP.DLL is still the genuine one");
    }
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::wstring& app = inst.plan.appDir;
    TreeManifest before;
    Expect(before.Scan(app), L"cannot read the installation " + app);

    ctx.StartApp();
    ChooseLanguage(ctx, WaitLanguageDialog(ctx), run.language);
    // Named as soon as the language is known, before the main window and the welcome: the program has not
    // looked for the installation yet.
    ExpectedMessage damaged =
        Message(L"the damaged-medium message for KUSUPP.DLL", L"", run.Text(L"resSETMSG"), {IDRETRY, IDCANCEL}, IDRETRY, 1);
    damaged.texts.clear();
    for (const std::wstring& path : run.medium.PathSpellings(L"KUSUPP.DLL"))
        damaged.texts.push_back(ReplacePlaceholder(run.Text(L"resMEDIUMDAMAGED"), L"|1", L"1") + L"\n\n" + path);
    MessageBoxInfo box = ExpectMessage(ctx, damaged, 30000);
    ctx.Snap(L"support-library-damaged");
    ExpectText(L"the changes in the installation while the message is up", L"", Join(ChangesSince(before, app), L", "));

    if (answer == L"cancel") {
        ctx.Answer(box, IDCANCEL);
        run.EndsWith(run.MessageI());
        ExpectText(L"the changes in the installation after Cancel", L"", Join(ChangesSince(before, app), L", "));
        ExpectText(L"the program's copies left in its temporary folder", L"", Join(LibraryCopiesLeft(), L", "));
        return;
    }

    // Retry with the library still foreign: the same message again; then the genuine one put back.
    ctx.Answer(box, IDRETRY);
    box = ExpectMessage(ctx, damaged, 30000);
    ctx.Step(L"putting the genuine KUSUPP.DLL back, then Retry");
    Expect(WriteAll(library, genuine), L"cannot write " + library);
    ctx.Answer(box, IDRETRY);
    run.main = WaitMainWindow(ctx, run.title);
    ctx.Click(WaitWelcomeDialog(ctx, run.title), IDC_WELCOME_OK, L"the welcome dialog's OK");
    ctx.Click(run.WaitBegin(), IDC_BEGIN_INSTALL, L"the install button");
    run.Agreement(true);
    run.EndsWith(run.MessageS(), 60000);
    CheckUpdatedTree(ctx, inst, Expectation{});
    ExpectText(L"the program's copies left in its temporary folder", L"", Join(LibraryCopiesLeft(), L", "));
}

}  // namespace
}  // namespace kud
