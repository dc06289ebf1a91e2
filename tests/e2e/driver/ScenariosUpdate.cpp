// A whole update run: an installation registered under App Paths, backup chosen, the agreement read
// and accepted, every data file of the medium installed and every replaced file saved first.
#include <shlobj.h>

#include <functional>

#include "KUpdate.h"
#include "Text.h"
#include "Transcript.h"
#include "dialogs/ControlIds.h"

namespace kud {
namespace {

using namespace ku;

const wchar_t* const kEnglishFile = L"kupdata.eng";

std::string ReadAll(const std::wstring& path) {
    std::string out;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
    CloseHandle(h);
    return out;
}

bool WriteAll(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
    CloseHandle(h);
    return ok;
}

void MakeDirs(const std::wstring& dir) {
    for (size_t i = 3; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == L'\\') CreateDirectoryW(dir.substr(0, i).c_str(), nullptr);
}

// Every file directly in dir whose name ends in ext (letter case ignored).
std::vector<std::wstring> FilesOf(const std::wstring& dir, const std::wstring& ext) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"*" + ext).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

struct Row {
    const wchar_t* subdir;
    const wchar_t* installed;
    const wchar_t* onMedium;
};
const Row kRows[] = {
    {L"data\\powders\\", L".pro", L".pr_"}, {L"data\\powders\\", L".bpw", L".bp_"},
    {L"data\\calibers\\", L".vol", L".vo_"}, {L"data\\bullets\\", L".bul", L".bu_"},
    {L"data\\weapons\\", L".gun", L".gu_"}, {L"data\\targets\\", L".wmf", L".wm_"},
    {L"data\\targets\\", L".tgt", L".tg_"}, {L"data\\pictures\\", L".jpg", L".jpg"},
    {L"data\\drag\\", L".drg", L".dr_"}, {L"data\\wind\\", L".wif", L".wif"}, {L"data\\user\\", L".gpy", L".gp_"},
};

std::wstring BaseName(const std::wstring& name) { return name.substr(0, name.find(L'.')); }

KUD_SCENARIO(full_run_backup, L"a complete update with backup of an installation found through App Paths") {
    Medium medium(ctx.opt.medium);
    const std::wstring title = medium.SetupTitle(kEnglishFile);

    // The installation: Kestroval 3.7 (the utility's own version resource stands in for the program),
    // the sibling tool, and an older edition of the first file of every data type.
    ctx.Step(L"making the installation");
    const std::wstring app = L"C:\\Program Files\\Kestroval\\";
    MakeDirs(app);
    Expect(CopyFileW(ctx.opt.exe.c_str(), (app + L"KSTRVFW.EXE").c_str(), FALSE) != FALSE, L"cannot copy the stand-in");
    Expect(CopyFileW(ctx.opt.exe.c_str(), (app + L"VR_AUX.EXE").c_str(), FALSE) != FALSE, L"cannot copy VR_AUX.EXE");
    WriteAll(app + L"update.log", "last run");
    std::vector<std::pair<std::wstring, std::string>> replaced;  // installed path, old content
    for (const Row& r : kRows) {
        MakeDirs(app + r.subdir);
        std::vector<std::wstring> names = FilesOf(ctx.opt.medium + r.subdir, r.onMedium);
        if (names.empty()) continue;
        std::wstring installed = app + r.subdir + BaseName(names.front()) + r.installed;
        std::string old = "old edition of " + std::string(installed.begin(), installed.end());
        Expect(WriteAll(installed, old), L"cannot write " + installed);
        replaced.emplace_back(installed, old);
    }
    const std::wstring own = app + L"data\\user\\myloads.gpy";
    WriteAll(own, "the user's own loads");
    HKEY key = nullptr;
    Expect(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\KSTRVFW.EXE", 0,
                           nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS,
           L"cannot write the App Paths entry");
    std::wstring exePath = app + L"KSTRVFW.EXE";
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(exePath.c_str()),
                   static_cast<DWORD>((exePath.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);

    ctx.StartApp();
    HWND lang = WaitLanguageDialog(ctx);
    ChooseLanguage(ctx, lang, ButtonNamed(L"usengl"));
    HWND main = WaitMainWindow(ctx, title);
    HWND welcome = WaitWelcomeDialog(ctx, title);
    ctx.Snap(L"welcome");
    ctx.Click(welcome, IDC_WELCOME_OK, L"the welcome dialog's OK");

    ctx.Step(L"the begin dialog");
    WindowQuery beginQuery;
    beginQuery.caption = title;
    beginQuery.captionMatch = Match::Exact;
    beginQuery.childId = IDC_BEGIN_INSTALL;
    beginQuery.pid = ctx.app.Pid();
    HWND begin = ctx.WaitWindow(beginQuery, kWindowMs, L"the begin dialog");
    ExpectText(L"destination", app, ctx.ControlOf(begin, IDC_BEGIN_LBLDESTDIR, L"the begin dialog").text);
    std::wstring caption;
    ReadText(main, caption);
    ExpectText(L"main window caption", title + medium.Text(kEnglishFile, L"resINSTTO") + L" Kestroval 3.7.0.0", caption);
    ctx.Click(begin, IDC_BEGIN_CHECK1, L"the backup option");
    ctx.Snap(L"begin");
    ctx.Click(begin, IDC_BEGIN_INSTALL, L"the install button");

    ctx.Step(L"the agreement");
    WindowQuery eulaQuery;
    eulaQuery.caption = medium.Text(kEnglishFile, L"resEULAREAD");
    eulaQuery.captionMatch = Match::Exact;
    eulaQuery.pid = ctx.app.Pid();
    HWND eula = ctx.WaitWindow(eulaQuery, 30000, L"the agreement dialog");
    Expect(!ctx.ControlOf(eula, IDC_EULA_ACCEPT, L"the agreement").enabled,
           L"the accept button is enabled before the text was read");
    ctx.Snap(L"agreement");
    HWND text = FindControl(eula, IDC_EULA_TEXT);
    SendMessageTimeoutW(text, WM_VSCROLL, SB_BOTTOM, 0, SMTO_ABORTIFHUNG, 2000, nullptr);
    DWORD until = GetTickCount() + 5000;
    while (!ctx.ControlOf(eula, IDC_EULA_ACCEPT, L"the agreement").enabled && GetTickCount() < until) Sleep(100);
    ctx.Click(eula, IDC_EULA_ACCEPT, L"the accept button");

    ctx.Step(L"the data update");
    ExpectedMessage success;
    success.what = L"message S";
    success.texts = {medium.Titled(kEnglishFile, L"resSUCCESS")};
    success.title = title;
    success.buttons = {IDOK};
    MessageBoxInfo done = ExpectMessage(ctx, success, 60000);
    ctx.Snap(L"success");
    ctx.Answer(done, IDOK);
    ctx.ExpectExit(15000, L"the success message");

    ctx.Step(L"checking the installation");
    Expect(ReadAll(app + L"NOTE.TXT").size() > 100, L"NOTE.TXT was not installed");
    Expect(GetFileAttributesW((app + L"update.log").c_str()) == INVALID_FILE_ATTRIBUTES, L"update.log was not deleted");
    Expect(ReadAll(own) == "the user's own loads", L"the user's own file was changed");
    for (const auto& [installed, old] : replaced) {
        std::wstring backup = app + L"BACKUP00\\" + installed.substr(app.size());
        Expect(ReadAll(backup) == old, L"the backup of " + installed + L" does not hold the old file");
    }
    for (const Row& r : kRows) {
        for (const std::wstring& name : FilesOf(ctx.opt.medium + r.subdir, r.onMedium)) {
            std::wstring installed = app + r.subdir + BaseName(name) + r.installed;
            std::string now = ReadAll(installed);
            std::string source = ReadAll(ctx.opt.medium + r.subdir + name);
            Expect(!now.empty(), L"not installed: " + installed);
            Expect(now.rfind("old edition", 0) != 0, L"not replaced: " + installed);
            Expect(now.rfind("SZDD", 0) != 0, L"installed without expanding: " + installed);
            if (std::wstring(r.installed) == r.onMedium)
                Expect(now == source, L"installed content differs from the medium: " + installed);
        }
    }
}

}  // namespace
}  // namespace kud
