#pragma once
// The platform's version-checked install of one file, in its 8-bit form, and the names it can take.
#include <windows.h>

#include <string>

// The text in the ANSI code page when the code page holds every character of it as it is (no
// look-alike letters in the place of others); false when it does not.
bool ToExactAnsi(const std::wstring& text, std::string& ansi);

// One call of the service, arguments and result as it takes and gives them: the names and directories
// in the ANSI code page, `tempBuffer` the temporary-name buffer of `*tempLength` characters declared
// (the service may write one byte past a name that fills it, so it must be larger), the VIF_ flags
// back (0: installed).
DWORD InstallFileVersionChecked(DWORD flags, const std::string& srcName, const std::string& destName,
                                const std::string& srcDir, const std::string& destDir, char* tempBuffer,
                                UINT* tempLength);
