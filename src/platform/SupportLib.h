#pragma once
// The setup-toolkit support library (KUSUPP.DLL beside the exe). The run loads it at start-up, from a
// checked copy (LoadCheckedLibrary); every call below loads it that way on first use otherwise.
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

// Tests point the loader at another library (one that reports another platform, say). It is loaded as
// it is, without the check; an empty path goes back to the library beside the program.
void UseLibrary(const std::wstring& path);

// The full path of KUSUPP.DLL beside the program, the library the run loads.
std::wstring LibraryBesideProgram();

// The library beside the program runs inside the elevated process, from a folder that is often the
// user's to write. None of its code may run unless it is the library this program was built with: it
// is copied into a fresh directory only administrators can write (AdminOnlyCopy.h), the bytes written
// are checked against the digest built into the program, and that copy, held so nobody can change it,
// is what is loaded. The copy and its directory go at the end of the run.
struct CheckedLoad {
    enum class Outcome {
        Loaded,      // checked and loaded (or loaded already, or a test's library is in use)
        Differs,     // not the library the program was built with: nothing of it ran
        Unreadable,  // the library cannot be opened or read
        NotCopied,   // no admin-only copy can be made
        NotLoaded,   // checked, but the system would not load it
    };
    Outcome outcome = Outcome::Loaded;
    unsigned long error = 0;  // the system's error of a failure
};
CheckedLoad LoadCheckedLibrary();
// The same for any library and digest: the check itself, for tests. On success the library is the one
// the calls above use, until UseLibrary.
CheckedLoad LoadCheckedLibrary(const std::wstring& source, const uint8_t expected[32]);
// The file the calls above use, once loaded (the checked copy); empty before.
std::wstring LoadedLibraryPath();
// Tests: the digest the library beside the program is checked against (nullptr: the built-in one).
void ExpectDigest(const uint8_t* digest);
}  // namespace supportlib

// Text in the system's ANSI code page, for the library's 8-bit interface.
std::string ToAnsi(const std::wstring& text);
std::wstring FromAnsi(const std::string& text);
