// The one way out of a run: confirm where the user asked to quit, clean up, say how it ended, end.
#include "exit/Exit.h"

#include "actions/Actions.h"
#include "dataupdate/Undo.h"
#include "dataupdate/UndoJournal.h"
#include "install/CopyInstall.h"
#include "runstate/RunContext.h"
#include "platform/AttemptStep.h"
#include "platform/CaseRules.h"
#include "platform/EndProgram.h"
#include "platform/FileOps.h"
#include "runstate/Messages.h"
#include "platform/OsFamily.h"
#include "platform/Paths.h"
#include "platform/WindowOps.h"
#include "shell/Shell.h"
#include "text/Text.h"

namespace {

std::wstring Titled(const wchar_t* key) { return FormatText(key, {{L"|1", Run().settings.AppTitle}}); }

// Message S; when files were left out, the window with every one of them, which the user needs to
// finish the job.
void ShowSuccess() {
    const RunContext& c = Run();
    if (c.progress.NotUpdated.empty()) {
        ShowMessage(Titled(L"resSUCCESS"), kIconInformation, c.settings.SetupTitle);
        return;
    }
    ResultBox box;
    box.text = Titled(L"resSUCCESS") + c.settings.LFLF + FormatText(L"resNOTUPDATED");
    box.list = c.progress.NotUpdated;
    box.icon = kIconExclamation;
    box.title = c.settings.SetupTitle;
    ShowResult(box);
}

// The end of a run that did not succeed. The user's own choice (a quit, a No, an undo) is no error and
// gets the information icon; each thing is said once: the way it ended, then what became of the data
// files, and the advice to run it again only where it applies.
void ShowUnfinished(ExitReason reason, const UnfinishedNote& note) {
    const RunContext& c = Run();
    using Outcome = UnfinishedNote::Outcome;
    const bool failed = reason == ExitReason::Failed;
    const int icon = failed ? kIconStop : kIconInformation;
    if (note.outcome == Outcome::Nothing || note.outcome == Outcome::Kept) {
        ShowMessage(failed ? Titled(L"resERROR") : Titled(L"resINTERRUPTED") + c.settings.LFLF + Titled(L"resCANRUN"), icon,
                    c.settings.SetupTitle);
        return;
    }
    const std::wstring ended = Titled(failed ? L"resERRORENDED" : L"resINTERRUPTED") + c.settings.LFLF + note.text;
    if (note.outcome == Outcome::UndoIncomplete) {
        ResultBox box;
        box.text = ended;
        box.list = note.list;
        box.after = note.after;
        box.icon = kIconExclamation;
        box.title = c.settings.SetupTitle;
        ShowResult(box);
        return;
    }
    // resPARTIAL says to run it again; after a complete undo there is nothing to complete.
    const std::wstring advice = note.outcome == Outcome::Undone ? c.settings.LFLF + Titled(L"resCANRUNAGAIN") : std::wstring();
    ShowMessage(ended + advice, icon, c.settings.SetupTitle);
}

// Once data files have changed, quitting no longer leaves the data as it was: the question says what
// the user is left with, and with the backup on that the undo will be offered.
std::wstring QuitQuestion() {
    const RunContext& c = Run();
    if (c.progress.DataFilesChanged <= 0) return FormatText(L"resASKEXIT");
    std::wstring text = FormatText(L"resQUITNOW");
    const std::wstring undo = c.progress.UndoJournalPath.empty() ? std::wstring() : FormatText(L"resQUITUNDO");
    if (!undo.empty()) text += c.settings.LFLF + undo;
    return text + c.settings.LFLF + FormatText(L"resQUITSETUP");
}

void FinishRun(HWND form, ExitReason reason) {
    const RunContext& c = Run();
    if (reason == ExitReason::AskToQuit) {
        if (ShowMessage(QuitQuestion(), kQuestionYesNoDefaultNo, c.settings.SetupTitle) == kAnswerNo) return;
    } else if (reason == ExitReason::FailedAskToQuit) {
        std::wstring question = FormatText(L"resINCOMPLETE") + c.settings.LFLF + FormatText(L"resQUITNOW") + c.settings.LFLF +
                                FormatText(L"resQUITSETUP");
        if (ShowMessage(question, kQuestionYesNoDefaultNo, c.settings.MessageTitle) == kAnswerNo) return;
    }

    // Each clean-up step stands alone: whatever fails, the program must still end.
    AttemptStep([] {
        // A failing abort reports itself and may end the run from inside; never loop on a stuck stack.
        for (int guard = 0; guard < 1000 && IsWithinLogAction(); ++guard) AbortLogAction();
    });
    // Files are opened and closed within each operation, so none is open at this point.
    RemoveCopyLeftovers();
    AttemptStep([form, &c] {
        if (form != c.windows.MainWindow) DestroyWindowIfAlive(form);
    });
    AttemptStep([&c] { FocusWindowIfAlive(c.windows.MainWindow); });

    // A run that stops in the middle of the data update leaves old and new data files side by side:
    // the user may have it undone from the backup, or at least hears how far it got.
    UnfinishedNote note;
    if (reason == ExitReason::Succeeded) AttemptStep([] { JournalRunFinished(); });
    else if (reason != ExitReason::Silent) AttemptStep([&note] { note = UnfinishedRunNote(); });

    AttemptStep([reason, &c, &note] {
        switch (reason) {
        case ExitReason::Silent: break;
        case ExitReason::Succeeded:
            ShowSuccess();
            if (IsNT4BeforeSP2()) ShowMessage(FormatText(L"resNT4WithoutSP2"), kIconInformation, c.settings.SetupTitle);
            break;
        default: ShowUnfinished(reason, note); break;
        }
    });

    AttemptStep([] { StopLogging(); });
    AttemptStep([] { RemoveStartupLeftover(); });
    AttemptStep([&c] { DestroyWindowIfAlive(c.windows.MainWindow); });
    SetProgramExitCode(static_cast<unsigned>(OutcomeOf(reason, !c.progress.NotUpdated.empty(), note.outcome)));
    EndProgram(static_cast<int>(reason));
}

}  // namespace

RunOutcome OutcomeOf(ExitReason reason, bool filesNotUpdated, UnfinishedNote::Outcome undo) {
    // Whatever ended the run, an undo decides what the installation is now.
    if (undo == UnfinishedNote::Outcome::Undone) return RunOutcome::Undone;
    if (undo == UnfinishedNote::Outcome::UndoIncomplete) return RunOutcome::UndoIncomplete;
    switch (reason) {
    case ExitReason::Succeeded: return filesNotUpdated ? RunOutcome::UpdatedWithGaps : RunOutcome::Updated;
    case ExitReason::Failed:
    case ExitReason::FailedAskToQuit:
    case ExitReason::Silent: return RunOutcome::EndedByFault;
    default: return RunOutcome::EndedByUser;
    }
}

void InstallExitPath() { SetExitPath(&FinishRun); }
