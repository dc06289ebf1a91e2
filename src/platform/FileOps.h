#pragma once
// File operations that must hold up when the machine stops half-way: lines appended and on the disk
// before the caller goes on, and a file replaced by a copy without ever being left truncated.
#include <windows.h>

#include <string>

// Appends the bytes to the end of the file (made when missing) and has them on the disk before it
// returns. 0, or the platform error.
DWORD AppendFlushed(const std::wstring& path, const std::string& bytes);

// Puts a copy of `from` in the place of `to`: the copy is written beside `to` under a name of its own
// and only then takes its name, so `to` is at every moment either as it was or the whole copy. A
// read-only `to` is replaced as well; the copy keeps the attributes and time of `from`. 0, or the
// platform error (and `to` as it was).
DWORD ReplaceWithCopyOf(const std::wstring& from, const std::wstring& to);

// Deletes a file as it stands: a read-only or held file stays. True when it was deleted.
bool DeleteFileAsIs(const std::wstring& path);

// Deletes a file, read-only or not. 0 when it is gone or was never there, else the platform error.
DWORD DeleteFileEvenReadOnly(const std::wstring& path);

// Anything under the name, a file or a directory, whether or not it can be opened.
bool PathExists(const std::wstring& path);

// Removes a directory only while it is empty.
bool RemoveEmptyDirectory(const std::wstring& dir);

// Text to UTF-8 and back; `valid` is false when the bytes are not UTF-8 (a character cut in two).
std::string ToUtf8Bytes(const std::wstring& text);
std::wstring FromUtf8Bytes(const std::string& bytes, bool* valid);
