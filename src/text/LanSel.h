#pragma once
// frmLanSel: the first window of the run, where the user picks the language of every later text.
#include <windows.h>

// Shows the language choice modally. Returns with LanguageFileName and AgreementFileName set;
// ends the program when the medium holds no language file at all.
void ShowLanguageSelection();

// Keeps a window above all non-topmost windows, where it is and as large as it is.
void MakeTopmost(HWND form);
