#pragma once
// Where the installation and its data are looked for on this machine: the shell's special folders,
// the application's App Paths registration and plain registry values.
#include <windows.h>
#include <string>

std::wstring SpecFolderPath(HWND owner, int csidl, DWORD flags);
std::wstring LocateInDocuments(HWND owner, const std::wstring& rel);
std::wstring LocateInAppData(HWND owner, const std::wstring& rel);
std::wstring LookupAppPath(const std::wstring& exe);
std::wstring ReadRegString(HKEY key, const std::wstring& name);
// The text value `name` of the key subKey under root, opened for reading; empty when either is missing.
std::wstring ReadRegStringAt(HKEY root, const std::wstring& subKey, const std::wstring& name);
// A special folder without its trailing separator; empty when the shell does not know it.
std::wstring GetShellFolderPath(HWND owner, int csidl);
