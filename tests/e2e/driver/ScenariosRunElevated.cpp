// Runs against what a standard user can plant in the places the elevated program works in: links and
// second names (hard links) in the data tree, the data root and the backup, a medium file changed after
// its check, and lines added to the journal or a data directory re-pointed before an undo. Each run
// ends by checking that the marker tree C:\outside\, outside every place the update may change, is as
// it was. The links are made from the Unix side by the runner's agent (Context::Unix): Wine follows a
// Unix symbolic link in the prefix as Windows follows a junction, and cannot make a Windows link itself.
#include <windows.h>
#include <wincrypt.h>

#include <algorithm>

#include "FileChecks.h"
#include "ScenariosRun.h"
#include "Text.h"
#include "Transcript.h"
#include "ui/ControlIds.h"

namespace kud {
namespace {

using namespace run;

const std::wstring kOutside = L"C:\\outside\\";
// Where a scenario moves a directory of the installation that a link takes the place of.
const std::wstring kAside = L"C:\\e2e\\aside\\";

std::wstring WithoutBackslash(std::wstring path) {
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path;
}

// The first powder file of the medium, whose older edition the installation holds.
std::wstring FirstPowder(Context& ctx) {
    const std::vector<std::wstring> names = FilesOf(ctx.opt.medium + L"data\\powders\\", L".pr_");
    Expect(!names.empty(), L"the medium has no powder files");
    return names.front();
}

std::wstring PowderPath(const Installation& inst, const std::wstring& mediumName) {
    return inst.dataRoot + L"data\\powders\\" + BaseName(mediumName) + L".pro";
}

// ---- the marker tree ----

// Files with known content that no run may write, delete or bring into the installation: some named
// as the update names the files it installs (in the root and in powders\, the target of the directory
// links), and the victims of the forged journal lines.
void MakeOutside(Context& ctx) {
    ctx.Step(L"making the marker tree " + kOutside);
    MakeDirs(kOutside + L"powders\\");
    std::vector<std::wstring> files = {L"victim.dll", L"victim3.dll", L"victim4.dll", L"secret.bin",
                                       BaseName(FirstPowder(ctx)) + L".pro"};
    for (const DataRow& r : DataRows())
        if (std::wstring(r.subdir) == L"data\\powders\\")
            for (const std::wstring& name : FilesOf(ctx.opt.medium + r.subdir, r.onMedium))
                files.push_back(L"powders\\" + BaseName(name) + r.installed);
    for (const std::wstring& f : files)
        Expect(WriteAll(kOutside + f, "outside the installation: " + ToUtf8(f) + "\r\n"), L"cannot write " + kOutside + f);
}

TreeManifest Snapshot(const std::wstring& dir) {
    TreeManifest m;
    Expect(m.Scan(dir), L"cannot read " + dir);
    return m;
}

void ExpectUnchanged(Context& ctx, const TreeManifest& before, const std::wstring& dir, const std::wstring& what) {
    ctx.Step(L"checking " + what + L" " + dir);
    const std::vector<std::wstring> changes = ChangesSince(before, dir);
    Expect(changes.empty(), what + L" " + dir + L" changed: " + Join(changes, L", "));
}

void ExpectOutsideUnchanged(Context& ctx, const TreeManifest& before) {
    ExpectUnchanged(ctx, before, kOutside, L"the marker tree outside the installation");
}

// The message, checked only after the marker tree when another one came: what the run did outside
// tells more than which message it showed instead.
MessageBoxInfo ExpectMessageOutsideFirst(Context& ctx, const ExpectedMessage& m, DWORD ms, const TreeManifest& outside) {
    MessageBoxInfo box = ctx.WaitMessageBox(ms, m.what);
    if (std::find(m.texts.begin(), m.texts.end(), box.text) == m.texts.end())
        ExpectOutsideUnchanged(ctx, outside);
    CheckMessage(box, m);
    return box;
}

// ---- links ----

DWORD LinkCount(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    Expect(h != INVALID_HANDLE_VALUE, L"cannot open " + path);
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool read = GetFileInformationByHandle(h, &info) != FALSE;
    CloseHandle(h);
    Expect(read, L"cannot read the file information of " + path);
    return info.nNumberOfLinks;
}

// `link` was made by Context::Unix(kind, target, link): it is still that link, and reads as the target.
void ExpectStillLink(Context& ctx, const std::wstring& kind, const std::wstring& target, const std::wstring& link) {
    ctx.Step(L"checking that " + link + L" is still the " + kind + L" to " + target);
    if (kind == L"symlink") {
        const std::wstring leadsTo = ctx.Unix(L"readlink", link);
        Expect(IEquals(WithoutBackslash(leadsTo), WithoutBackslash(target)),
               link + L" is no longer the link to " + target + (leadsTo.empty() ? L": no link at all" : L": it leads to " + leadsTo));
    } else {
        Expect(LinkCount(link) == 2 && LinkCount(target) == 2,
               Printf(L"%ls and %ls are no longer one file of two names (%lu and %lu names)", link.c_str(), target.c_str(),
                      LinkCount(link), LinkCount(target)));
    }
    if (FileExists(target)) {
        std::wstring why;
        Expect(FilesEqual(link, target, &why), link + L" does not read as " + target + L": " + why);
    }
}

// ---- expected messages ----

// A directory or file that leads outside the installation: named, OK only.
ExpectedMessage Redirected(const Run& run, const std::wstring& path, int iconStyle) {
    ExpectedMessage m = Message(L"the message about a path leading outside the installation",
                                ReplacePlaceholder(run.Text(L"resREDIRECTED"), L"|1", path), run.title, {IDOK}, IDOK, 1);
    m.iconStyle = iconStyle;
    return m;
}

// ---- before the update: a directory of the data tree or the data root a link leading outside ----

// --link datadir: data\powders of the data root in the documents folder a link to the marker tree;
// --link dataroot: <documents>\Kestroval itself a link to a copy of it in the marker tree. Found right
// after the medium check: named, then message F; nothing in the installation changed, no backup made.
KUD_SCENARIO(elev_link_before_run, L"a data directory or the data root a link leading outside: named, nothing changed") {
    const std::wstring link = ctx.Param(L"link", L"datadir");
    Expect(link == L"datadir" || link == L"dataroot", L"--link takes datadir or dataroot");
    Run run(ctx);
    InstallPlan plan;
    plan.dataInDocuments = true;
    Installation inst = MakeInstallation(ctx, plan);
    MakeOutside(ctx);
    MakeDirs(kAside);
    std::wstring linked;
    if (link == L"datadir") {
        linked = inst.dataRoot + L"data\\powders";
        ctx.Unix(L"move", linked, kAside + L"powders");
        ctx.Unix(L"symlink", kOutside + L"powders", linked);
    } else {
        linked = WithoutBackslash(inst.dataRoot);
        ctx.Unix(L"move", linked, kOutside + L"Kestroval");
        ctx.Unix(L"symlink", kOutside + L"Kestroval", linked);
    }
    const std::wstring& app = inst.plan.appDir;
    const TreeManifest appBefore = Snapshot(app), dataBefore = Snapshot(inst.dataRoot), outside = Snapshot(kOutside);

    run.StartToWelcomeOk();
    BeginWithBackup(run, true);
    MessageBoxInfo box = ExpectMessage(ctx, Redirected(run, linked, MB_ICONHAND), 30000);
    ctx.Snap(L"redirected");
    ctx.Answer(box, IDOK);
    run.EndsWith(run.MessageF());

    ExpectOutsideUnchanged(ctx, outside);
    ExpectText(L"the changes in the application directory", L"missing update.log", Join(ChangesSince(appBefore, app), L", "));
    ExpectUnchanged(ctx, dataBefore, inst.dataRoot, L"the data tree");
    Expect(!DirectoryExists(app + L"BACKUP00") && !DirectoryExists(inst.dataRoot + L"BACKUP00"),
           L"a backup directory was made before the link was found");
    ExpectStillLink(ctx, L"symlink", link == L"datadir" ? kOutside + L"powders" : kOutside + L"Kestroval", linked);
}

// ---- during the update: an installed data file a link or a second name of a file outside ----

// --link symlink|hardlink: the installed edition of the first powder file is a link to, or a second name
// of, the marker tree's file of that name. Named when its turn comes; neither saved nor replaced nor
// deleted; the run goes on and lists it at the end.
KUD_SCENARIO(elev_data_file_link, L"an installed data file a link or hard link to a file outside: named, left alone, listed") {
    const std::wstring kind = ctx.Param(L"link", L"symlink");
    Expect(kind == L"symlink" || kind == L"hardlink", L"--link takes symlink or hardlink");
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    MakeOutside(ctx);
    const std::wstring installed = PowderPath(inst, FirstPowder(ctx));
    const std::wstring target = kOutside + BaseName(FirstPowder(ctx)) + L".pro";
    Expect(DeleteFileW(installed.c_str()) != FALSE, L"cannot delete " + installed);
    inst.old.erase(Lower(installed));
    inst.oldRow.erase(Lower(installed));
    ctx.Unix(kind, target, installed);
    const std::string targetContent = ReadAll(target);
    const TreeManifest outside = Snapshot(kOutside);

    run.StartToWelcomeOk();
    BeginWithBackup(run, true);
    run.Agreement(true);
    MessageBoxInfo box = ExpectMessageOutsideFirst(ctx, Redirected(run, installed, MB_ICONEXCLAMATION), 60000, outside);
    ctx.Snap(L"redirected-file");
    ctx.Answer(box, IDOK);
    box = ctx.WaitMessageBox(60000, L"message S with the files not updated");
    ExpectOutsideUnchanged(ctx, outside);
    run.EndsWith(box, SuccessWithList(run, {installed}));

    ExpectStillLink(ctx, kind, target, installed);
    const std::wstring saved = inst.dataRoot + L"BACKUP00\\data\\powders\\" + BaseName(FirstPowder(ctx)) + L".pro";
    Expect(!FileExists(saved), L"the file outside was saved into the backup through " + installed + L": " + saved);
    Expectation e;
    e.backup = true;
    e.kept[Lower(installed)] = targetContent;
    CheckUpdatedTree(ctx, inst, e);
}

// ---- during the update: the backup copy's name taken by a link planted while the agreement is up ----

// --plant symlink|hardlink: where the first powder file's saved copy goes, a link to (or second name of)
// a file of the marker tree. The copy's name is taken: the failed-backup question; Ignore; listed.
KUD_SCENARIO(elev_backup_planted, L"a link planted where a backup copy goes: the copy fails as a taken name, nothing outside written") {
    const std::wstring kind = ctx.Param(L"plant", L"symlink");
    Expect(kind == L"symlink" || kind == L"hardlink", L"--plant takes symlink or hardlink");
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    MakeOutside(ctx);
    const std::wstring installed = PowderPath(inst, FirstPowder(ctx));
    const std::wstring saved = inst.dataRoot + L"BACKUP00\\data\\powders\\" + BaseName(FirstPowder(ctx)) + L".pro";
    const std::wstring target = kOutside + L"victim.dll";
    const TreeManifest outside = Snapshot(kOutside);

    run.StartToWelcomeOk();
    BeginWithBackup(run, true);
    run.WaitDialog(run.Text(L"resEULAREAD"), IDC_EULA_ACCEPT, 30000, L"the agreement dialog");
    Expect(DirectoryExists(inst.dataRoot + L"BACKUP00\\data\\powders"), L"no backup tree at the agreement");
    ctx.Unix(kind, target, saved);
    run.Agreement(true);
    const std::wstring question = installed + L"\n\n" + SystemText(ERROR_FILE_EXISTS) + L"\n\n" +
                                  ReplacePlaceholder(run.Text(L"resBACKUPCOPYFAILED"), L"|1", saved);
    MessageBoxInfo box = ExpectMessageOutsideFirst(ctx, FileQuestion(run, question), 60000, outside);
    ctx.Snap(L"file-question");
    ctx.Answer(box, IDIGNORE);
    box = ExpectMessage(ctx, Message(L"the warning after Ignore", question + L"\n\n" + run.Text(L"resWARNIGNORE"), run.title,
                                     {IDYES, IDNO}, IDNO, 1));
    ctx.Answer(box, IDYES);
    box = ctx.WaitMessageBox(60000, L"message S with the files not updated");
    ExpectOutsideUnchanged(ctx, outside);
    run.EndsWith(box, SuccessWithList(run, {installed}));

    ExpectStillLink(ctx, kind, target, saved);
    Expectation e;
    e.backup = true;
    e.kept[Lower(installed)] = inst.old.at(Lower(installed));
    CheckUpdatedTree(ctx, inst, e);
}

// ---- the undo: the journal and the data tree changed while the undo question is up ----

std::string Sha256Hex(const std::string& bytes) {
    HCRYPTPROV prov = 0;
    HCRYPTHASH hash = 0;
    Expect(CryptAcquireContextW(&prov, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) != FALSE,
           L"no SHA-256 provider");
    std::string hex;
    BYTE digest[32];
    DWORD len = sizeof digest;
    if (CryptCreateHash(prov, CALG_SHA_256, 0, 0, &hash) &&
        CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
        CryptGetHashParam(hash, HP_HASHVAL, digest, &len, 0)) {
        static const char kHex[] = "0123456789abcdef";
        for (DWORD i = 0; i < len; ++i) {
            hex += kHex[digest[i] >> 4];
            hex += kHex[digest[i] & 15];
        }
    }
    if (hash)
        CryptDestroyHash(hash);
    CryptReleaseContext(prov, 0);
    Expect(hex.size() == 64, L"cannot compute a SHA-256");
    return hex;
}

// The installed paths of the journal's file lines (REPLACED, CREATED), each once, in the journal's order.
// The files of the journal's lines of one kind (REPLACED or CREATED), each once, in the journal's order.
std::vector<std::wstring> JournaledFiles(const std::wstring& journal, const std::wstring& kind) {
    std::string bytes;
    Expect(ReadFileBytes(journal, bytes), L"cannot read the journal " + journal);
    std::vector<std::wstring> paths;
    for (const std::wstring& line : Split(FromUtf8(bytes), L'\n')) {
        const std::vector<std::wstring> fields = Split(Trim(line, L"\r"), L'\t');
        if (fields.size() < 2 || fields[0] != kind)
            continue;
        if (std::none_of(paths.begin(), paths.end(), [&](const std::wstring& p) { return IEquals(p, fields[1]); }))
            paths.push_back(fields[1]);
    }
    return paths;
}

// --attack forged: lines added to the journal while the undo question is up, as the journal writes
// them (a file outside made, a file outside replaced from a real saved copy, the user's own file made),
// are ignored and counted. --attack repointed: a data directory the run changed moved aside and a link
// to the marker tree put in its place: nothing written or deleted through it, its files named as not
// put back. The run ends at the question about a write-protected file of the targets (Abort), after
// the powders were replaced.
KUD_SCENARIO(elev_undo_tampered, L"the journal or the data tree changed before the undo: nothing outside touched") {
    const std::wstring attack = ctx.Param(L"attack", L"forged");
    Expect(attack == L"forged" || attack == L"repointed", L"--attack takes forged or repointed");
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    MakeOutside(ctx);
    MakeDirs(kAside);
    const std::wstring& app = inst.plan.appDir;
    const std::vector<std::wstring> targets = FilesOf(ctx.opt.medium + L"data\\targets\\", L".tg_");
    Expect(!targets.empty(), L"the medium has no .tg_ file");
    const std::wstring protectedFile = inst.dataRoot + L"data\\targets\\" + BaseName(targets.front()) + L".tgt";
    Expect(inst.old.count(Lower(protectedFile)) == 1, L"the installation has no older edition of " + protectedFile);
    Expect(SetFileAttributesW(protectedFile.c_str(), FILE_ATTRIBUTE_READONLY) != FALSE, L"cannot write-protect " + protectedFile);
    const TreeManifest before = Snapshot(app);
    const std::set<std::wstring> dirsBefore = DirsOf(app);

    run.StartToWelcomeOk();
    BeginWithBackup(run, true);
    run.Agreement(true);
    MessageBoxInfo box = ExpectMessage(ctx, FileQuestion(run, protectedFile + L"\n\n" + run.Text(L"resWRITEPROT")), 60000);
    ctx.Answer(box, IDABORT);
    box = ExpectMessage(ctx, run.QuestionB());
    ctx.Answer(box, IDYES);
    box = ctx.WaitMessageBox(kWindowMs, L"the undo question");
    ExpectText(L"the undo question", ReplacePlaceholder(run.Text(L"resUNDO"), L"|1", Printf(L"%zu", UpdatedDataFiles(ctx, inst))),
               box.text);

    const std::wstring backup = app + L"BACKUP00\\";
    const std::wstring journal = backup + L"UNDO.LST";
    const std::wstring powders = inst.dataRoot + L"data\\powders";
    std::wstring note;
    TreeManifest outside, aside;
    if (attack == L"forged") {
        ctx.Step(L"adding lines to the journal");
        std::wstring savedCopy;
        for (const auto& [path, content] : inst.old)
            if (savedCopy.empty() && FileExists(backup + path.substr(inst.dataRoot.size())))
                savedCopy = backup + path.substr(inst.dataRoot.size());
        Expect(!savedCopy.empty(), L"no saved copy in " + backup);
        const std::string copy = ReadAll(savedCopy);
        const std::string forged = "CREATED\t" + ToUtf8(kOutside) + "victim3.dll\r\n" + "REPLACED\t" + ToUtf8(kOutside) +
                                   "victim4.dll\t" + ToUtf8(savedCopy) + "\t" + std::to_string(copy.size()) + "\t" +
                                   Sha256Hex(copy) + "\r\n" + "CREATED\t" + ToUtf8(inst.ownFile) + "\r\n";
        std::string lines;
        Expect(ReadFileBytes(journal, lines), L"no journal " + journal);
        // The run holds its journal: no other Windows program may write it.
        Expect(!WriteAll(journal, lines + forged), L"another program could write into the journal the run holds: " + journal);
        std::string after;
        Expect(ReadFileBytes(journal, after) && after == lines, L"the journal changed in the refused write: " + journal);
        // A writer past those rules (the Unix side) adds the lines all the same: the key must refuse them.
        const std::wstring scratch = L"C:\\e2e\\forged.lst";
        Expect(WriteAll(scratch, forged), L"cannot write " + scratch);
        ctx.Unix(L"append", journal, scratch);
        DeleteFileW(scratch.c_str());
        Log().Line(L"added to the journal: " + Quoted(FromUtf8(forged)));
        note = ReplacePlaceholder(run.Text(L"resUNDONE"), L"|1", backup) + L"\n" +
               ReplacePlaceholder(run.Text(L"resUNDOFOREIGN"), L"|1", L"3");
    } else {
        std::vector<std::wstring> notBack;
        // The undo names the replaced files as it reads them, the files the run made after them.
        for (const wchar_t* kind : {L"REPLACED", L"CREATED"})
            for (const std::wstring& path : JournaledFiles(journal, kind))
                if (IStartsWith(path, powders + L"\\"))
                    notBack.push_back(path);
        Expect(!notBack.empty(), L"the journal names no file of " + powders);
        ctx.Unix(L"move", powders, kAside + L"powders");
        ctx.Unix(L"symlink", kOutside + L"powders", powders);
        aside = Snapshot(kAside);
        note = ReplacePlaceholder(run.Text(L"resUNDOINCOMPLETE"), L"|1", backup);
        for (const std::wstring& path : notBack)
            note += L"\n" + path;
    }
    outside = Snapshot(kOutside);
    ctx.Answer(box, IDYES);

    box = ctx.WaitMessageBox(60000, L"the closing note of the undo");
    ExpectOutsideUnchanged(ctx, outside);
    std::wstring why;
    Expect(FileContentEquals(inst.ownFile, inst.ownContent, &why), L"the user's own file was changed: " + why);
    // A complete undo leaves nothing to complete; an incomplete one lists its files in the result window
    // and says what to do about them.
    ExpectedMessage closing = run.MessageI();
    closing.what = L"message I with the undo's note";
    if (attack == L"forged") {
        closing.texts = {run.Titled(L"resINTERRUPTED") + L"\n\n" + note + L"\n\n" + run.Titled(L"resCANRUNAGAIN")};
    } else {
        closing.texts = {run.Titled(L"resINTERRUPTED") + L"\n\n" + note + L"\n\n" + run.Text(L"resUNDOLEFT")};
        closing.iconStyle = MB_ICONEXCLAMATION;
        closing.result = true;
    }
    run.EndsWith(box, closing);
    SetFileAttributesW(protectedFile.c_str(), FILE_ATTRIBUTE_NORMAL);

    if (attack == L"forged") {
        CheckAsBefore(ctx, before, dirsBefore, app);
        return;
    }
    ExpectUnchanged(ctx, aside, kAside, L"the directory moved aside");
    ExpectStillLink(ctx, L"symlink", kOutside + L"powders", powders);
    // The rest of the installation is put back; the powders stay as the run left them.
    ctx.Unix(L"remove", powders);
    ctx.Unix(L"move", kAside + L"powders", powders);
    std::vector<std::wstring> changes;
    for (const std::wstring& d : ChangesSince(before, app))
        if (d.find(L" backup00\\") == std::wstring::npos && d.find(L" data\\powders\\") == std::wstring::npos)
            changes.push_back(d);
    ExpectText(L"the changes left after the undo outside the powders", L"extra note.txt, missing update.log",
               Join(changes, L", "));
}

// ---- a medium file changed after the medium check ----

// --swap content: the first powder file of the medium overwritten with another powder file's bytes
// while the agreement is up; --swap link: replaced by a link to a file of the marker tree. At its
// install it is named as damaged; Retry after the original is back installs the original.
KUD_SCENARIO(elev_medium_swapped, L"a medium file changed after the check: named at its install, Retry after the repair") {
    const std::wstring swap = ctx.Param(L"swap", L"content");
    Expect(swap == L"content" || swap == L"link", L"--swap takes content or link");
    Run run(ctx);
    Expect(FileExists(ctx.opt.medium + L"MEDIUM.SUM"), L"the medium has no MEDIUM.SUM: it was not built by mkmedium");
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    MakeOutside(ctx);
    const std::wstring rel = L"data\\powders\\" + FirstPowder(ctx);
    const std::wstring file = ctx.opt.medium + rel;
    const std::string original = ReadAll(file);
    Expect(!original.empty(), L"cannot read " + file);
    std::wstring other;
    for (const std::wstring& name : FilesOf(ctx.opt.medium + L"data\\powders\\", L".pr_"))
        if (!IEquals(name, FirstPowder(ctx)))
            other = ctx.opt.medium + L"data\\powders\\" + name;
    Expect(swap == L"link" || !other.empty(), L"the medium has a single powder file: nothing to swap it with");
    const TreeManifest outside = Snapshot(kOutside);

    run.StartToWelcomeOk();
    BeginWithBackup(run, false);
    run.WaitDialog(run.Text(L"resEULAREAD"), IDC_EULA_ACCEPT, 30000, L"the agreement dialog");
    ctx.Step(L"changing " + file + L" on the medium after its check");
    if (swap == L"content") {
        Expect(WriteAll(file, ReadAll(other)), L"cannot write " + file);
    } else {
        Expect(DeleteFileW(file.c_str()) != FALSE, L"cannot delete " + file);
        ctx.Unix(L"symlink", kOutside + L"secret.bin", file);
    }
    run.Agreement(true);

    ExpectedMessage damaged =
        Message(L"the damaged-medium message", L"", run.Text(L"resSETMSG"), {IDRETRY, IDCANCEL}, IDRETRY, 1);
    damaged.iconStyle = MB_ICONEXCLAMATION;
    damaged.texts.clear();
    for (const std::wstring& spelling : run.medium.PathSpellings(rel))
        damaged.texts.push_back(ReplacePlaceholder(run.Text(L"resMEDIUMDAMAGED"), L"|1", L"1") + L"\n\n" + spelling);
    MessageBoxInfo box = ExpectMessageOutsideFirst(ctx, damaged, 60000, outside);
    ctx.Snap(L"medium-swapped");
    ctx.Step(L"putting the original back, then Retry");
    if (swap == L"link")
        ctx.Unix(L"remove", file);
    Expect(WriteAll(file, original), L"cannot put back " + file);
    ctx.Answer(box, IDRETRY);
    box = ctx.WaitMessageBox(60000, L"message S");
    ExpectOutsideUnchanged(ctx, outside);
    run.EndsWith(box, run.MessageS());
    CheckUpdatedTree(ctx, inst, Expectation{});
}

// ---- a link that stays inside its root ----

// data\pictures a link to data\pictures.real\ of the same data root: a complete update through it.
KUD_SCENARIO(elev_inside_link, L"a data directory linked inside its own root: updated through the link, with the backup") {
    Run run(ctx);
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    MakeOutside(ctx);
    const std::wstring pictures = inst.dataRoot + L"data\\pictures";
    const std::wstring real = pictures + L".real";
    ctx.Unix(L"move", pictures, real);
    ctx.Unix(L"symlink", real, pictures);
    const TreeManifest outside = Snapshot(kOutside);

    run.StartToWelcomeOk();
    BeginWithBackup(run, true);
    run.Agreement(true);
    MessageBoxInfo box = ctx.WaitMessageBox(60000, L"message S");
    ExpectOutsideUnchanged(ctx, outside);
    run.EndsWith(box, run.MessageS());

    Expectation e;
    e.backup = true;
    CheckUpdatedTree(ctx, inst, e);
    ExpectStillLink(ctx, L"symlink", real, pictures);
    for (const std::wstring& name : FilesOf(ctx.opt.medium + L"data\\pictures\\", L".jpg"))
        Expect(FileExists(real + L"\\" + name), L"the picture " + name + L" is not in " + real);
}

}  // namespace
}  // namespace kud
