// Whole runs onto a drive that fills up during the data update (a small file system of its own,
// smalldrive= in the row): the user is asked once, skips the rest, and the end message lists exactly
// the files that are not new. The installation is checked file by file: nothing replaced without a
// complete backup copy when one was asked for, no installed file left empty or cut short, and nothing
// left behind that the run did not mean to write.
#include <algorithm>
#include <map>
#include <set>

#include "FileChecks.h"
#include "IniFile.h"
#include "ScenariosRun.h"
#include "Text.h"
#include "Transcript.h"
#include "ui/ControlIds.h"

namespace kud {
namespace {

using namespace run;

const wchar_t* const kBackupDir = L"BACKUP00\\";

// One medium file of the run, in the order the program takes them: row by row, and within a row in
// the order the platform lists the medium's directory (the program lists the same directory).
struct DataFile {
    const DataRow* row;
    std::wstring mediumName;
    std::wstring installed;
    bool hadOld = false;
    std::string oldContent;
};

struct FileOnDisk {
    std::wstring rel;  // below the root, as found
    uint64_t size;
};

void ListFiles(const std::wstring& root, const std::wstring& rel, std::vector<FileOnDisk>& out) {
    WalkTree(root, [&](const TreeItem& item) {
        if (!item.directory)
            out.push_back({item.rel, item.size});
        return item.directory;
    }, rel);
}

uint64_t FreeBytes(const std::wstring& root) {
    ULARGE_INTEGER available{}, total{}, free{};
    Expect(GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free) != FALSE, L"cannot ask for the free space of " + root);
    return available.QuadPart;
}

bool IsBulk(const std::wstring& mediumName) { return IStartsWith(mediumName, L"bulk"); }

// The question about a file that does not fit. Without a backup, or for a file that has none to make,
// the install itself ran out of space; with one, either its backup copy or the install did.
std::vector<std::wstring> OutOfSpaceQuestions(const Run& run, const DataFile& f, const std::wstring& dataRoot, bool backup) {
    const std::wstring reason = run.Text(L"resOUTOFSPACE") + L" " + f.installed.substr(0, 2);
    std::vector<std::wstring> texts = {f.installed + L"\n\n" + reason};
    if (backup && f.hadOld) {
        const std::wstring saved = dataRoot + kBackupDir + f.installed.substr(dataRoot.size());
        texts.push_back(f.installed + L"\n\n" + reason + L"\n\n" +
                        ReplacePlaceholder(run.Text(L"resBACKUPCOPYFAILED"), L"|1", saved));
    }
    return texts;
}

// Message S and the list of the files not updated: the first 20, then how many more.
ExpectedMessage EndMessage(const Run& run, const std::vector<std::wstring>& notUpdated) {
    ExpectedMessage m = run.MessageS();
    std::wstring text = m.texts.front();
    if (!notUpdated.empty()) {
        text += L"\n\n" + run.Text(L"resNOTUPDATED");
        for (const std::wstring& path : notUpdated)
            text += L"\n" + path;
        m.iconStyle = MB_ICONEXCLAMATION;
        m.result = true;
    }
    m.what = L"message S with the files not updated";
    m.texts = {text};
    return m;
}

// Arguments: --backup yes|no, --drive L (the row's small drive), and which generated files have an older
// edition installed before the run: --new-every N, all but every Nth (the others are new to the
// installation); or --large-old N with --large-kb K, only the Nth, and that one K KB large, so that its
// backup copy is what does not fit when the run reaches it (the question must then be about that copy).
KUD_SCENARIO(fault_disk_full, L"the installation's drive fills up during the data update: nothing lost, one question, the end message lists what is not new") {
    const bool backup = ctx.Param(L"backup", L"yes") == L"yes";
    const int newEvery = _wtoi(ctx.Param(L"new-every", L"3").c_str());
    const int largeOld = _wtoi(ctx.Param(L"large-old", L"0").c_str());
    const size_t largeBytes = static_cast<size_t>(_wtoi(ctx.Param(L"large-kb", L"800").c_str())) * 1024;
    const std::wstring drive = ctx.Param(L"drive", L"L") + L":\\";
    Expect(newEvery >= 2, L"--new-every takes a whole number of at least 2");
    Expect(!largeOld || backup, L"--large-old is for runs with the backup");
    Run run(ctx);
    InstallPlan plan;
    plan.appDir = drive + L"Kestroval\\";
    plan.stub = L"kstrvfw_3_7_0_0";  // small: the drive's room is for the data
    const uint64_t emptyDrive = FreeBytes(drive);
    Installation inst = MakeInstallation(ctx, plan);
    const std::wstring& root = inst.dataRoot;

    std::vector<DataFile> files;
    int bulkIndex = 0;
    for (const DataRow& r : DataRows()) {
        const std::wstring dir = r.row <= 2 ? plan.appDir : root + r.subdir;
        for (const std::wstring& name : FilesOf(ctx.opt.medium + r.subdir, r.onMedium)) {
            DataFile f{&r, name, dir + BaseName(name) + r.installed};
            auto old = inst.old.find(Lower(f.installed));
            std::string content;
            if (IsBulk(name)) {
                ++bulkIndex;
                if (largeOld && bulkIndex == largeOld) {
                    content = "large old edition of " + ToUtf8(f.installed) + "\r\n";
                    while (content.size() < largeBytes)
                        content += ToUtf8(Printf(L"%08zu\r\n", content.size()));
                    content.resize(largeBytes);
                } else if (!largeOld && old == inst.old.end() && bulkIndex % newEvery != 0) {
                    content = "old edition of " + ToUtf8(f.installed);
                }
            }
            if (!content.empty()) {
                Expect(WriteAll(f.installed, content), L"cannot write " + f.installed + L": the row's drive is too small for the installation");
                inst.old[Lower(f.installed)] = content;
                old = inst.old.find(Lower(f.installed));
            }
            if (old != inst.old.end()) {
                f.hadOld = true;
                f.oldContent = old->second;
            }
            files.push_back(f);
        }
    }
    Expect(bulkIndex > 40, Printf(L"the medium has %d generated powder files: the row needs more (gen=data/powders/bulk.pro:N)", bulkIndex));
    TreeManifest before;
    Expect(before.Scan(plan.appDir), L"cannot read the installation " + plan.appDir);
    // What every file held before the run, by relative path in lower case: what its backup must hold.
    std::map<std::wstring, std::string> beforeContent;
    std::vector<FileOnDisk> installedBefore;
    ListFiles(plan.appDir, L"", installedBefore);
    for (const FileOnDisk& f : installedBefore)
        Expect(ReadFileBytes(plan.appDir + f.rel, beforeContent[Lower(f.rel)]), L"cannot read " + plan.appDir + f.rel);
    Log().Line(Printf(L"drive %ls: %llu bytes free when empty, %llu with the installation; %zu medium files, %d generated",
                      drive.c_str(), static_cast<unsigned long long>(emptyDrive),
                      static_cast<unsigned long long>(FreeBytes(drive)), files.size(), bulkIndex));

    run.StartToWelcomeOk();
    HWND begin = run.WaitBegin();
    if (backup)
        ctx.Click(begin, IDC_BEGIN_CHECK1, L"the backup option");
    ctx.Click(begin, IDC_BEGIN_INSTALL, L"the install button");
    // The drive is too small for what the update writes: the disk space dialog says so before the backup,
    // the agreement or any data file; installing anyway then fills the drive.
    HWND dsk = run.WaitDialog(run.title, IDC_DSK_INSTALL, 30000, L"the disk space dialog before anything changes");
    ctx.Snap(L"disk-space");
    Expect(!DirectoryExists(plan.appDir + L"BACKUP00"), L"BACKUP00 was made before the disk space dialog");
    ctx.Click(dsk, IDC_DSK_INSTALL, L"the disk space dialog's install-now button");
    run.Agreement(true);

    // The first file that does not fit: which one it is depends on the file system's blocks, so the box
    // names it, and its text must be one of those for that file.
    MessageBoxInfo box = ctx.WaitMessageBox(120000, L"the question about the first file that does not fit");
    ctx.Snap(L"disk-full-question");
    const std::wstring named = box.text.substr(0, box.text.find(L'\n'));
    auto asked = std::find_if(files.begin(), files.end(), [&](const DataFile& f) { return IEquals(f.installed, named); });
    Expect(asked != files.end(), L"the first question names no data file of the run: " + Quoted(box.text));
    ExpectedMessage question = Message(L"the out-of-space question", L"", run.title, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY, 1);
    question.texts = OutOfSpaceQuestions(run, *asked, root, backup);
    if (largeOld) {
        // Room for every file before it, not for its backup copy.
        Expect(IsBulk(asked->mediumName) && asked->oldContent.size() == largeBytes,
               L"the first question is not about the file with the large older edition: " + Quoted(box.text));
        question.texts.erase(question.texts.begin());
    }
    CheckMessage(box, question);
    ctx.Answer(box, IDIGNORE);
    box = ExpectMessage(ctx, Message(L"the warning after Ignore", box.text + L"\n\n" + run.Text(L"resWARNIGNORE"), run.title,
                                     {IDYES, IDNO}, IDNO, 1));
    ctx.Answer(box, IDYES);

    // Every later file that does not fit is skipped without a word: the next box is the end message.
    box = ctx.WaitMessageBox(240000, L"the end message");
    ctx.Step(L"reading the installed tree");
    std::vector<std::wstring> faults;
    auto fault = [&faults](const std::wstring& f) {
        if (faults.size() < 12)
            faults.push_back(f);
    };
    std::vector<std::wstring> notUpdated;
    std::set<std::wstring> replaced, added;  // relative, lower case
    size_t bulkNew = 0, bulkOld = 0;
    for (const DataFile& f : files) {
        const std::wstring rel = Lower(f.installed.substr(plan.appDir.size()));
        std::string now;
        const bool present = ReadFileBytes(f.installed, now);
        const std::string wanted = InstalledContent(ctx, *f.row, f.mediumName);
        if (present && now == wanted) {
            (f.hadOld ? replaced : added).insert(rel);
            bulkNew += IsBulk(f.mediumName);
            continue;
        }
        notUpdated.push_back(f.installed);
        bulkOld += IsBulk(f.mediumName);
        if (f.hadOld && (!present || now != f.oldContent))
            fault(Printf(L"%ls holds neither its old content nor the new one (%zu bytes, new %zu, old %zu)", f.installed.c_str(),
                         now.size(), wanted.size(), f.oldContent.size()));
        else if (!f.hadOld && present)
            fault(Printf(L"%ls was new to the installation and is there, but not complete (%zu of %zu bytes)",
                         f.installed.c_str(), now.size(), wanted.size()));
    }
    Log().Line(Printf(L"%zu files new, %zu not updated (%zu and %zu of the generated ones)", files.size() - notUpdated.size(),
                      notUpdated.size(), bulkNew, bulkOld));
    CheckMessage(box, EndMessage(run, notUpdated));
    ctx.Snap(L"final-message");
    ctx.Answer(box, IDOK);
    ctx.ExpectExit(kExitMs, L"the end message");

    ctx.Step(L"checking the installed tree");
    Expect(bulkNew > 0 && bulkOld > 0,
           Printf(L"the drive did not fill part-way through the generated files (%zu new, %zu not): change the row's drive "
                  L"size or the number of generated files",
                  bulkNew, bulkOld));
    // The backups: a complete copy of every replaced file, and nothing in BACKUP00 that is not one.
    const std::wstring backupRoot = root + kBackupDir;
    if (backup) {
        for (const DataFile& f : files) {
            const std::wstring rel = Lower(f.installed.substr(plan.appDir.size()));
            if (!replaced.count(rel))
                continue;
            std::wstring why;
            if (!FileContentEquals(backupRoot + f.installed.substr(root.size()), f.oldContent, &why))
                fault(L"replaced without a complete backup copy: " + f.installed + L" (" + why + L")");
        }
        std::vector<FileOnDisk> saved;
        ListFiles(backupRoot, L"", saved);
        for (const FileOnDisk& s : saved) {
            // The undo journal and its key are the backup's own record of the run, not saved files.
            if (Lower(s.rel) == L"undo.lst" || Lower(s.rel) == L"undo.key") continue;
            auto old = beforeContent.find(Lower(s.rel));
            std::string bytes;
            ReadFileBytes(backupRoot + s.rel, bytes);
            if (old == beforeContent.end())
                fault(Printf(L"BACKUP00 holds a file that the installation did not hold: %ls (%llu bytes)", s.rel.c_str(),
                             static_cast<unsigned long long>(s.size)));
            else if (bytes != old->second)
                fault(Printf(L"an empty or short backup copy: BACKUP00\\%ls (%llu of %zu bytes)", s.rel.c_str(),
                             static_cast<unsigned long long>(s.size), old->second.size()));
        }
    } else if (DirectoryExists(backupRoot)) {
        fault(L"BACKUP00 was created without the backup option");
    }
    // Every other change to the drive is a leftover: the service's or the guard's temporary copies, an
    // empty placeholder of a file that was not installed.
    TreeManifest after;
    Expect(after.Scan(plan.appDir), L"cannot read the installation " + plan.appDir);
    for (const std::wstring& change : after.Differences(before)) {
        const std::wstring kind = change.substr(0, change.find(L' '));
        const std::wstring rel = change.substr(change.find(L' ') + 1);
        const bool explained = (kind == L"changed" && replaced.count(rel)) ||
                               (kind == L"extra" && (added.count(rel) || rel == L"note.txt" ||
                                                     (backup && rel.compare(0, 9, L"backup00\\") == 0))) ||
                               (kind == L"missing" && rel == L"update.log");
        if (!explained)
            fault(L"a change the run did not mean to make: " + change);
    }
    std::vector<FileOnDisk> all;
    ListFiles(drive, L"", all);
    for (const FileOnDisk& f : all)
        if (f.size == 0)
            fault(L"an empty file on the drive: " + drive + f.rel);
    std::wstring why;
    if (!FilesEqual(plan.appDir + L"NOTE.TXT", ctx.opt.medium + L"lan\\eula.eng", &why))
        fault(L"NOTE.TXT is not the English agreement of the medium: " + why);
    if (FileExists(plan.appDir + L"update.log"))
        fault(L"update.log was not deleted");
    if (!faults.empty())
        Fail(Join(faults, L"; "));
    Log().Line(Printf(L"%zu files on the drive checked", all.size()));
}

}  // namespace
}  // namespace kud
