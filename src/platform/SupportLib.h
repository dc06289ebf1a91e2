#pragma once
// The setup-toolkit support library (KUSUPP.DLL beside the exe), loaded by name on first use.
#include <windows.h>

#include <cstdint>
#include <string>

namespace supportlib {
long NewAction(const std::string& key, const std::string& data);
long AddActionNote(const std::string& note);
long CommitAction();
long AbortAction();
long fWithinAction();
long DisableLogging();
int32_t DISKSPACEFREE();
long GetWinPlatform();
long fNTWithShell();
// Wide path in, wide long form out; false on failure.
bool GetLongPathName(const std::wstring& path, std::wstring& longPath);
void lmemcpy(void* dest, const void* src, long count);

// Tests point the loader at another library (one that reports another platform, say).
void UseLibrary(const std::wstring& path);
}  // namespace supportlib

// Text in the system's ANSI code page, for the library's 8-bit interface.
std::string ToAnsi(const std::wstring& text);
std::wstring FromAnsi(const std::string& text);
