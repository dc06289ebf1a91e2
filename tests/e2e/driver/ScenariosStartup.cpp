// Scenarios of the start of a run: the language dialog, the main window and the welcome dialog, the
// exit question, and the ways a run ends before the welcome dialog.
#include "FileChecks.h"
#include "KUpdate.h"
#include "ScenariosRun.h"
#include "Text.h"
#include "Transcript.h"
#include "ui/ControlIds.h"

namespace kud {
namespace {

using namespace ku;

const wchar_t* const kEnglishFile = L"kupdata.eng";

// Buttons that the medium's language files should enable: "all", or names joined by commas.
bool ShouldBeEnabled(const std::wstring& list, const LanguageButton& b) {
    if (list == L"all")
        return true;
    for (const std::wstring& name : Split(list, L','))
        if (name == b.name)
            return true;
    return false;
}

KUD_SCENARIO(lang_buttons, L"the language buttons are enabled exactly for the language files on the medium") {
    const std::wstring enabledList = ctx.Param(L"enabled");
    Expect(!enabledList.empty(), L"the scenario needs --enabled all|NAME,NAME...");
    ctx.StartApp();
    HWND dialog = WaitLanguageDialog(ctx);
    ctx.Snap(L"language-dialog");

    std::vector<std::wstring> faults;
    ControlInfo frame = ctx.ControlOf(dialog, IDC_LANSEL_FRAME, L"the language dialog");
    if (frame.text != L"Select language / Choisier langue / W\u00E4hle Sprache")
        faults.push_back(L"frame text " + Quoted(frame.text));
    for (const LanguageButton& b : LanguageButtons()) {
        ControlInfo c = ctx.ControlOf(dialog, b.id, L"the language dialog");
        const bool want = ShouldBeEnabled(enabledList, b);
        if (c.text != b.text)
            faults.push_back(Printf(L"button %ls: expected text %ls, got %ls", b.name, Quoted(b.text).c_str(),
                                    Quoted(c.text).c_str()));
        if (!c.visible)
            faults.push_back(Printf(L"button %ls is hidden", b.name));
        if (c.enabled != want)
            faults.push_back(Printf(L"expected button %ls to be %ls, it is %ls", b.name,
                                    want ? L"enabled" : L"disabled", c.enabled ? L"enabled" : L"disabled"));
    }
    if (!(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST))
        faults.push_back(L"the language dialog is not topmost");
    if (!faults.empty())
        Fail(Join(faults, L"; "));

    // Enter presses the button the focus is on. With the first English one disabled the focus is on the
    // first language there is, and Enter chooses it (never the disabled English one).
    if (!ShouldBeEnabled(enabledList, ButtonNamed(L"usengl"))) {
        HWND focus = FocusedControl(dialog);
        const LanguageButton* focused = nullptr;
        for (const LanguageButton& b : LanguageButtons())
            if (focus && GetDlgCtrlID(focus) == b.id)
                focused = &b;
        Expect(focused && ShouldBeEnabled(enabledList, *focused),
               Printf(L"the focus is on control %d, not on a language button that is there", focus ? GetDlgCtrlID(focus) : 0));
        ctx.Key(dialog, VK_RETURN);
        DWORD until = GetTickCount() + kWindowMs;
        while (IsWindow(dialog) && IsWindowVisible(dialog)) {
            Expect(GetTickCount() < until, Printf(L"expected Enter to choose the focused language %ls, the language dialog stays",
                                                  focused->name));
            Sleep(50);
        }
        Medium medium(ctx.opt.medium);
        WaitWelcomeDialog(ctx, medium.SetupTitle(focused->languageFile));
    }
}

KUD_SCENARIO(main_window, L"after choosing English the main window covers the top of the screen and the welcome dialog is shown") {
    Medium medium(ctx.opt.medium);
    const std::wstring title = medium.SetupTitle(kEnglishFile);
    ctx.StartApp();
    HWND dialog = WaitLanguageDialog(ctx);
    ChooseLanguage(ctx, dialog, ButtonNamed(ctx.Param(L"button", L"usengl")));

    HWND main = WaitMainWindow(ctx, title);
    RECT r;
    GetWindowRect(main, &r);
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const int wantH = static_cast<int>(screenH * 0.75 + 0.5);
    Expect(r.left == 0 && r.top == 0 && r.right - r.left == screenW && r.bottom - r.top == wantH,
           Printf(L"expected the main window at (0,0) size %dx%d on a %dx%d screen, got (%ld,%ld) size %ldx%ld",
                  screenW, wantH, screenW, screenH, r.left, r.top, r.right - r.left, r.bottom - r.top));

    HWND welcome = WaitWelcomeDialog(ctx, title);
    Expect(!IsWindow(dialog) || !IsWindowVisible(dialog), L"the language dialog is still shown with the welcome dialog");
    ctx.Snap(L"welcome");
    ExpectText(L"welcome text", medium.Titled(kEnglishFile, L"resWELCOME"),
               ctx.ControlOf(welcome, IDC_WELCOME_LBLWELCOME, L"the welcome dialog").text);
    ExpectText(L"running text", medium.Text(kEnglishFile, L"resLBLRUNNING"),
               ctx.ControlOf(welcome, IDC_WELCOME_LBLRUNNING, L"the welcome dialog").text);
    ExpectText(L"OK button text", medium.Text(kEnglishFile, L"resBTNOK"),
               ctx.ControlOf(welcome, IDC_WELCOME_OK, L"the welcome dialog").text);
    ExpectText(L"Exit button text", medium.Text(kEnglishFile, L"resBTNEXIT"),
               ctx.ControlOf(welcome, IDC_WELCOME_EXIT, L"the welcome dialog").text);
}

ExpectedMessage QuestionA(const Medium& medium, const std::wstring& title) {
    return {L"question A", {medium.Text(kEnglishFile, L"resASKEXIT")}, title, true, {IDYES, IDNO}, IDNO, 1};
}

KUD_SCENARIO(welcome_exit, L"Exit in the welcome dialog asks first: No keeps the dialog, Yes ends the run with message I") {
    Medium medium(ctx.opt.medium);
    const std::wstring title = medium.SetupTitle(kEnglishFile);
    const bool byEscape = ctx.Param(L"exit-by", L"button") == L"esc";
    ctx.StartApp();
    HWND dialog = WaitLanguageDialog(ctx);
    ctx.Snap(L"language-dialog");
    ChooseLanguage(ctx, dialog, ButtonNamed(L"usengl"));
    WaitMainWindow(ctx, title);
    HWND welcome = WaitWelcomeDialog(ctx, title);
    ctx.Snap(L"welcome");

    auto askToExit = [&] {
        if (byEscape)
            ctx.Key(welcome, VK_ESCAPE);
        else
            ctx.Click(welcome, IDC_WELCOME_EXIT, L"the welcome dialog's Exit button");
    };
    askToExit();
    MessageBoxInfo question = ExpectMessage(ctx, QuestionA(medium, title));
    ctx.Snap(L"exit-question");
    ctx.Answer(question, IDNO);
    ctx.ExpectStays(welcome, 1500, L"the welcome dialog after No");
    Expect(IsWindowEnabled(welcome) != FALSE, L"the welcome dialog is disabled after No");

    askToExit();
    question = ExpectMessage(ctx, QuestionA(medium, title));
    ctx.Answer(question, IDYES);
    MessageBoxInfo interrupted = ExpectMessage(
        ctx, {L"message I",
              {medium.Titled(kEnglishFile, L"resINTERRUPTED") + L"\n\n" + medium.Titled(kEnglishFile, L"resCANRUN")},
              title, true, {IDOK}, 0, 1});
    Expect(!IsWindow(welcome) || !IsWindowVisible(welcome), L"the welcome dialog is still shown with message I");
    ctx.Snap(L"message-I");
    ctx.Answer(interrupted, IDOK);
    ctx.ExpectExit(kExitMs, L"message I");
}

// --oversize BYTES: the medium's SETUP.LST, its Title included, filled up with comment lines to BYTES
// bytes, more than the program reads: a list it cannot use, every value missing, as without a Title.
KUD_SCENARIO(setup_without_title, L"a SETUP.LST without Title is reported with its path, then the run ends with message F") {
    Medium medium(ctx.opt.medium);
    const size_t oversize = static_cast<size_t>(std::wcstoul(ctx.Param(L"oversize", L"0").c_str(), nullptr, 10));
    std::wstring appVersion;
    if (oversize) {
        const std::wstring path = medium.Path(L"SETUP.LST");
        std::string bytes;
        Expect(ReadFileBytes(path, bytes) && !bytes.empty(), L"cannot read " + path);
        const bool utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                           static_cast<unsigned char>(bytes[1]) == 0xFE;
        const std::string line = utf16 ? std::string(";\0\r\0\n\0", 6) : std::string(";\r\n");
        while (bytes.size() < oversize) bytes += line;
        ctx.Step(L"filling " + path + L" up to " + std::to_wstring(bytes.size()) + L" bytes");
        Expect(WriteFileBytes(path, bytes), L"cannot write " + path);
    } else {
        Expect(medium.SetupValue(L"Title").empty(), L"the medium's SETUP.LST has a Title; this scenario needs one without");
        appVersion = medium.SetupValue(L"AppVersion");
    }
    ctx.StartApp();
    HWND dialog = WaitLanguageDialog(ctx);
    ChooseLanguage(ctx, dialog, ButtonNamed(L"usengl"));

    std::vector<std::wstring> texts;
    for (const std::wstring& path : medium.PathSpellings(L"SETUP.LST"))
        texts.push_back(medium.Text(kEnglishFile, L"resNOSETUPLST") + L"\r\n" + path);
    MessageBoxInfo noList = ExpectMessage(
        ctx, {L"the missing-Title message", texts, medium.Text(kEnglishFile, L"resSETMSG"), true, {IDOK}, 0, 1});
    ctx.ExpectOnlyWindow(noList.hwnd, L"the missing-Title message");
    ctx.Snap(L"no-title");
    ctx.Answer(noList, IDOK);

    // Without a title from the setup list the closing box names the product all the same.
    const std::wstring productText = medium.Text(kEnglishFile, L"resPRODUCT");
    const std::wstring product = productText.empty() ? L"Kestroval" : productText;
    const std::wstring fatalTitle = ReplacePlaceholder(medium.Text(kEnglishFile, L"resSETUP"), L"|1", product) +
                                    (appVersion.empty() ? L"" : L" ") + appVersion;
    MessageBoxInfo fatal = ExpectMessage(
        ctx, {L"message F", {ReplacePlaceholder(medium.Text(kEnglishFile, L"resERROR"), L"|1", product)}, fatalTitle,
              true, {IDOK}, 0, 1});
    ctx.Snap(L"message-F");
    ctx.Answer(fatal, IDOK);
    ctx.ExpectExit(kExitMs, L"message F");
}

struct MissingFileTexts {
    const wchar_t* extension;
    const wchar_t* firstLine;
    const wchar_t* lastLine;
    const wchar_t* titleSuffix;
};

const MissingFileTexts kMissingFileTexts[] = {
    {L"ger", L"Die sprachenabh\u00E4ngige Datei", L"ist nicht vorhanden! Setup wird beendet !", L" Setup1 Schwerer Fehler"},
    {L"fra", L"Impossible d'ouvrir le fichier:", L"Une erreur d'installation inattendue s'est produite!",
     L" Setup1 Erreur Fatal"},
    {L"", L"The language file", L"does not exist! Setup will be terminated !", L" Setup1 Fatal Error"},
};

const MissingFileTexts& MissingTextsFor(const std::wstring& file) {
    for (const MissingFileTexts& t : kMissingFileTexts)
        if (!*t.extension || IEquals(file.substr(file.size() - 3), t.extension))
            return t;
    return kMissingFileTexts[2];
}

KUD_SCENARIO(chosen_language_missing, L"a language file removed while the language dialog is open ends the run with the fixed message") {
    Medium medium(ctx.opt.medium);
    const LanguageButton& button = ButtonNamed(ctx.Param(L"button", L"german"));
    const std::wstring file = button.languageFile;
    ctx.StartApp();
    HWND dialog = WaitLanguageDialog(ctx);
    Expect(IsWindowEnabled(FindControl(dialog, button.id)) != FALSE,
           std::wstring(L"button ") + button.name + L" is disabled although " + file + L" is on the medium");
    ctx.Step(L"deleting " + medium.Path(file));
    Expect(DeleteFileW(medium.Path(file).c_str()) != FALSE,
           Printf(L"cannot delete %ls: error %lu", medium.Path(file).c_str(), GetLastError()));
    ChooseLanguage(ctx, dialog, button);

    const MissingFileTexts& t = MissingTextsFor(file);
    std::vector<std::wstring> texts;
    for (const std::wstring& path : medium.PathSpellings(file))
        texts.push_back(std::wstring(t.firstLine) + L"\r\n" + path + L"\r\n" + t.lastLine);
    MessageBoxInfo box = ExpectMessage(
        ctx, {L"the missing-language-file message", texts, std::wstring(kProductName) + t.titleSuffix, true, {IDOK}, 0, 0});
    ctx.ExpectOnlyWindow(box.hwnd, L"the missing-language-file message");
    ctx.Snap(L"language-file-missing");
    ctx.Answer(box, IDOK);
    ctx.ExpectExit(kExitMs, L"the missing-language-file message");
}

// The bytes a damaged language file holds instead of its texts; `original` is the medium's file.
std::string DamagedLanguageBytes(const std::wstring& damage, const std::string& original) {
    if (damage == L"empty")
        return std::string();
    if (damage == L"junk") {
        std::string junk;
        for (int i = 0; i < 8192; ++i)
            junk.push_back(static_cast<char>((i * 131 + 7) ^ (i >> 3)));
        return junk;
    }
    Expect(original.size() > 2 && static_cast<unsigned char>(original[0]) == 0xFF &&
               static_cast<unsigned char>(original[1]) == 0xFE,
           L"the medium's language file is not UTF-16LE with a byte order mark");
    if (damage == L"utf16-nobom")
        return original.substr(2);
    if (damage == L"oversize") {
        // Every text still there, with comment lines after them past the megabyte the program reads.
        std::string padded = original;
        const std::string line(";\0\r\0\n\0", 6);
        while (padded.size() <= 1100000) padded += line;
        return padded;
    }
    if (damage == L"keys-missing") {
        // The same file without the welcome's text, which the first screen needs (a later text missing
        // is given in English: a file of an earlier version is no damaged one).
        std::wstring text(reinterpret_cast<const wchar_t*>(original.data() + 2), (original.size() - 2) / 2);
        size_t line = text.find(L"\nresWELCOME=");
        Expect(line != std::wstring::npos, L"the medium's language file has no resWELCOME line");
        text.erase(line + 1, text.find(L'\n', line + 1) - line);
        return original.substr(0, 2) + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    }
    Fail(L"--damage takes empty, junk, utf16-nobom, oversize or keys-missing, not " + Quoted(damage));
}

KUD_SCENARIO(damaged_language_file, L"a language file that is there but holds no usable texts ends the run like a missing one") {
    Medium medium(ctx.opt.medium);
    const LanguageButton& button = ButtonNamed(ctx.Param(L"button", L"usengl"));
    const std::wstring file = medium.Path(button.languageFile);
    run::Installation inst = run::MakeInstallation(ctx, run::InstallPlan{});
    TreeManifest before;
    Expect(before.Scan(inst.plan.appDir), L"cannot read the installation");

    std::string original;
    Expect(ReadFileBytes(file, original), L"cannot read " + file);
    ctx.StartApp();
    HWND dialog = WaitLanguageDialog(ctx);
    ctx.Step(L"damaging " + file + L": " + ctx.Param(L"damage"));
    Expect(WriteFileBytes(file, DamagedLanguageBytes(ctx.Param(L"damage"), original)), L"cannot write " + file);
    ChooseLanguage(ctx, dialog, button);

    const MissingFileTexts& t = MissingTextsFor(button.languageFile);
    std::vector<std::wstring> texts;
    for (const std::wstring& path : medium.PathSpellings(button.languageFile))
        texts.push_back(std::wstring(t.firstLine) + L"\r\n" + path + L"\r\n" + t.lastLine);
    MessageBoxInfo box = ExpectMessage(
        ctx, {L"the language-file message", texts, std::wstring(kProductName) + t.titleSuffix, true, {IDOK}, 0, 0});
    ctx.ExpectOnlyWindow(box.hwnd, L"the language-file message");
    ctx.Snap(L"language-file-damaged");
    ctx.Answer(box, IDOK);
    ctx.ExpectExit(kExitMs, L"the language-file message");

    TreeManifest now;
    now.Scan(inst.plan.appDir);
    std::vector<std::wstring> changes = now.Differences(before);
    Expect(changes.empty(), L"the installation was changed: " + Join(changes, L", "));
}

KUD_SCENARIO(no_language_file, L"a medium without language files gets the fixed message and no other window") {
    ctx.StartApp();
    MessageBoxInfo box = ExpectMessage(
        ctx, {L"the no-language-file message", {L"Fatal Error : No SETUP-Language file found. Setup stopped."}, L"", false,
              {IDOK}, 0, 1},
        kFirstWindowMs);
    ctx.ExpectOnlyWindow(box.hwnd, L"the no-language-file message");
    ctx.Snap(L"no-language-file");
    ctx.Answer(box, IDOK);
    ctx.ExpectExit(kExitMs, L"the no-language-file message");
}

}  // namespace
}  // namespace kud
