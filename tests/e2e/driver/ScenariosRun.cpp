#include "ScenariosRun.h"

#include <cstring>

#include <shlobj.h>

#include <algorithm>
#include <set>
#include <cwchar>

#include "FileChecks.h"
#include "Text.h"
#include "Transcript.h"
#include "ui/ControlIds.h"

namespace kud {
namespace run {

// ---------------------------------------------------------------- files

std::string ReadAll(const std::wstring& path) {
    std::string out;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got)
        out.append(buf, got);
    CloseHandle(h);
    return out;
}

bool WriteAll(const std::wstring& path, const std::string& bytes) { return WriteFileBytes(path, bytes); }

void MakeDirs(const std::wstring& dir) {
    for (size_t i = 3; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == L'\\')
            CreateDirectoryW(dir.substr(0, i).c_str(), nullptr);
}

std::vector<std::wstring> FilesOf(const std::wstring& dir, const std::wstring& ext) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"*" + ext).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring name = fd.cFileName;
        // The pattern *.jp_ also matches a longer extension's short name; keep exact endings only.
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.size() >= ext.size() &&
            IEquals(name.substr(name.size() - ext.size()), ext))
            names.push_back(name);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

std::wstring BaseName(const std::wstring& name) { return name.substr(0, name.find(L'.')); }

std::wstring DocumentsFolder() {
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK || !path[0])
        Fail(L"the user's documents folder is unknown to the platform");
    std::wstring dir = path;
    if (dir.back() != L'\\')
        dir += L'\\';
    return dir;
}

// The data types written out once more on purpose, not taken from src/core/DataTypes.h: the scenarios
// check the program against what a user of the medium expects, and a wrong row in the program's table
// must not pass because the oracle read the same wrong row.
const std::vector<DataRow>& DataRows() {
    static const std::vector<DataRow> rows = {
        {1, L"", L".htm", L".htm"},
        {2, L"", L".txt", L".txt"},
        {3, L"data\\powders\\", L".pro", L".pr_"},
        {4, L"data\\powders\\", L".bpw", L".bp_"},
        {5, L"data\\calibers\\", L".vol", L".vo_"},
        {6, L"data\\bullets\\", L".bul", L".bu_"},
        {7, L"data\\weapons\\", L".gun", L".gu_"},
        {8, L"data\\targets\\", L".wmf", L".wm_"},
        {9, L"data\\targets\\", L".tgt", L".tg_"},
        {10, L"data\\pictures\\", L".jpg", L".jpg"},
        {11, L"data\\pictures\\propell\\", L".jpg", L".jpg"},
        {12, L"data\\drag\\", L".drg", L".dr_"},
        {13, L"data\\wind\\", L".wif", L".wif"},
        {14, L"data\\user\\", L".gpy", L".gp_"},
    };
    return rows;
}

// ---------------------------------------------------------------- the installation

namespace {

void CopyOrFail(const std::wstring& from, const std::wstring& to) {
    Expect(CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE,
           Printf(L"cannot copy %ls to %ls (error %lu)", from.c_str(), to.c_str(), GetLastError()));
}

std::wstring StubPath(const std::wstring& stub, const std::wstring& file) {
    std::wstring path = kStubs + stub + L"\\" + file;
    Expect(FileExists(path), L"no stub " + path + L": the row needs the set-up step `stubs`");
    return path;
}

// The directory a row installs into, relative to the application directory or the data root.
std::wstring RowDir(const DataRow& r, const std::wstring& appDir, const std::wstring& dataRoot) {
    return r.row <= 2 ? appDir : dataRoot + r.subdir;
}

}  // namespace

Installation MakeInstallation(Context& ctx, const InstallPlan& plan) {
    ctx.Step(L"making the installation in " + plan.appDir);
    Installation inst;
    inst.plan = plan;
    const std::wstring& app = plan.appDir;
    MakeDirs(app);
    CopyOrFail(plan.stub.empty() ? ctx.opt.exe : StubPath(plan.stub, L"KSTRVFW.exe"), app + L"KSTRVFW.EXE");
    if (plan.sibling) {
        std::wstring aux = kStubs + std::wstring(L"vr_aux\\VR_AUX.exe");
        CopyOrFail(FileExists(aux) ? aux : ctx.opt.exe, app + L"VR_AUX.EXE");
    }
    Expect(WriteAll(app + L"update.log", "last run"), L"cannot write update.log");

    inst.dataRoot = app;
    // A settings file in the documents folder moves the data root; the prefix's folder must start empty.
    Expect(!FileExists(DocumentsFolder() + L"Kestroval\\kstrvfw.set") || plan.dataInDocuments,
           L"the documents folder " + DocumentsFolder() + L" already holds Kestroval\\kstrvfw.set: it is not the prefix's own");
    if (plan.dataInDocuments) {
        inst.dataRoot = DocumentsFolder() + L"Kestroval\\";
        MakeDirs(inst.dataRoot);
        Expect(WriteAll(inst.dataRoot + L"kstrvfw.set", "[Settings]\r\nUnits=metric\r\n"),
               L"cannot write kstrvfw.set");
    }
    for (const DataRow& r : DataRows()) {
        std::wstring dir = RowDir(r, app, inst.dataRoot);
        MakeDirs(dir);
        std::vector<std::wstring> names = FilesOf(ctx.opt.medium + r.subdir, r.onMedium);
        if (names.empty())
            continue;
        std::wstring installed = dir + BaseName(names.front()) + r.installed;
        std::string content = "old edition of " + ToUtf8(installed);
        Expect(WriteAll(installed, content), L"cannot write " + installed);
        inst.old[Lower(installed)] = content;
        inst.oldRow[Lower(installed)] = r.row;
    }
    inst.ownFile = inst.dataRoot + L"data\\user\\myloads.gpy";
    inst.ownContent = "the user's own loads";
    Expect(WriteAll(inst.ownFile, inst.ownContent), L"cannot write " + inst.ownFile);

    if (plan.appPaths) {
        HKEY key = nullptr;
        Expect(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\KSTRVFW.EXE", 0, nullptr,
                               0, KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS,
               L"cannot write the App Paths entry");
        std::wstring exePath = app + L"KSTRVFW.EXE";
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(exePath.c_str()),
                       static_cast<DWORD>((exePath.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    Log().Line(L"installation: " + app + (plan.stub.empty() ? L" (stand-in: the utility itself)" : L" (stub " + plan.stub + L")") +
               (plan.sibling ? L", VR_AUX.EXE" : L", no VR_AUX.EXE") + L", data root " + inst.dataRoot +
               (plan.appPaths ? L", App Paths entry" : L", no App Paths entry"));
    return inst;
}

// ---------------------------------------------------------------- versions

Version Version::Parse(const std::wstring& text) {
    Version v;
    if (swscanf(text.c_str(), L"%d.%d.%d.%d", &v.major, &v.minor, &v.third, &v.build) != 4)
        Fail(L"the version " + Quoted(text) + L" is not of the form A.B.C.D");
    return v;
}

std::wstring Version::ValueText() const {
    // The shortest decimal form of a single-precision number with at most 7 significant digits.
    for (int digits = 1; digits <= 7; ++digits) {
        wchar_t buf[32];
        swprintf(buf, 32, L"%.*g", digits, static_cast<double>(Value()));
        if (static_cast<float>(wcstod(buf, nullptr)) == Value())
            return std::wstring(Value() < 0 ? L"" : L" ") + buf;
    }
    return Printf(L" %.7g", static_cast<double>(Value()));
}

std::wstring Version::CaptionText() const { return ValueText() + Printf(L".0.%d", build); }

// ---------------------------------------------------------------- the run

ExpectedMessage Message(const std::wstring& what, const std::wstring& text, const std::wstring& title,
                        std::vector<int> buttons, int defaultButton, int icon) {
    ExpectedMessage m;
    m.what = what;
    m.texts = {text};
    m.title = title;
    m.buttons = std::move(buttons);
    m.defaultButton = defaultButton;
    m.icon = icon;
    return m;
}

std::wstring SystemText(DWORD error) {
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (n && buffer)
        text.assign(buffer, n);
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text;
}

Run::Run(Context& c)
    : ctx(c), medium(c.opt.medium), language(ButtonNamed(c.Param(L"language", L"usengl"))) {
    title = medium.SetupTitle(language.languageFile);
}

void Run::StartToWelcomeOk() {
    ctx.StartApp();
    HWND lang = WaitLanguageDialog(ctx);
    ChooseLanguage(ctx, lang, language);
    main = WaitMainWindow(ctx, title);
    HWND welcome = WaitWelcomeDialog(ctx, title);
    ctx.Snap(L"welcome");
    ctx.Click(welcome, IDC_WELCOME_OK, L"the welcome dialog's OK");
}

HWND Run::WaitDialog(const std::wstring& caption, int childId, DWORD ms, const std::wstring& what) {
    return WaitDialogWith(ctx, caption, childId, ms, what);
}

HWND Run::WaitBegin(const std::wstring& what) { return WaitDialog(title, IDC_BEGIN_INSTALL, kWindowMs, what); }

std::wstring Run::MainCaption() const {
    std::wstring caption;
    ReadText(main, caption);
    return caption;
}

std::wstring VisibleWindows(Context& ctx) {
    std::vector<std::wstring> parts;
    for (HWND h : TopLevelWindows(ctx.app.Pid(), true)) {
        MessageBoxInfo box;
        if (ReadMessageBox(h, box)) {
            ctx.LogMessageBox(box);
            parts.push_back(L"message box " + Quoted(box.title) + L": " + Quoted(box.text));
        } else {
            ctx.LogWindow(h);
            parts.push_back(WindowLabel(DescribeWindow(h)));
        }
    }
    return parts.empty() ? L"none" : Join(parts, L"; ");
}

std::wstring Run::WaitControlText(HWND window, int id, DWORD ms, const std::wstring& what,
                                  const std::function<bool(const std::wstring&)>& done) {
    ctx.Step(L"waiting for " + what);
    DWORD start = GetTickCount();
    std::wstring text;
    for (;;) {
        if (!IsWindow(window)) {
            Sleep(500);
            Fail(L"the window closed while waiting for " + what + L"; then visible: " + VisibleWindows(ctx));
        }
        HWND control = FindControl(window, id);
        text.clear();
        if (control && ReadText(control, text) && done(text))
            return text;
        if (GetTickCount() - start >= ms)
            Fail(Printf(L"no %ls within %lu s; control %d shows ", what.c_str(), ms / 1000, id) + Quoted(text));
        Sleep(20);
    }
}

void Run::Agreement(bool accept) {
    HWND eula = WaitDialog(Text(L"resEULAREAD"), IDC_EULA_ACCEPT, 30000, L"the agreement dialog");
    ExpectText(L"deny button", Text(L"resEULADENY"), ctx.ControlOf(eula, IDC_EULA_DENY, L"the agreement").text);
    ExpectText(L"accept button", Text(L"resEULAACCEPT"), ctx.ControlOf(eula, IDC_EULA_ACCEPT, L"the agreement").text);
    Expect(!ctx.ControlOf(eula, IDC_EULA_ACCEPT, L"the agreement").enabled,
           L"the accept button is enabled before the text was read");
    ctx.Snap(L"agreement");
    if (!accept) {
        ctx.Click(eula, IDC_EULA_DENY, L"the deny button");
        return;
    }
    ctx.Step(L"reading the agreement to its end");
    SendMessageTimeoutW(FindControl(eula, IDC_EULA_TEXT), WM_VSCROLL, SB_BOTTOM, 0, SMTO_ABORTIFHUNG, 2000, nullptr);
    DWORD until = GetTickCount() + 5000;
    while (!ctx.ControlOf(eula, IDC_EULA_ACCEPT, L"the agreement").enabled && GetTickCount() < until)
        Sleep(50);
    ctx.Click(eula, IDC_EULA_ACCEPT, L"the accept button");
}

ExpectedMessage Run::QuestionA() const {
    return Message(L"question A", Text(L"resASKEXIT"), title, {IDYES, IDNO}, IDNO, 1);
}

ExpectedMessage Run::QuestionQuitChanged(bool backup) const {
    std::wstring text = Text(L"resQUITNOW");
    if (backup) text += L"\n\n" + Text(L"resQUITUNDO");
    return Message(L"the quit question after data files changed", text + L"\n\n" + Text(L"resQUITSETUP"), title,
                   {IDYES, IDNO}, IDNO, 1);
}

ExpectedMessage Run::QuestionB() const {
    return Message(L"question B",
                   Text(L"resINCOMPLETE") + L"\n\n" + Text(L"resQUITNOW") + L"\n\n" + Text(L"resQUITSETUP"),
                   Text(L"resSETMSG"), {IDYES, IDNO}, IDNO, 1);
}

// The user's own choice ended the run: no error, the information icon.
ExpectedMessage Run::MessageI() const {
    ExpectedMessage m =
        Message(L"message I", Titled(L"resINTERRUPTED") + L"\n\n" + Titled(L"resCANRUN"), title, {IDOK}, IDOK, 1);
    m.iconStyle = MB_ICONASTERISK;
    return m;
}

ExpectedMessage Run::MessageF() const { return Message(L"message F", Titled(L"resERROR"), title, {IDOK}, IDOK, 1); }

ExpectedMessage Run::MessageS() const {
    ExpectedMessage m = Message(L"message S", Titled(L"resSUCCESS"), title, {IDOK}, IDOK, 1);
    m.iconStyle = MB_ICONASTERISK;
    return m;
}

void Run::EndsWith(const ExpectedMessage& message, DWORD waitMs) {
    EndsWith(ctx.WaitMessageBox(waitMs, message.what), message);
}

void Run::EndsWith(const MessageBoxInfo& box, const ExpectedMessage& message) {
    CheckMessage(box, message);
    ctx.Snap(L"final-message");
    ctx.Answer(box, IDOK);
    const DWORD code = ctx.ExpectExit(kExitMs, message.what);
    if (message.exitCode >= 0)
        ExpectText(L"the exit code after " + message.what, std::to_wstring(message.exitCode), std::to_wstring(code));
}

// ---------------------------------------------------------------- checks

std::string InstalledContent(Context& ctx, const DataRow& r, const std::wstring& mediumName) {
    const std::wstring onMedium = ctx.opt.medium + r.subdir + mediumName;
    if (IEquals(r.installed, r.onMedium))
        return ReadAll(onMedium);
    // A compressed file installs as the data file it was made from.
    const std::wstring source = kSourceData + std::wstring(r.subdir) + BaseName(mediumName) + r.installed;
    std::string bytes;
    Expect(ReadFileBytes(source, bytes), L"no " + source + L" to compare with: the medium was not built by mkmedium");
    return bytes;
}

void CheckUpdatedTree(Context& ctx, const Installation& inst, const Expectation& e) {
    ctx.Step(L"checking the installed tree");
    const std::wstring& appDir = inst.plan.appDir;
    std::vector<std::wstring> faults;
    auto fault = [&faults](const std::wstring& f) {
        if (faults.size() < 12)
            faults.push_back(f);
    };
    auto rowRuns = [&e](int row) { return (row != 11 || e.propell) && (row < 12 || e.sibling); };
    size_t installedCount = 0;
    for (const DataRow& r : DataRows()) {
        const std::wstring dir = RowDir(r, appDir, inst.dataRoot);
        for (const std::wstring& name : FilesOf(ctx.opt.medium + r.subdir, r.onMedium)) {
            if (std::any_of(e.leftOut.begin(), e.leftOut.end(), [&](const std::wstring& n) { return IEquals(n, name); }))
                continue;
            const std::wstring installed = dir + BaseName(name) + r.installed;
            auto old = inst.old.find(Lower(installed));
            std::string now;
            const bool present = ReadFileBytes(installed, now);
            auto kept = e.kept.find(Lower(installed));
            if (kept != e.kept.end()) {
                if (!present || now != kept->second)
                    fault(Printf(L"row %d: a file that was not to be updated changed: ", r.row) + installed);
            } else if (rowRuns(r.row)) {
                if (!present)
                    fault(Printf(L"row %d: not installed: ", r.row) + installed);
                else if (now != InstalledContent(ctx, r, name))
                    fault(Printf(L"row %d: installed content differs from the medium's file: ", r.row) + installed);
                else
                    ++installedCount;
            } else if (old != inst.old.end()) {
                if (!present || now != old->second)
                    fault(Printf(L"row %d should not run, but it changed ", r.row) + installed);
            } else if (present) {
                fault(Printf(L"row %d should not run, but it installed ", r.row) + installed);
            }
            if (r.row >= 3 && !IEquals(inst.dataRoot, appDir)) {
                std::wstring inAppDir = appDir + r.subdir + BaseName(name) + r.installed;
                if (FileExists(inAppDir))
                    fault(Printf(L"row %d installed into the application directory: ", r.row) + inAppDir);
            }
        }
    }
    for (const auto& [path, content] : inst.old) {
        const int row = inst.oldRow.at(path);
        const std::wstring& root = row <= 2 ? appDir : inst.dataRoot;
        const std::wstring backup = root + L"BACKUP00\\" + path.substr(root.size());
        std::string saved;
        const bool hasBackup = ReadFileBytes(backup, saved);
        if (e.kept.count(path) || e.olderBackups)
            continue;
        if (e.backup && rowRuns(row) && (!hasBackup || saved != content))
            fault(L"the backup " + backup + L" does not hold the replaced file");
        if (!e.backup && hasBackup)
            fault(L"a backup was made without the backup option: " + backup);
    }
    if (e.olderBackups) {
    } else if (!e.backup) {
        if (DirectoryExists(appDir + L"BACKUP00"))
            fault(L"BACKUP00 was created in " + appDir + L" without the backup option");
        if (DirectoryExists(inst.dataRoot + L"BACKUP00"))
            fault(L"BACKUP00 was created in " + inst.dataRoot + L" without the backup option");
    } else if (!DirectoryExists(inst.dataRoot + L"BACKUP00\\data\\powders")) {
        fault(L"no backup tree " + inst.dataRoot + L"BACKUP00\\data\\powders");
    }
    std::wstring why;
    if (!FileContentEquals(inst.ownFile, inst.ownContent, &why))
        fault(L"the user's own file was changed: " + why);
    if (FileExists(appDir + L"update.log"))
        fault(L"update.log was not deleted from " + appDir);
    // The agreement of the run's language, as its language file's extension names it.
    const std::wstring languageFile = ButtonNamed(ctx.Param(L"language", L"usengl")).languageFile;
    const std::wstring eula = L"lan\\eula" + languageFile.substr(languageFile.rfind(L'.'));
    if (!FilesEqual(appDir + L"NOTE.TXT", ctx.opt.medium + eula, &why))
        fault(L"NOTE.TXT is not the agreement " + eula + L" of the medium: " + why);
    if (!faults.empty())
        Fail(Join(faults, L"; "));
    Log().Line(Printf(L"%zu installed files checked", installedCount));
}

bool InBulk(const std::wstring& text) { return text.find(L"\\data\\pictures\\bulk") != std::wstring::npos; }

// A run ended during the pictures (row 10): the rows before are installed, the pictures in part,
// nothing after them is touched.
void CheckStoppedInPictures(Context& ctx, const Installation& inst, const std::wstring& shown) {
    const std::wstring& app = inst.plan.appDir;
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

size_t UpdatedDataFiles(Context& ctx, const Installation& inst) {
    size_t updated = 0;
    for (const DataRow& r : DataRows()) {
        const std::wstring dir = r.row <= 2 ? inst.plan.appDir : inst.dataRoot + r.subdir;
        for (const std::wstring& name : FilesOf(ctx.opt.medium + r.subdir, r.onMedium)) {
            std::string now;
            if (ReadFileBytes(dir + BaseName(name) + r.installed, now) && now == InstalledContent(ctx, r, name))
                ++updated;
        }
    }
    return updated;
}

void MakeLanguageFileOld(Context& ctx) {
    if (ctx.Param(L"old-language", L"no") != L"yes")
        return;
    static const wchar_t* const kFirstVersionKeys[] = {
        L"resACCESSVIOLATION", L"resALLOCUNIT", L"resASKEXIT", L"resBTNCANCEL", L"resBTNCHGDIR", L"resBTNCHGDRV",
        L"resBTNEXIT", L"resBTNINSTALLNOW", L"resBTNOK", L"resBTNTOOLTIPBEGIN", L"resBUFFTOOSMALL",
        L"resCANNOTCREATE", L"resCANNOTDELETE", L"resCANNOTREADDST", L"resCANNOTREADSRC", L"resCANNOTRENAME",
        L"resCANRUN", L"resCANTCOPYLOG", L"resCANTCOPYPATHTOOLONG", L"resCANTOPEN", L"resCANTREADUNC",
        L"resCANTWRITE", L"resCBXDESKTOPICON", L"resCHANGEDIR", L"resCHECKUNC", L"resCHOOSENEWDEST", L"resCREATE",
        L"resDESTDIR", L"resDESTPROMPT", L"resDIRINVALID", L"resDIRINVNAME", L"resDIRSPECIFIED", L"resDISKSPACE",
        L"resDISKSPCERR", L"resDRVCHK", L"resDRVREAD", L"resERROR", L"resEULAACCEPT", L"resEULADENY",
        L"resEULAREAD", L"resFILEFOUND", L"resFONTBOLD", L"resFONTNAME", L"resFONTNAMEBACKUP1",
        L"resFONTNAMEBACKUP2", L"resFONTSIZE", L"resFRMDIRECTORY", L"resINCOMPLETE", L"resINSTTO",
        L"resINTERRUPTED", L"resINUSE", L"resKESTROVAL", L"resLBLAVAIL", L"resLBLBEGIN", L"resLBLDESTFILE",
        L"resLBLDIRS", L"resLBLDRIVE", L"resLBLDRIVES", L"resLBLNEEDED", L"resLBLNOSPACE", L"resLBLPATH",
        L"resLBLREQUIRED", L"resLBLRUNNING", L"resLOG_FILECOPIED", L"resLOG_FILEUPTODATE", L"resLOG_UPDATEOUT",
        L"resNEXTFILE", L"resNOINSTALL", L"resNOSETUPLST", L"resNOTEXIST", L"resNT4WithoutSP2", L"resOUTOFMEMORY",
        L"resOUTOFSPACE", L"resPLEASEWAIT", L"resPROGMAN", L"resPROGRAMMANAGER", L"resQUITNOW", L"resQUITSETUP",
        L"resSAMEASSRC", L"resSEARCHFOR", L"resSETMSG", L"resSETUP", L"resSHARINGVIOLATION", L"resSPECDEST",
        L"resSPECNODEST", L"resSTILLWITHINACTION", L"resSTOPSEARCH", L"resSUCCESS", L"resTEMPDRIVE",
        L"resUNEXPECTED", L"resWARNIGNORE", L"resWELCOME", L"resWRITEPROT",
    };
    const std::wstring path =
        ctx.opt.medium + ButtonNamed(ctx.Param(L"language", L"usengl")).languageFile;
    const std::string bytes = ReadAll(path);
    Expect(bytes.size() > 2 && bytes.compare(0, 2, "\xFF\xFE") == 0, L"not a UTF-16 language file: " + path);
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    memcpy(&text[0], bytes.data() + 2, text.size() * 2);
    std::wstring kept;
    size_t dropped = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find(L'\n', pos);
        end = end == std::wstring::npos ? text.size() : end + 1;
        const std::wstring line = text.substr(pos, end - pos);
        pos = end;
        const size_t eq = line.find(L'=');
        bool keep = line.compare(0, 3, L"res") != 0 || eq == std::wstring::npos;
        for (const wchar_t* key : kFirstVersionKeys)
            keep = keep || IEquals(line.substr(0, eq), key);
        if (keep)
            kept += line;
        else
            ++dropped;
    }
    Expect(dropped > 0, L"the language file " + path + L" holds no key beyond the first version's");
    std::string out = "\xFF\xFE";
    out.append(reinterpret_cast<const char*>(kept.data()), kept.size() * 2);
    Expect(WriteAll(path, out), L"cannot write " + path);
    Log().Line(Printf(L"%ls made old: %zu keys of later versions taken out", path.c_str(), dropped));
}

void EndsPartlyUpdated(Context& ctx, Run& run, const Installation& inst) {
    // The count is known once the run has stopped changing files, that is once the message is up.
    MessageBoxInfo box = ctx.WaitMessageBox(kWindowMs, L"message I with resPARTIAL");
    const std::wstring count = Printf(L"%zu", UpdatedDataFiles(ctx, inst));
    // resPARTIAL says to run the update again; resCANRUN would say it twice.
    ExpectedMessage m = run.MessageI();
    m.what = L"message I with resPARTIAL";
    m.texts = {run.Titled(L"resINTERRUPTED") + L"\n\n" + ReplacePlaceholder(run.Text(L"resPARTIAL"), L"|1", count)};
    run.EndsWith(box, m);
}

// ---------------------------------------------------------------- dialogs met on the way

// TMP on a network share: the free space of the "drive" \: cannot be read; the message, then the disk
// space dialog with its one row.
HWND FreeSpaceUnreadable(Run& run) {
    Context& ctx = run.ctx;
    wchar_t here[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, here);
    SetLastError(ERROR_SUCCESS);
    const bool changed = SetCurrentDirectoryW(L"\\:") != FALSE;
    const DWORD error = GetLastError();
    SetCurrentDirectoryW(here);
    Expect(!changed, L"the drive \\: can be made current here, so its free space would be readable");
    MessageBoxInfo box = ExpectMessage(
        ctx, Message(L"the free-space message", SystemText(error) + L"\n\n" + run.Text(L"resDISKSPCERR") + L"\\:",
                     run.title, {IDOK}, IDOK, 1));
    ctx.Answer(box, IDOK);

    HWND dsk = run.WaitDialog(run.title, IDC_DSK_INSTALL, kWindowMs, L"the disk space dialog");
    ctx.Snap(L"disk-space");
    const struct {
        int id;
        std::wstring text;
    } labels[] = {
        {IDC_DSK_LBLNOSPACE, run.Text(L"resLBLNOSPACE")},   {IDC_DSK_LBLDISKH, run.Text(L"resLBLDRIVE")},
        {IDC_DSK_LBLREQH, run.Text(L"resLBLREQUIRED")},     {IDC_DSK_LBLAVAILH, run.Text(L"resLBLAVAIL")},
        {IDC_DSK_LBLNEEDH, run.Text(L"resLBLNEEDED")},      {IDC_DSK_CHGDRV, run.Text(L"resBTNCHGDRV")},
        {IDC_DSK_INSTALL, run.Text(L"resBTNINSTALLNOW")},   {IDC_DSK_EXIT, run.Text(L"resBTNEXIT")},
        {IDC_DSK_ROW_DISK + 1, L"\\:"},                     {IDC_DSK_ROW_REQ + 1, L"0 K"},
        {IDC_DSK_ROW_AVAIL + 1, L"0 K"},                    {IDC_DSK_ROW_NEED + 1, L"0 K"},
    };
    for (const auto& l : labels)
        ExpectText(Printf(L"disk space dialog control %d", l.id), l.text, ctx.ControlOf(dsk, l.id, L"the disk space dialog").text);
    // The destination's drive follows, with what the update writes there; nothing after it.
    const std::wstring second = ctx.ControlOf(dsk, IDC_DSK_ROW_DISK + 2, L"the disk space dialog's second row").text;
    Expect(second.size() == 2 && second[1] == L':', L"the second drive row names no drive: " + Quoted(second));
    Expect(FindControl(dsk, IDC_DSK_ROW_DISK + 3) == nullptr, L"the disk space dialog shows a third drive row");
    return dsk;
}

// The search dialog finds the application and the user accepts the first hit.
void AcceptSearchHit(Run& run, const std::wstring& appDir, const std::function<void(HWND)>& atHit) {
    Context& ctx = run.ctx;
    HWND find = run.WaitDialog(run.Text(L"resKESTROVAL"), IDC_FIND_STOP, kWindowMs, L"the search dialog");
    // The stop button first, then the box: the hit is shown before the button is relabelled.
    const std::wstring stopText = ctx.ControlOf(find, IDC_FIND_CANCEL, L"the search").text;
    if (ctx.ControlOf(find, IDC_FIND_TEXT2, L"the search").text.empty())
        ExpectText(L"stop button text", run.Text(L"resSTOPSEARCH"), stopText);
    ExpectText(L"OK button text", run.Text(L"resFINDOK"), ctx.ControlOf(find, IDC_FIND_STOP, L"the search").text);
    ExpectText(L"next button text", run.Text(L"resNEXTFILE"), ctx.ControlOf(find, IDC_FIND_WEITER, L"the search").text);
    std::wstring hit = run.WaitControlText(find, IDC_FIND_TEXT2, 60000, L"the search's first hit",
                                          [](const std::wstring& t) { return !t.empty(); });
    ctx.LogWindow(find);
    ctx.Snap(L"search-hit");
    ExpectText(L"the hit offered", appDir + L"KSTRVFW.EXE", hit);
    ExpectText(L"search state", run.Text(L"resFILEFOUND"), ctx.ControlOf(find, IDC_FIND_LABEL3, L"the search").text);
    ExpectText(L"search label", run.Text(L"resSEARCHFOR") + L"  KSTRVFW.EXE\r\n" + run.Text(L"resSEARCHIN") + L"\r\n" + appDir,
               ctx.ControlOf(find, IDC_FIND_LABEL1, L"the search").text);
    ExpectText(L"stop button text with a hit", run.Text(L"resFINDDONTUSE"),
               ctx.ControlOf(find, IDC_FIND_CANCEL, L"the search").text);
    Expect(ctx.ControlOf(find, IDC_FIND_STOP, L"the search").enabled &&
               ctx.ControlOf(find, IDC_FIND_WEITER, L"the search").enabled,
           L"OK or Find Next is disabled while a hit is offered");
    std::wstring count = ctx.ControlOf(find, IDC_FIND_LABEL2, L"the search").text;
    Expect(!count.empty() && count.find_first_not_of(L"0123456789") == std::wstring::npos && count != L"0",
           L"expected the count of directories searched, got " + Quoted(count));
    if (atHit) atHit(find);
    ctx.Click(find, IDC_FIND_STOP, L"OK of the search dialog");
}

// The directories below root, relative and in lower case, the backup left out.
std::set<std::wstring> DirsOf(const std::wstring& root) {
    std::set<std::wstring> dirs;
    WalkTree(root, [&](const TreeItem& item) {
        if (!item.directory || Lower(item.rel) == L"backup00\\")
            return false;
        dirs.insert(Lower(item.rel));
        return true;
    });
    return dirs;
}

// Every file of the installation as it was, by size and hash, the backup and the two changes outside
// the data update (NOTE.TXT installed, update.log deleted) apart.
void CheckAsBefore(Context& ctx, const TreeManifest& before, const std::set<std::wstring>& dirsBefore,
                   const std::wstring& app) {
    ctx.Step(L"checking the installation file by file");
    TreeManifest now;
    Expect(now.Scan(app), L"cannot read the installation " + app);
    std::vector<std::wstring> changes;
    for (const std::wstring& d : now.Differences(before))
        if (d.find(L" backup00\\") == std::wstring::npos)
            changes.push_back(d);
    std::sort(changes.begin(), changes.end());
    ExpectText(L"the changes left after the undo", L"extra note.txt, missing update.log", Join(changes, L", "));
    const std::set<std::wstring> dirsNow = DirsOf(app);
    std::vector<std::wstring> dirChanges;
    for (const std::wstring& d : dirsNow)
        if (!dirsBefore.count(d))
            dirChanges.push_back(L"extra " + d);
    for (const std::wstring& d : dirsBefore)
        if (!dirsNow.count(d))
            dirChanges.push_back(L"missing " + d);
    ExpectText(L"the directories changed after the undo", L"", Join(dirChanges, L", "));
    Log().Line(Printf(L"%zu files and %zu directories as before the run", before.Count(), dirsBefore.size()));
}

// The begin dialog left with Install, the backup option ticked or not.
void BeginWithBackup(Run& run, bool backup) {
    HWND begin = run.WaitBegin();
    if (backup)
        run.ctx.Click(begin, IDC_BEGIN_CHECK1, L"the backup option");
    run.ctx.Click(begin, IDC_BEGIN_INSTALL, L"the install button");
}

// Message S and, when files were left out, the list the user needs to finish the job.
ExpectedMessage SuccessWithList(const Run& run, const std::vector<std::wstring>& notUpdated) {
    ExpectedMessage m = run.MessageS();
    std::wstring text = m.texts.front() + L"\n\n" + run.Text(L"resNOTUPDATED");
    for (const std::wstring& path : notUpdated)
        text += L"\n" + path;
    m.what = L"the result window: message S with every file not updated";
    m.texts = {text};
    m.iconStyle = MB_ICONEXCLAMATION;
    m.result = true;
    return m;
}

ExpectedMessage FileQuestion(const Run& run, const std::wstring& text) {
    return Message(L"the question about a file", text, run.title, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY, 1);
}

// Ignore, then Yes to the warning that later failing files are skipped without asking.
void IgnoreWithWarning(Run& run, const std::wstring& questionText) {
    MessageBoxInfo box = ExpectMessage(run.ctx, FileQuestion(run, questionText));
    run.ctx.Snap(L"file-question");
    run.ctx.Answer(box, IDIGNORE);
    box = ExpectMessage(run.ctx, Message(L"the warning after Ignore", questionText + L"\n\n" + run.Text(L"resWARNIGNORE"),
                                         run.title, {IDYES, IDNO}, IDNO, 1));
    run.ctx.Answer(box, IDYES);
}

std::vector<std::wstring> ChangesSince(const TreeManifest& before, const std::wstring& dir) {
    TreeManifest now;
    now.Scan(dir);
    std::vector<std::wstring> changes = now.Differences(before);
    std::sort(changes.begin(), changes.end());
    return changes;
}

}  // namespace run
}  // namespace kud
