#pragma once
#include <functional>
#include <string>

// Installs one file with the version check; closes the log action the caller opened for it.
bool CopyInstallFile(const std::wstring& srcDir, const std::wstring& destDir, const std::wstring& srcName,
                     const std::wstring& destName);
// The same, telling apart a file that was written from one that was already up to date.
// `destinationHeld`: the caller holds the destination directory open (it cannot be removed meanwhile),
// so it is not looked for again before every file.
enum class CopyOutcome { Installed, UpToDate, NotInstalled };
CopyOutcome CopyInstallFileOutcome(const std::wstring& srcDir, const std::wstring& destDir, const std::wstring& srcName,
                                   const std::wstring& destName, bool destinationHeld = false);
bool WaitForSourceFile(const std::wstring& path);
// The same question for a medium directory that cannot be listed (the medium taken away): asked until
// `listed` succeeds (Retry), or the user gives up on the directory (Ignore, false) or quits (Abort).
bool WaitForSourceDirectory(const std::wstring& dir, const std::function<bool()>& listed);

// The caller has just opened the installed file `path` for reading (its backup copy): the next
// install of that file takes it as present instead of opening it once more. The note holds for the
// next install only, of whichever file.
void NoteInstalledFileRead(const std::wstring& path);

// The Abort/Retry/Ignore question about a file that cannot be installed (or saved first): `message`
// names the file and the reason. Abort asks whether to quit; the first Ignore of a run adds the
// warning that later files will be skipped, and once the user has agreed to that, nothing is asked.
enum class FileAnswer { Retry, Skip };
FileAnswer AskAboutFile(const std::wstring& message);

// At the end of the run: the version service's temporary copy and the empty placeholder of a copy
// the end interrupted, each removed on its own (a failure of one keeps neither from the other).
void RemoveCopyLeftovers();

// The reason given for a full disk, with the drive of `path`. The language file's text ends with its
// word for drive and a colon; the blank that should follow is trimmed away when the file is read.
std::wstring OutOfSpaceText(const std::wstring& path);
