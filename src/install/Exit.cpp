// The one way out of a run: confirm where the user asked to quit, clean up, say how it ended, end.
#include "install/Exit.h"

#include <algorithm>

#include "actions/Actions.h"
#include "dataupdate/Undo.h"
#include "dataupdate/UndoJournal.h"
#include "driver/RunContext.h"
#include "platform/AttemptStep.h"
#include "platform/CaseRules.h"
#include "platform/EndProgram.h"
#include "platform/FileOps.h"
#include "platform/Messages.h"
#include "platform/OsFamily.h"
#include "platform/Paths.h"
#include "platform/WindowOps.h"
#include "shell/Shell.h"
#include "text/Text.h"

namespace {

std::wstring Titled(const wchar_t* key) { return FormatText(key, {{L"|1", Ctx().AppTitle}}); }

bool IsVersionTempName(const std::wstring& name) {
    std::wstring lower = ToLower(name);
    return lower.size() >= 7 && lower.find(L'\\') == std::wstring::npos && lower.compare(0, 3, L"ver") == 0 &&
           lower.compare(lower.size() - 4, 4, L".tmp") == 0;
}

// At most this many paths are listed; the others are counted.
constexpr size_t kListedNotUpdated = 20;

// Message S, and when files were left out, what the user needs to know to finish the job.
std::wstring SuccessText() {
    RunContext& c = Ctx();
    std::wstring text = Titled(L"resSUCCESS");
    if (c.NotUpdated.empty()) return text;
    text += c.LFLF + FormatText(L"resNOTUPDATED");
    const size_t listed = std::min(c.NotUpdated.size(), kListedNotUpdated);
    for (size_t i = 0; i < listed; ++i) text += c.LF + c.NotUpdated[i];
    if (c.NotUpdated.size() > listed)
        text += c.LF + FormatText(L"resNOTUPDATEDMORE", {{L"|1", std::to_wstring(c.NotUpdated.size() - listed)}});
    return text;
}

// Once data files have changed, quitting no longer leaves the data as it was: the question says what
// the user is left with, and with the backup on that the undo will be offered.
std::wstring QuitQuestion() {
    const RunContext& c = Ctx();
    if (c.DataFilesChanged <= 0) return FormatText(L"resASKEXIT");
    std::wstring text = FormatText(L"resQUITNOW");
    const std::wstring undo = c.UndoJournalPath.empty() ? std::wstring() : FormatText(L"resQUITUNDO");
    if (!undo.empty()) text += c.LFLF + undo;
    return text + c.LFLF + FormatText(L"resQUITSETUP");
}

void FinishRun(HWND form, ExitReason reason) {
    RunContext& c = Ctx();
    if (reason == ExitReason::AskToQuit) {
        if (ShowMessage(QuitQuestion(), kQuestionYesNoDefaultNo, c.SetupTitle) == kAnswerNo) return;
    } else if (reason == ExitReason::FailedAskToQuit) {
        std::wstring question = FormatText(L"resINCOMPLETE") + c.LFLF + FormatText(L"resQUITNOW") + c.LFLF +
                                FormatText(L"resQUITSETUP");
        if (ShowMessage(question, kQuestionYesNoDefaultNo, c.MessageTitle) == kAnswerNo) return;
    }

    // Each clean-up step stands alone: whatever fails, the program must still end.
    AttemptStep([] {
        // A failing abort reports itself and may end the run from inside; never loop on a stuck stack.
        for (int guard = 0; guard < 1000 && IsWithinLogAction(); ++guard) AbortLogAction();
    });
    // Files are opened and closed within each operation, so none is open at this point.
    AttemptStep([&c] {
        std::wstring name = StripAtNul(c.InstallTempName);
        if (!name.empty() && name.front() == L'\\') name.erase(0, 1);
        // Only ever the service's own temporary copy: the buffer may hold anything after a call that
        // did not use it, and the installed file of the same directory must never be taken for it.
        if (IsVersionTempName(name)) {
            std::wstring dir = c.InstallTempDir;
            EnsureTrailingSeparator(dir);
            DeleteFileAsIs(dir + name);
        }
    });
    // The empty file of a copy that the end of the run interrupted was never the user's.
    AttemptStep([&c] {
        DeleteFileIfEmpty(c.InstallPlaceholder);
        c.InstallPlaceholder.clear();
    });
    AttemptStep([form, &c] {
        if (form != c.MainWindow) DestroyWindowIfAlive(form);
    });
    AttemptStep([&c] { FocusWindowIfAlive(c.MainWindow); });

    // A run that stops in the middle of the data update leaves old and new data files side by side:
    // the user may have it undone from the backup, or at least hears how far it got.
    std::wstring first;
    if (reason == ExitReason::Succeeded) AttemptStep([] { JournalRunFinished(); });
    else if (reason != ExitReason::Silent) AttemptStep([&first, &c] {
        first = UnfinishedRunNote();
        if (!first.empty()) first += c.LFLF;
    });

    AttemptStep([reason, &c, &first] {
        switch (reason) {
        case ExitReason::Silent: break;
        case ExitReason::Failed: ShowMessage(first + Titled(L"resERROR"), kIconStop, c.SetupTitle); break;
        case ExitReason::Succeeded:
            ShowMessage(SuccessText(), kStyleOK, c.SetupTitle);
            if (IsNT4BeforeSP2()) ShowMessage(FormatText(L"resNT4WithoutSP2"), kIconInformation, c.SetupTitle);
            break;
        default:
            ShowMessage(first + Titled(L"resINTERRUPTED") + c.LFLF + Titled(L"resCANRUN"), kIconStop, c.SetupTitle);
            break;
        }
    });

    AttemptStep([] { StopLogging(); });
    AttemptStep([] { RemoveStartupLeftover(); });
    AttemptStep([&c] { DestroyWindowIfAlive(c.MainWindow); });
    EndProgram(static_cast<int>(reason));
}

}  // namespace

void InstallExitPath() { SetExitPath(&FinishRun); }
