#pragma once
// Which family and version of the platform the run is on.
#include <windows.h>

bool IsWinNTFamily();
bool IsWin95Family();
bool HasExplorerShell();
bool IsNT4BeforeSP2();
// The version rule behind IsNT4BeforeSP2 for a version record already known to be of the NT family.
bool IsNT4BeforeSP2Version(const OSVERSIONINFOW& info);
