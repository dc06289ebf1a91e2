// Install actions: every logging call goes to the support library, and a failing one is reported here.
#include "actions/Actions.h"

#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "runstate/Messages.h"
#include "platform/SupportLib.h"
#include "text/Text.h"

namespace {

// True while a logging failure is being reported. A second failure meanwhile (typically the abort of
// the open action by the exit that the first one started) ends the run instead of asking again.
bool g_reportingFailure = false;

// Clears the guard when the report is over, also when the exit unwinds through it.
struct FailureReport {
    FailureReport() { g_reportingFailure = true; }
    ~FailureReport() { g_reportingFailure = false; }
    FailureReport(const FailureReport&) = delete;
    FailureReport& operator=(const FailureReport&) = delete;
};

constexpr int kNoteCall = 1;

}  // namespace

void BeginLogAction(const std::wstring& key, const std::wstring& data) {
    CheckLogResult(supportlib::NewAction(ToAnsi(key), ToAnsi(data)), 2);
}

void AddLogNote(const std::wstring& note) { CheckLogResult(supportlib::AddActionNote(ToAnsi(note)), kNoteCall); }

void CommitLogAction() { CheckLogResult(supportlib::CommitAction(), 2); }

void AbortLogAction() { CheckLogResult(supportlib::AbortAction(), 2); }

void StopLogging() { CheckLogResult(supportlib::DisableLogging(), 2); }

bool IsWithinLogAction() { return supportlib::fWithinAction() != 0; }

void CheckLogResult(long code, int kind) {
    if (code == 0) return;
    const RunContext& run = Run();
    if (g_reportingFailure) {
        supportlib::DisableLogging();
        ShowMessage(FormatText(L"resUNEXPECTED"), kIconExclamation, run.settings.SetupTitle);
        ExitUpdate(run.windows.MainWindow, ExitReason::Failed);
        return;
    }
    FailureReport report;
    std::wstring text = FormatText(L"resUNEXPECTED");
    bool stop = true;
    if (kind == kNoteCall)
        stop = ShowMessage(text, kIconExclamation | kStyleOKCancel, run.settings.SetupTitle) != kAnswerOK;
    else
        ShowMessage(text, kIconExclamation, run.settings.SetupTitle);
    // Declining the quit question lets the run go on after the failed call.
    if (stop) ExitUpdate(ExitWindow(), ExitReason::FailedAskToQuit);
}
