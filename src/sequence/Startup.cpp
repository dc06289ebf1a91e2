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

std::wstring Setup(const wchar_t* key) { return ReadSetupValue(Ctx().SetupListPath, L"Setup", key); }

// A value the run cannot use is named with its key and the file, and the run ends before anything is
// changed: the medium is read-only as a rule, so asking again would only show the same value again.
void StopForSetupValue(const wchar_t* key, const std::wstring& value) {
    RunContext& c = Ctx();
    ShowMessage(FormatText(L"resSETUPVALUE", {{L"|1", key}}) + c.CRLF + key + L"=" + value + c.CRLF + c.SetupListPath,
                kIconStop, c.MessageTitle);
    ExitUpdate(c.MainWindow, ExitReason::Failed);
}

// AppVersion is only ever shown, so any text will do; AddSizes counts the progress and must be a number.
void ValidateSetupValues() {
    RunContext& c = Ctx();
    if (!IsValidAddSizes(c.AddSizes)) StopForSetupValue(L"AddSizes", c.AddSizes);
    // Checked here, before any window of the run, though the run takes it up only after the welcome.
    const std::wstring appExe = Setup(L"AppExe");
    if (!IsValidAppExe(appExe)) StopForSetupValue(L"AppExe", appExe);
}

// The product's name for the titles when the setup list gives none: the language file's, else the
// program's own.
std::wstring ProductTitle() {
    const std::wstring text = FormatText(L"resPRODUCT");
    return text.empty() ? Ctx().ProductName : text;
}

}  // namespace

void CheckSupportLibrary() {
    RunContext& c = Ctx();
    while (supportlib::LoadCheckedLibrary().outcome != supportlib::CheckedLoad::Outcome::Loaded) {
        // A library that is not ours is a damaged medium like any other file of it: named in the user's
        // language, with Retry once it is put right.
        int answer = ShowMessage(MediumDamagedMessage(L"", {supportlib::LibraryBesideProgram()}),
                                 kExclamationRetryCancel, c.MessageTitle);
        if (answer != kAnswerRetry) ExitUpdate(c.MainWindow, ExitReason::UserChoseToQuit);
    }
}

void StartUp() {
    RunContext& c = Ctx();
    c.ProductName = L"Kestroval";
    // The directory always ends in exactly one backslash, also at the root of a drive.
    RunStep([&c] { c.SourceDir = ExeDirectory(); });
    RunStep([&c] {
        ApplyLanguageFont(c.MainWindow);
        HFONT title = CachedFont(L"Times New Roman", 24, true, true, WindowDpi(c.MainWindow));
        SetFormFont(c.MainWindow, title);
    });
    RunStep([&c] {
        c.LF = L"\n";
        c.LFLF = L"\n\n";
        c.CRLF = L"\r\n";
    });
    RunStep([&c] { c.SetupListPath = c.SourceDir + L"SETUP.LST"; });
    RunStep([&c] { c.LanguageFilePath = c.SourceDir + L"kupdata.eng"; });
    RunStep([&c] {
        ShowLanguageSelection();
        c.LanguageFilePath = c.SourceDir + c.LanguageFileName;
    });
    RunStep([] { CheckLanguageFile(); });
    // Before anything else of the medium is read, SETUP.LST included: who made it.
    RunStep([] { CheckMediumSignature(); });
    RunStep([&c] { c.AppVersion = Setup(L"AppVersion"); });
    RunStep([&c] {
        c.AddSizes = Setup(L"AddSizes");
        if (c.AddSizes.empty()) c.AddSizes = L"70000000";
    });
    RunStep([&c] {
        c.AppTitle = Setup(L"Title");
        if (c.AppTitle.empty()) {
            ShowMessage(FormatText(L"resNOSETUPLST") + c.CRLF + c.SetupListPath, kIconStop, c.MessageTitle);
            // The closing box still names the product: "The  update has been ended" names nothing.
            c.AppTitle = ProductTitle();
            c.SetupTitle = FormatText(L"resSETUP", {{L"|1", c.AppTitle}}) + (c.AppVersion.empty() ? L"" : L" ") + c.AppVersion;
            ExitUpdate(c.MainWindow, ExitReason::Failed);
        }
    });
    RunStep([&c] { c.SetupTitle = FormatText(L"resSETUP", {{L"|1", c.AppTitle}}); });
    // As soon as its message and the closing message I can be shown whole (the language and the titles
    // from the setup list), and before the main window, the welcome or anything else needs the library.
    RunStep([] { CheckSupportLibrary(); });
    RunStep([] { ValidateSetupValues(); });
    RunStep([] { ShowMainWindow(); });
    RunStep([] { ShowWelcomeDialog(); });
    RunStep([&c] { c.AppExe = ToUpper(Setup(L"AppExe")); });
    RunStep([&c] { c.ForceUseDefDir = EqualsNoCase(Setup(L"ForceUseDefDir"), L"1"); });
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
