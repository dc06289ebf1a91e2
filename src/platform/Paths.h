#pragma once
// Path and file rules shared by the whole run: separators, presence, names, long and short forms.
#include <windows.h>
#include <cstdint>
#include <string>

void EnsureTrailingSeparator(std::wstring& path);
// Some shells hand back a folder with a separator at the end; callers add their own. A drive's root
// keeps its backslash, since "C:" alone names the current directory of that drive.
std::wstring WithoutTrailingSeparator(std::wstring path);
bool IsFilePresent(const std::wstring& path);
// Whether a file (not a directory) is under the name, by its attributes: no open and no close, which
// under Wine are three round trips to its server. False tells nothing more; ask IsFilePresent then.
bool IsFileFoundByAttributes(const std::wstring& path);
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
// The long form as the file system gives it, wide all the way; the path as given when it has none.
std::wstring LongFormOf(const std::wstring& path);
bool CreateDirectoryPath(const std::wstring& dir);
// Deletes a file only while it is empty (a placeholder), never one that holds data.
void DeleteFileIfEmpty(const std::wstring& path);
// The length of a file in bytes; -1 when it cannot be read (no such file, or a directory).
int64_t FileLengthOf(const std::wstring& path);
// The directory of the running executable with a backslash at the end; empty when it cannot be read.
std::wstring ExeDirectory();
// The process's current directory; empty when it cannot be read.
std::wstring CurrentDirectory();
// Makes dir the process's current directory; false when it cannot be.
bool MakeCurrentDirectory(const std::wstring& dir);
// The full form of a path as the platform resolves it (against the current directory of its drive);
// false when there is none or it would not fit MAX_PATH characters.
bool FullPathOf(const std::wstring& path, std::wstring& full);
// A file that is there and is neither a directory nor hidden nor a system file.
bool IsNormalFilePresent(const std::wstring& path);
