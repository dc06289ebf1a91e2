// The driver's own test app.
//   kuselftest.exe --widgets : a dialog with one control of each kind the driver handles and a message box.
//   kuselftest.exe           : a stand-in for the first screens of KUpdate (language dialog, main window,
//                              welcome dialog, exit question and the early ends of a run), so that the
//                              start-up scenarios can be tried out before and apart from the real program.
#include "DialogTemplate.h"
#include "SelfTestIds.h"
#include "ui/ControlIds.h"

#include <windows.h>

#include <string>

namespace {

using namespace kud;

// ------------------------------------------------------------------ widgets

INT_PTR CALLBACK WidgetsProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    static int clicks = 0;
    switch (msg) {
    case WM_INITDIALOG: {
        CheckDlgButton(dlg, kIdKeep, BST_CHECKED);
        EnableWindow(GetDlgItem(dlg, kIdDisabled), FALSE);
        std::wstring lines;
        for (int i = 1; i <= 60; ++i) {
            wchar_t line[32];
            wsprintfW(line, L"line %02d", i);
            lines += line;
            if (i < 60)
                lines += L"\r\n";
        }
        SetDlgItemTextW(dlg, kIdLines, lines.c_str());
        for (const wchar_t* item : {L"alpha", L"beta", L"gamma"})
            SendDlgItemMessageW(dlg, kIdList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendDlgItemMessageW(dlg, kIdList, LB_SETCURSEL, 1, 0);
        for (const wchar_t* item : {L"one", L"two"})
            SendDlgItemMessageW(dlg, kIdCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendDlgItemMessageW(dlg, kIdCombo, CB_SETCURSEL, 0, 0);
        SendMessageW(dlg, DM_SETDEFID, kIdHello, 0);
        SetFocus(GetDlgItem(dlg, kIdHello));
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
        case kIdHello: {
            wchar_t text[32];
            wsprintfW(text, L"clicked %d", ++clicks);
            SetDlgItemTextW(dlg, kIdCount, text);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dlg, kExitEscape);
            return TRUE;
        case kIdAsk: {
            wchar_t text[256] = L"";
            GetDlgItemTextW(dlg, kIdLine, text, 256);
            int answer = MessageBoxW(dlg, text, kSelfTestQuestionTitle, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
            ExitProcess(static_cast<UINT>(kExitAfterAnswer + answer));
        }
        case kIdHang:
            for (;;)
                Sleep(1000);
        }
        break;
    }
    return FALSE;
}

int RunWidgets() {
    DialogTemplate t(kSelfTestCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 260, 200);
    t.Add(DialogTemplate::kButton, L"&Hello", kIdHello, BS_DEFPUSHBUTTON | WS_TABSTOP, 8, 8, 60, 14);
    t.Add(DialogTemplate::kButton, L"&Disabled", kIdDisabled, BS_PUSHBUTTON | WS_TABSTOP, 76, 8, 60, 14);
    t.Add(DialogTemplate::kButton, L"&Keep", kIdKeep, BS_AUTOCHECKBOX | WS_TABSTOP, 144, 8, 60, 14);
    t.Add(DialogTemplate::kEdit, L"", kIdLine, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 28, 244, 14);
    t.Add(DialogTemplate::kEdit, L"", kIdLines,
          ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 8, 48, 120, 60);
    t.Add(DialogTemplate::kListBox, L"", kIdList, LBS_NOTIFY | WS_BORDER | WS_TABSTOP, 136, 48, 116, 40);
    t.Add(DialogTemplate::kComboBox, L"", kIdCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 136, 92, 116, 60);
    t.Add(DialogTemplate::kButton, L"&Ask", kIdAsk, BS_PUSHBUTTON | WS_TABSTOP, 8, 116, 60, 14);
    t.Add(DialogTemplate::kButton, L"Han&g", kIdHang, BS_PUSHBUTTON | WS_TABSTOP, 76, 116, 60, 14);
    t.Add(DialogTemplate::kStatic, L"clicked 0", kIdCount, SS_LEFT, 8, 140, 120, 10);
    return static_cast<int>(DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, WidgetsProc, 0));
}

// ------------------------------------------------------------------ start-up stand-in

// Faults the stand-in can be asked to show (--fault=NAME), so that the self-tests can check that each
// scenario notices the fault it is written to catch.
std::wstring g_fault;
bool Fault(const wchar_t* name) { return g_fault == name; }

struct Run {
    std::wstring sourceDir;
    std::wstring setupList;
    std::wstring languageFile;
    std::wstring appTitle;
    std::wstring setupTitle;
    HWND main = nullptr;
} run;

bool IsFile(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Profile(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[255] = L"";
    GetPrivateProfileStringW(section, key, L"", buffer, 255, file.c_str());
    return buffer;
}

std::wstring Titled(std::wstring text, const std::wstring& value) {
    for (size_t p; (p = text.find(L"|1")) != std::wstring::npos;)
        text.replace(p, 2, value);
    return text;
}

std::wstring Text(const wchar_t* key) { return Profile(run.languageFile, L"message", key); }

const struct {
    int id;
    const wchar_t* text;
    const wchar_t* file;
    short x, y;
} kLanguages[] = {
    {IDC_LANSEL_USENGL, L"&English", L"kupdata.eng", 68, 32},
    {IDC_LANSEL_FRANCAIS, L"&Fran\u00E7ais", L"kupdata.fra", 68, 64},
    {IDC_LANSEL_GERMAN, L"&Deutsch", L"kupdata.ger", 68, 96},
    {IDC_LANSEL_UKENGL, L"E&nglish", L"kupdata.eng", 266, 32},
    {IDC_LANSEL_RUSSIAN, L"&Russian", L"kupdata.rus", 266, 64},
};

// The fault "enter": the language buttons never take the default, so Enter means the first English
// button whatever has the focus.
WNDPROC g_buttonProc = nullptr;
LRESULT CALLBACK NeverDefaultProc(HWND button, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT result = CallWindowProcW(g_buttonProc, button, msg, wp, lp);
    if (msg == WM_GETDLGCODE) result &= ~static_cast<LRESULT>(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    return result;
}

INT_PTR CALLBACK LanguageProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
        bool any = false;
        for (const auto& l : kLanguages) {
            bool present = IsFile(run.sourceDir + l.file);
            EnableWindow(GetDlgItem(dlg, l.id), present);
            any = any || present;
        }
        if (!any) {
            MessageBoxW(nullptr, L"Fatal Error : No SETUP-Language file found. Setup stopped.", nullptr,
                        MB_OK | MB_ICONSTOP);
            ExitProcess(0);
        }
        SetWindowPos(dlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // The focus starts on the first language there is, which Enter then presses.
        for (const auto& l : kLanguages)
            if (!Fault(L"enter") && IsWindowEnabled(GetDlgItem(dlg, l.id))) {
                SendMessageW(dlg, DM_SETDEFID, l.id, 0);
                break;
            }
        if (Fault(L"enter"))
            for (const auto& l : kLanguages)
                g_buttonProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                    GetDlgItem(dlg, l.id), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NeverDefaultProc)));
        return TRUE;
    }
    if (msg == WM_COMMAND)
        for (const auto& l : kLanguages)
            // Enter reaches here for the default button even while it is disabled.
            if (LOWORD(wp) == l.id && IsWindowEnabled(GetDlgItem(dlg, l.id))) {
                run.languageFile = run.sourceDir + l.file;
                EndDialog(dlg, 1);
                return TRUE;
            }
    return FALSE;
}

void ChooseLanguage() {
    DialogTemplate t(L"Kestroval Update", WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER | WS_VISIBLE, 396, 132);
    t.Add(DialogTemplate::kButton, L"Select language / Choisier langue / W\u00E4hle Sprache", IDC_LANSEL_FRAME,
          BS_GROUPBOX, 0, 0, 396, 122);
    for (const auto& l : kLanguages)
        t.Add(DialogTemplate::kButton, l.text, l.id,
              (l.id == IDC_LANSEL_USENGL ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP, l.x, l.y, 73, 25);
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, LanguageProc, 0);
}

void CheckLanguageFile() {
    const std::wstring& path = run.languageFile;
    std::wstring ext = path.substr(path.rfind(L'.') + 1);
    CharLowerBuffW(&ext[0], static_cast<DWORD>(ext.size()));
    const wchar_t *first = L"The language file", *last = L"does not exist! Setup will be terminated !",
                  *suffix = L" Setup1 Fatal Error";
    if (ext == L"ger") {
        first = L"Die sprachenabh\u00E4ngige Datei";
        last = L"ist nicht vorhanden! Setup wird beendet !";
        suffix = L" Setup1 Schwerer Fehler";
    } else if (ext == L"fra") {
        first = L"Impossible d'ouvrir le fichier:";
        last = L"Une erreur d'installation inattendue s'est produite!";
        suffix = L" Setup1 Erreur Fatal";
    }
    if (!IsFile(path)) {
        MessageBeep(0);
        MessageBoxW(nullptr, (std::wstring(first) + L"\r\n" + path + L"\r\n" + last).c_str(),
                    (std::wstring(L"Kestroval") + suffix).c_str(), MB_OK);
        ExitProcess(0);
    }
}

[[noreturn]] void EndRun(HWND owner, const std::wstring& text) {
    MessageBoxW(owner, text.c_str(), run.setupTitle.c_str(), MB_OK | MB_ICONSTOP);
    if (Fault(L"late-message"))
        MessageBoxW(owner, L"late", run.setupTitle.c_str(), MB_OK);
    if (run.main)
        DestroyWindow(run.main);
    ExitProcess(0);
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 160));
        FillRect(reinterpret_cast<HDC>(wp), &r, blue);
        DeleteObject(blue);
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void ShowMainWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KUpdateMain";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    run.main = CreateWindowW(L"KUpdateMain", run.setupTitle.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                             GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) * (Fault(L"main-size") ? 14 : 15) / 20, nullptr, nullptr,
                             wc.hInstance, nullptr);
    ShowWindow(run.main, SW_SHOW);
    UpdateWindow(run.main);
}

INT_PTR CALLBACK WelcomeProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
        SetWindowTextW(dlg, run.setupTitle.c_str());
        SetDlgItemTextW(dlg, IDC_WELCOME_LBLWELCOME, Titled(Text(L"resWELCOME"), run.appTitle).c_str());
        SetDlgItemTextW(dlg, IDC_WELCOME_LBLRUNNING, Text(L"resLBLRUNNING").c_str());
        SetDlgItemTextW(dlg, IDC_WELCOME_OK, Text(L"resBTNOK").c_str());
        SetDlgItemTextW(dlg, IDC_WELCOME_EXIT, Text(L"resBTNEXIT").c_str());
        SendMessageW(dlg, DM_SETDEFID, IDC_WELCOME_OK, 0);
        return TRUE;
    }
    if (msg != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wp)) {
    case IDOK:
    case IDC_WELCOME_OK:
        EndDialog(dlg, 1);
        return TRUE;
    case IDCANCEL:
    case IDC_WELCOME_EXIT:
        if (MessageBoxW(dlg, (Text(L"resASKEXIT") + (Fault(L"question-text") ? L"?" : L"")).c_str(),
                        run.setupTitle.c_str(),
                        MB_YESNO | MB_ICONQUESTION | (Fault(L"question-default") ? MB_DEFBUTTON1 : MB_DEFBUTTON2)) ==
            IDYES) {
            EndDialog(dlg, 0);
            EndRun(run.main, Titled(Text(L"resINTERRUPTED"), run.appTitle) + L"\n\n" +
                                 Titled(Text(L"resCANRUN"), run.appTitle));
        }
        return TRUE;
    }
    return FALSE;
}

void ShowWelcome() {
    DialogTemplate t(L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE, 290, 110);
    // The fault: the heading reaches down over the text below it, which it paints over.
    t.Add(DialogTemplate::kStatic, L"", IDC_WELCOME_LBLWELCOME, SS_LEFT, 60, 14, 220, Fault(L"covered-label") ? 50 : 30);
    // The fault: a label one short line high for a longer text.
    const bool clipped = Fault(L"clipped-label");
    t.Add(DialogTemplate::kStatic, L"", IDC_WELCOME_LBLRUNNING, SS_LEFT, 20, 48, clipped ? 100 : 250, clipped ? 8 : 24);
    t.Add(DialogTemplate::kButton, L"", IDC_WELCOME_OK, BS_DEFPUSHBUTTON | WS_TABSTOP, 60, 86, 66, 18);
    t.Add(DialogTemplate::kButton, L"", IDC_WELCOME_EXIT, BS_PUSHBUTTON | WS_TABSTOP, 164, 86, 66, 18);
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), run.main, WelcomeProc, 0);
}

int RunStandIn() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dir = exe;
    dir = dir.substr(0, dir.rfind(L'\\'));
    run.sourceDir = dir + L"\\";
    run.setupList = run.sourceDir + L"SETUP.LST";
    const std::wstring appVersion = Profile(run.setupList, L"Setup", L"AppVersion");
    ChooseLanguage();
    CheckLanguageFile();
    run.appTitle = Profile(run.setupList, L"Setup", L"Title");
    if (run.appTitle.empty()) {
        const std::wstring shown = Fault(L"path") ? run.sourceDir + L"setup.lst" : run.setupList;
        MessageBoxW(nullptr, (Text(L"resNOSETUPLST") + L"\r\n" + shown).c_str(), Text(L"resSETMSG").c_str(),
                    MB_OK | MB_ICONSTOP);
        // The product's name stands in for the missing title: the language file's, else the program's.
        run.appTitle = Text(L"resPRODUCT").empty() ? L"Kestroval" : Text(L"resPRODUCT");
        run.setupTitle = Titled(Text(L"resSETUP"), run.appTitle) + (appVersion.empty() ? L"" : L" ") + appVersion;
        EndRun(nullptr, Titled(Text(L"resERROR"), run.appTitle));
    }
    run.setupTitle = Titled(Text(L"resSETUP"), run.appTitle);
    ShowMainWindow();
    ShowWelcome();
    DestroyWindow(run.main);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    if (wcsstr(commandLine, L"--widgets"))
        return RunWidgets();
    if (const wchar_t* fault = wcsstr(commandLine, L"--fault="))
        g_fault = std::wstring(fault + 8).substr(0, wcscspn(fault + 8, L" "));
    return RunStandIn();
}
