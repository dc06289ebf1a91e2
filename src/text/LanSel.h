#pragma once
// frmLanSel: the first window of the run, where the user picks the language of every later text.
#include <windows.h>

#include <string>

// The files of the language the user picked, named as on the medium.
struct LanguageChoice {
    std::wstring languageFile;   // kupdata.eng
    std::wstring agreementFile;  // eula.eng, in the lan folder
};

// Shows the language choice modally and returns what was picked; ends the program when the medium
// holds no language file at all.
LanguageChoice ShowLanguageSelection();

// Keeps a window above all non-topmost windows, where it is and as large as it is.
void MakeTopmost(HWND form);
