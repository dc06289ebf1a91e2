#pragma once
// The wizard dialogs as the sequence sees them: one call each, window plumbing hidden.
#include <windows.h>
#include <string>

#include "runstate/Messages.h"
#include "runstate/Progress.h"

void ShowWelcomeDialog();                 // frmWelcome, modal
// What frmBegin settled: the destination (the one it opened with, or the one chosen in frmPath) and
// whether the backup is to be left out.
struct BeginChoice {
    std::wstring installDir;
    bool skipBackup = false;
};
BeginChoice ShowBeginDialog();            // frmBegin, modal
void ShowWaitMessage(const std::wstring& text);  // frmMessage, modeless
void CloseWaitMessage();

// frmPath, modal, opened at `current`: the accepted directory, with a trailing backslash; empty when
// cancelled or when the dialog cannot be shown.
std::wstring ChooseDestination(const std::wstring& current);

// What the user chose in the disk space dialog; None when the dialog ended without a choice.
enum class SpaceChoice { None, InstallNow, ChangeDrive };
SpaceChoice ShowDiskSpaceDialog();        // frmDskSpace, modal
// frmDskSpace as the disk space check asks it: true when the user chose to install all the same.
bool AcceptDiskSpaceShortage();

void ShowCopyDialog();                    // frmCopy, modeless; Run().windows.CopyDialog
void CloseCopyDialog();
HWND CopyDialogStatusPicture();           // frmCopy's picStatus
void SetCopyDialogFile(const std::wstring& path);  // frmCopy's lblDestFile, repainted at once
// The file the run is at, shown by the next SetCopyDialogFile of it or before any box is shown.
void NoteCopyDialogFile(const std::wstring& path);
void SetCopyDialogHeading(const std::wstring& text);  // frmCopy's lblCopy, over the file's name
// Puts the copy dialog in front of the run's other windows again, when something has come over it.
void BringCopyDialogToFront();
// The copy dialog as the engine's progress view (heading, file, bar, front); the sequence hands it over.
ProgressView& CopyDialogView();

// How the agreement dialog ended: None when something other than its two buttons closed it.
enum class AgreementAnswer { None, Accepted, Declined };
AgreementAnswer ShowAgreementDialog();    // FormEULA, modal
bool LoadAgreementText(const std::wstring& path);  // adds to the agreement ShowAgreementDialog shows

// frmFilFind, modal: searches the drives for a file of that name and returns the full path of the hit
// the user accepted, or empty (nothing found, or the search stopped).
std::wstring ShowSearchDialog(const std::wstring& fileName);

// Draws the percentage bar into a picture box (kept with the box and repainted from memory).
void UpdateStatusBar(HWND picture, float fraction, bool borderCase = false);

// frmResult, modal: a result of the run with its list of files, every one of them, sized to the screen.
// The message seam shows results through it. Returns kAnswerOK, or 0 when it could not be shown.
int ShowResultWindow(const ResultBox& box);
