#pragma once
// A run cut off in the middle of a backed-up update or undo (a crash, a power cut, the process ended)
// leaves its journal unfinished in its BACKUPnn. The next start finds it, before it writes anything of
// its own, offers to put the installation back as it was before that run, and removes what that run
// left behind that is provably its own.
#include <string>
#include <vector>

#include "dataupdate/UndoJournal.h"
#include "install/UpdatePlaces.h"

// The prefix of the temporary name a saved copy is written under before it takes its real name.
constexpr wchar_t kSavingCopyPrefix[] = L"kub";

// What a start does with one journal found in a backup directory, from what its lines say (read with
// the key found beside it).
enum class RecoveryVerdict {
    Closed,      // it reached its end (finished, undone, or the user declined the undo): nothing to offer
    Nothing,     // unfinished, but no line bound with its key names a change: nothing to put back
    Offer,       // unfinished, with changes of its own: the undo is offered
};
RecoveryVerdict JudgeFoundJournal(const JournalContents& contents);

// A file of the temporary kinds the run and the platform's version service make: `prefix`, one to four
// hex digits, ".tmp" (letter case ignored).
bool IsTemporaryName(const std::wstring& name, const wchar_t* prefix);

// The directories a journal names: those of the installed files, the ones it made, those of the saved
// copies; each with its trailing backslash, once.
std::vector<std::wstring> DirectoriesNamed(const JournalContents& contents);

// Removes the leftovers of a cut-off run from the directories its journal names: in a directory of the
// installation the guard's safety copies (kus*.tmp, kud*.tmp), the version service's temporary copies
// (ver*.tmp) and the undo's (kuu*.tmp); in its backup directories (`backups`, final paths) the saved
// copies not finished (kub*.tmp) and the undo's. A file is removed only when its name is of the kind,
// it lies (as opened, no link, one name) in that directory, and the directory lies under a root of the
// installation or in one of `backups`. The number removed.
size_t RemoveLeftovers(const JournalContents& contents, const std::vector<std::wstring>& backups);

// At the start, once the destination is final and its roots settled (CheckPlacesBeforeUpdate), before
// anything of the run is written: every unfinished journal in a BACKUPnn of the application directory
// or the data root, newest first, is offered once for restore (resUNFINISHED). Yes undoes it as an
// undo of the run would and closes it with UNDONE; No closes it with DECLINED. Then its leftovers are
// removed.
void RecoverUnfinishedUpdates(const UpdatePlaces& places);
