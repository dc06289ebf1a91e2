#pragma once
// Where the program's DLLs come from. KUPDATE.EXE runs elevated from wherever the medium is, often a
// downloaded folder; a DLL that Windows searches for in the program's own directory would run there with
// administrator rights. So the executable imports only kernel32, advapi32 and the C runtime directly (the
// loader takes those from the system before any code of ours runs); every other library is delay-loaded
// and comes from the system directory through the hook in SystemLibraries.cpp.
#include <windows.h>

#include <string>

// First thing at start: DLLs loaded later, by the program or by system libraries on its behalf (the
// theme library, the input method library), are searched for in the system directory only, and never in
// the current directory. Safe to call more than once; on a system without these calls nothing changes.
void RestrictDllSearch();

// Also first thing at start: where Windows offers it (from build 20348, Windows 11 and Server 2022),
// the process follows no junction or mount point that a non-administrator made, so a link planted in
// a folder the user can write cannot send the elevated run's file operations elsewhere. True when the
// system took it; false where it lacks the policy (older Windows, Wine), and the run goes on.
bool EnforceRedirectionTrust();

// A system library by its file name ("version.dll"), from the system directory only; a library the
// program's manifest redirects (common controls 6) comes from the side-by-side store that the manifest
// names. Null with the last error set when it cannot be loaded.
HMODULE LoadSystemLibrary(const wchar_t* name);

// A library of our own by its full path, its dependencies from the system directory where the platform
// allows it. Null with the last error set when it cannot be loaded.
HMODULE LoadLibraryAt(const std::wstring& fullPath);
