// Start-up: run settings, language, main window and welcome, up to the update sequence.
#include "sequence/Driver.h"
#include "sequence/MainWindow.h"
#include "runstate/RunContext.h"
#include "exit/Exit.h"
#include "install/MediumCheck.h"
#include "install/MediumSignature.h"
#include "install/SetupList.h"
#include "platform/CaseRules.h"
#include "platform/Dpi.h"
#include "platform/Fonts.h"
#include "runstate/Messages.h"
#include "platform/Paths.h"
#include "platform/SupportLib.h"
#include "wizard/Dialogs.h"
#include "text/LanSel.h"
#include "text/Text.h"

namespace {

std::wstring Setup(const wchar_t* key) { return ReadSetupValue(Run().settings.SetupListPath, L"Setup", key); }

// A value the run cannot use is named with its key and the file, and the run ends before anything is
// changed: the medium is read-only as a rule, so asking again would only show the same value again.
void StopForSetupValue(const wchar_t* key, const std::wstring& value) {
    const RunContext& c = Run();
    ShowMessage(FormatText(L"resSETUPVALUE", {{L"|1", key}}) + c.settings.CRLF + key + L"=" + value + c.settings.CRLF + c.settings.SetupListPath,
                kIconStop, c.settings.MessageTitle);
    ExitUpdate(c.windows.MainWindow, ExitReason::Failed);
}

// AppVersion is only ever shown, so any text will do; AddSizes counts the progress and must be a number.
void ValidateSetupValues() {
    const RunContext& c = Run();
    if (!IsValidAddSizes(c.settings.AddSizes)) StopForSetupValue(L"AddSizes", c.settings.AddSizes);
    // Checked here, before any window of the run, though the run takes it up only after the welcome.
    const std::wstring appExe = Setup(L"AppExe");
    if (!IsValidAppExe(appExe)) StopForSetupValue(L"AppExe", appExe);
}

// The product's name for the titles when the setup list gives none: the language file's, else the
// program's own.
std::wstring ProductTitle() {
    const std::wstring text = FormatText(L"resPRODUCT");
    return text.empty() ? Run().settings.ProductName : text;
}

}  // namespace

void CheckSupportLibrary() {
    const RunContext& c = Run();
    while (supportlib::LoadCheckedLibrary().outcome != supportlib::CheckedLoad::Outcome::Loaded) {
        // A library that is not ours is a damaged medium like any other file of it: named in the user's
        // language, with Retry once it is put right.
        int answer = ShowMessage(MediumDamagedMessage(L"", {supportlib::LibraryBesideProgram()}),
                                 kExclamationRetryCancel, c.settings.MessageTitle);
        if (answer != kAnswerRetry) ExitUpdate(c.windows.MainWindow, ExitReason::UserChoseToQuit);
    }
}

void StartUp() {
    const RunContext& c = Run();
    RunSettings& s = SettingsToWrite();
    s.ProductName = L"Kestroval";
    // The directory always ends in exactly one backslash, also at the root of a drive.
    RunStep([&c, &s] { s.SourceDir = ExeDirectory(); });
    RunStep([&c, &s] {
        ApplyLanguageFont(c.windows.MainWindow);
        HFONT title = CachedFont(L"Times New Roman", 24, true, true, WindowDpi(c.windows.MainWindow));
        SetFormFont(c.windows.MainWindow, title);
    });
    RunStep([&c, &s] {
        s.LF = L"\n";
        s.LFLF = L"\n\n";
        s.CRLF = L"\r\n";
    });
    RunStep([&c, &s] { s.SetupListPath = c.settings.SourceDir + L"SETUP.LST"; });
    RunStep([&c, &s] { s.LanguageFilePath = c.settings.SourceDir + L"kupdata.eng"; });
    RunStep([&c, &s] {
        const LanguageChoice chosen = ShowLanguageSelection();
        s.LanguageFileName = chosen.languageFile;
        s.AgreementFileName = chosen.agreementFile;
        s.LanguageFilePath = c.settings.SourceDir + c.settings.LanguageFileName;
    });
    RunStep([&s] { s.MessageTitle = CheckLanguageFile(); });
    // Before anything else of the medium is read, SETUP.LST included: who made it.
    RunStep([] { CheckMediumSignature(); });
    RunStep([&c, &s] { s.AppVersion = Setup(L"AppVersion"); });
    RunStep([&c, &s] {
        s.AddSizes = Setup(L"AddSizes");
        if (c.settings.AddSizes.empty()) s.AddSizes = L"70000000";
    });
    RunStep([&c, &s] {
        s.AppTitle = Setup(L"Title");
        if (c.settings.AppTitle.empty()) {
            ShowMessage(FormatText(L"resNOSETUPLST") + c.settings.CRLF + c.settings.SetupListPath, kIconStop, c.settings.MessageTitle);
            // The closing box still names the product: "The  update has been ended" names nothing.
            s.AppTitle = ProductTitle();
            s.SetupTitle = FormatText(L"resSETUP", {{L"|1", c.settings.AppTitle}}) + (c.settings.AppVersion.empty() ? L"" : L" ") + c.settings.AppVersion;
            ExitUpdate(c.windows.MainWindow, ExitReason::Failed);
        }
    });
    RunStep([&c, &s] { s.SetupTitle = FormatText(L"resSETUP", {{L"|1", c.settings.AppTitle}}); });
    // As soon as its message and the closing message I can be shown whole (the language and the titles
    // from the setup list), and before the main window, the welcome or anything else needs the library.
    RunStep([] { CheckSupportLibrary(); });
    RunStep([] { ValidateSetupValues(); });
    RunStep([] { ShowMainWindow(); });
    RunStep([] { ShowWelcomeDialog(); });
    RunStep([&c, &s] { s.AppExe = ToUpper(Setup(L"AppExe")); });
    RunStep([&c, &s] { s.ForceUseDefDir = EqualsNoCase(Setup(L"ForceUseDefDir"), L"1"); });
}

void ConnectRunWindows() {
    InstallExitPath();
    SetResultWindow(&ShowResultWindow);
    SetProgressView(&CopyDialogView());
}

void RunUpdate(HINSTANCE instance) {
    ConnectRunWindows();
    CreateMainWindow(instance);
    StartUp();
    UpdateSequence();
}
