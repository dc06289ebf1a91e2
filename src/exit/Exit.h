#pragma once
// The exit behind ExitUpdate: confirm where the user asked to quit, clean up, say how the run ended, end.
#include "dataupdate/Undo.h"
#include "runstate/RunExit.h"

// Makes ExitUpdate run this exit. The sequence does so before anything else (ConnectRunWindows); the
// unit tests once per program.
void InstallExitPath();

// What the process's exit code says, for a script or a deployment tool that started the update.
enum class RunOutcome : unsigned {
    Updated = 0,          // the installation is up to date
    UpdatedWithGaps = 1,  // up to date but for files that were listed as not updated
    EndedByUser = 2,      // ended by the user's choice (quit, the agreement declined, No to a question)
    EndedByFault = 3,     // ended because of a fault, also when the user chose to give up after it (or
                          // with no language file to say anything in)
    Undone = 4,           // ended, and the undo put the installation back as it was
    UndoIncomplete = 5,   // ended, and the undo could not put everything back
};
RunOutcome OutcomeOf(ExitReason reason, bool filesNotUpdated, UnfinishedNote::Outcome undo);
