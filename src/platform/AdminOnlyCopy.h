#pragma once
// A file the elevated run is about to execute (its support library) may lie in a folder that anyone
// can write, the downloaded medium. Checked there, it could be swapped between the check and its use.
// So it is copied into a directory of its own that only administrators and the system can write,
// checked from the bytes written there, and used from there while the copy is held open.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/ProtectedDirectory.h"
#include "platform/Scoped.h"

// The copy directory's security descriptor: its DACL protected (nothing inherited from the temporary
// folder, whose owner may write into it), full access for the administrators and SYSTEM, passed on to
// everything made inside it.
extern const wchar_t kAdminOnlySddl[];

// A fresh directory under the temporary folder (the system's, when the user's is not there), of a
// random name, made with the given descriptor and held open (without delete sharing) until it is
// removed. Removed with what is left in it on destruction, as far as it can be.
class AdminOnlyDir {
public:
    AdminOnlyDir() = default;
    ~AdminOnlyDir() { Remove(); }
    AdminOnlyDir(const AdminOnlyDir&) = delete;
    AdminOnlyDir& operator=(const AdminOnlyDir&) = delete;

    // False with the system's error when the descriptor cannot be made or no directory can.
    bool Create(DWORD& error, const wchar_t* sddl = kAdminOnlySddl);
    // With a trailing backslash; empty before Create.
    const std::wstring& Path() const { return path_; }
    // Deletes the files named, then the directory. Best effort: what cannot go stays.
    void Remove(const std::wstring& fileInside = L"");

private:
    std::wstring path_;
    ScopedFile handle_;
};

// A copy made by CopyChecked, held open with read sharing only: nobody can write it or swap it while
// this lives.
struct CheckedCopy {
    enum class Outcome {
        Matches,         // the bytes written have the expected digest
        Differs,         // they have another (a changed, longer or shorter file)
        SourceFailed,    // the source cannot be opened or read
        CopyFailed,      // the copy cannot be made or written
    };
    Outcome outcome = Outcome::CopyFailed;
    std::wstring path;   // the copy's full path, once made
    ScopedFile held;     // open on the copy, when it matches
    DWORD error = 0;     // the system's error of a failure
};

// Reads source once, writing its bytes as a new file `name` into dir (CREATE_NEW: never onto a file
// that is there) and hashing them as they go; compares the digest with `expected`. A copy that does
// not match is deleted again.
CheckedCopy CopyChecked(const std::wstring& source, const AdminOnlyDir& dir, const std::wstring& name,
                        const uint8_t expected[32]);
