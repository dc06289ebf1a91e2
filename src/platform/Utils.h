#pragma once
// Small shared file, path, drive, dialog and platform utilities.
#include <windows.h>
#include <cstdint>
#include <string>

// Dialog layout.
void CenterDialog(HWND form);
// A dark line with a light line under it; coordinates in twips of the form's client area.
// The line is kept with the form (persistent drawing) and repainted on every WM_PAINT.
void DrawEtchedLine(HWND form, int x, int y, int width);

// Paths and files.
void EnsureTrailingSeparator(std::wstring& path);
bool IsFilePresent(const std::wstring& path);
bool IsDirectoryPresent(const std::wstring& dir);
std::wstring UnquoteText(const std::wstring& text);
std::wstring StripAtNul(const std::wstring& text);
bool IsPathLengthValid(const std::wstring& path);
std::wstring GetFileExtension(const std::wstring& path);
bool IsUncPath(const std::wstring& path);
// The share root, or false when the path is not a network path with a share.
bool GetUncShareRoot(const std::wstring& path, std::wstring& root);
std::wstring ToLongPath(const std::wstring& path);   // throws RunError 53 on failure
std::wstring ToShortPath(const std::wstring& path);  // throws RunError 53 on failure
bool CreateDirectoryPath(const std::wstring& dir);
// Deletes a file only while it is empty (a placeholder), never one that holds data.
void DeleteFileIfEmpty(const std::wstring& path);
// The length of a file in bytes; -1 when it cannot be read (no such file, or a directory).
int64_t FileLengthOf(const std::wstring& path);

// Directories and drives.
std::wstring GetShellFolderPath(int csidl);
int32_t QueryDriveFreeSpace(const std::wstring& drive);

// Platform tests.
bool IsWinNTFamily();
bool IsWin95Family();
bool HasExplorerShell();
bool IsNT4BeforeSP2();
// The version rule behind IsNT4BeforeSP2 for a version record already known to be of the NT family.
bool IsNT4BeforeSP2Version(const OSVERSIONINFOW& info);

// File versions.
bool ReadFileVersion(const std::wstring& file, VS_FIXEDFILEINFO& record);
void ParseVersionString(const std::wstring& text, VS_FIXEDFILEINFO& record);

// Case-insensitive comparison and search, the rule for file names and keys throughout.
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
bool ContainsNoCase(const std::wstring& haystack, const std::wstring& needle);
std::wstring ToUpper(const std::wstring& text);
std::wstring ToLower(const std::wstring& text);

// Twips of the form (1/1440 inch) to device pixels at the window's monitor DPI, and back.
int WindowDpi(HWND window);
int TwipsToPixels(int twips, int dpi);
int PixelsToTwips(int pixels, int dpi);

// Lets pending window events run (the single thread stays responsive during long work).
void YieldToEvents();

// Repaints the etched lines given to DrawEtchedLine (called from the form's WM_PAINT), and forgets
// them when the form is destroyed.
void PaintEtchedLines(HWND form, HDC dc);
void ForgetEtchedLines(HWND form);
