#pragma once
// The wizard dialogs as the driver and the engine see them: one call each, window plumbing hidden.
#include <windows.h>
#include <string>

void ShowWelcomeDialog();                 // frmWelcome, modal
void ShowBeginDialog();                   // frmBegin, modal
void ShowWaitMessage(const std::wstring& text);  // frmMessage, modeless
void CloseWaitMessage();
void ChooseDestination();                 // frmPath, modal; sets DialogResult and InstallDir
void ShowDiskSpaceDialog();               // frmDskSpace, modal; sets DialogResult
// frmDskSpace as the disk space check asks it: true when the user chose to install all the same.
bool AcceptDiskSpaceShortage();
void ShowCopyDialog();                    // frmCopy, modeless; Ctx().CopyDialog
void CloseCopyDialog();
HWND CopyDialogStatusPicture();           // frmCopy's picStatus
void SetCopyDialogFile(const std::wstring& path);  // frmCopy's lblDestFile, repainted at once
void SetCopyDialogHeading(const std::wstring& text);  // frmCopy's lblCopy, over the file's name
// Puts the copy dialog in front of the run's other windows again, when something has come over it.
void BringCopyDialogToFront();
void ShowAgreementDialog();               // FormEULA, modal; sets AgreementDeclined
bool LoadAgreementText(const std::wstring& path);  // fills AgreementText
void ShowSearchDialog();                  // frmFilFind, modal; reads and sets SearchTarget

// Draws the percentage bar into a picture box (kept with the box and repainted from memory).
void UpdateStatusBar(HWND picture, float fraction, bool borderCase = false);
