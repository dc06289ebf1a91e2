#pragma once
// Where a path really leads. The program runs with administrator rights in places that other programs
// can write to (the data root in the user's documents, an installation outside Program Files, the
// backup tree it makes there), so a name is only a claim: a directory may have been replaced by a link
// to the system's directory, a file by a link or a second name (hard link) of a file elsewhere. Before
// the program acts on a path it opens it, asks the file system where the open object really is, and acts
// on that handle where the platform allows it.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/Scoped.h"

// The final path of what the name leads to once every link is followed, in plain form ("C:\dir\file",
// "\\server\share\dir"), without a trailing backslash; "" when it cannot be opened. Directories and
// files alike; the object is opened for no access at all, so a file another program holds is no obstacle.
std::wstring FinalPathOf(const std::wstring& path);

// The same for what an open handle is open on.
std::wstring FinalPathOfHandle(HANDLE handle);

// Whether `path` (a final path) is `root` (a final path) or lies below it; letter case ignored.
bool IsPathWithin(const std::wstring& path, const std::wstring& root);

// Whether the name itself is a link or another reparse point (a junction, a mount point, a symbolic
// link), without following it. False when there is nothing under the name.
bool IsReparsePointAt(const std::wstring& path);

// Whether anything is under the name: a file, a directory, or a link, dangling or not, which is looked
// at without being followed. ERROR_SUCCESS when the name is free, ERROR_FILE_EXISTS when it is taken
// (also when what is there cannot be looked at), ERROR_PATH_NOT_FOUND when its directory is not there.
// One look-up: in a directory of thousands, each name that is not there costs a read of the directory.
DWORD NameTakenAt(const std::wstring& path);

// A file or directory opened where its name leads, with what a caller needs to judge it.
struct OpenedObject {
    ScopedFile handle;
    DWORD error = 0;          // when the handle is not valid: why (ERROR_FILE_NOT_FOUND when nothing is there)
    std::wstring finalPath;   // as FinalPathOf gives it
    DWORD attributes = 0;
    DWORD links = 0;          // the number of names the file has (hard links)
    uint64_t size = 0;
    FILETIME lastWrite{};
    bool Valid() const { return handle.Valid(); }
    bool Missing() const { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }
};

enum class OpenFor {
    Reading,      // read access; others may read it meanwhile, nobody may write, rename or delete it
    Inspecting,   // no data access; others may do anything meanwhile
    Directory,    // a directory, held so that it cannot be renamed or removed while the handle lives
    Deleting,     // delete access only, for DeleteThroughHandle; others may do anything meanwhile
    ReadingToDelete,  // read and delete access, for a file read before it is deleted through the handle;
                      // others may read it meanwhile, nobody may write, rename or delete it
};
OpenedObject OpenObject(const std::wstring& path, OpenFor purpose);

// The verdict on a file the run is about to save, replace or delete under `root`.
enum class PlaceVerdict {
    Inside,    // it is there, under the root, and has no other name
    Missing,   // nothing under the name (the directory above was judged by itself)
    LeadsOut,  // its final path lies outside the root, or it has a second name (a hard link)
    Unknown,   // it is there but cannot be opened (held by another program); nothing can be said
};
PlaceVerdict JudgeOpened(const OpenedObject& object, const std::wstring& rootFinal);

// Makes a new file that nothing was under (never one that is there, link or not) and checks that it
// landed under `rootFinal`; a file that landed elsewhere (its directory was re-pointed) is removed again
// through its handle. Returns the open handle (write and read access, no sharing) or an invalid one with
// `error` set (ERROR_FILE_EXISTS for a name taken, ERROR_BAD_PATHNAME for a file that landed outside).
// `othersMayRead`: others may read the file while the handle lives (still not write, rename or delete it).
// `descriptor`: the new file's own security descriptor, else the one it inherits.
ScopedFile CreateNewFileWithin(const std::wstring& path, const std::wstring& rootFinal, DWORD& error,
                               bool othersMayRead = false, PSECURITY_DESCRIPTOR descriptor = nullptr);

// Makes the new file `name` (one name: no separator, no stream) in the directory that `dir` is open on,
// never over what is there (a link too: ERROR_FILE_EXISTS), and marks it for deletion: until
// KeepNewFile, the end of the run in any way (killed or crashed too) takes the file away, so its name
// never holds a part of one. Made relative to the held handle, the file lands in that directory whatever
// became of the directory's path meanwhile, and no final path needs asking. Returns the open handle
// (read, write and delete access, no sharing) or an invalid one with `error` set.
ScopedFile CreatePendingFileIn(HANDLE dir, const std::wstring& name, DWORD& error);

// The file made by CreatePendingFileIn stays when its handle is closed. 0, or the platform error.
DWORD KeepNewFile(HANDLE file);

// The file the handle is open on (with DELETE access) takes the name `target`, which must be free: what
// is under the name, a link too, is never replaced (ERROR_FILE_EXISTS). Then its final path must lie
// under `rootFinal` (a directory re-pointed in between would have moved it elsewhere); one that does not
// is removed through the handle (ERROR_BAD_PATHNAME). 0, or the platform error.
DWORD RenameNewWithin(HANDLE file, const std::wstring& target, const std::wstring& rootFinal);

// The file the handle is open on takes the name `target` in its own directory (never what a name leads
// to: the handle's file itself); `replace` lets it take the place of a file of that name. False, with
// the platform's last error, when it did not.
bool RenameThroughHandle(HANDLE file, const std::wstring& target, bool replace);

// Copies the whole of `from` (an open handle, read from its start) into `to` (a new file's handle),
// hashing what it writes; gives the copy the attributes and the time of last write of `from`. 0, or
// the platform error; `length` and `sha256` (64 lower-case hex digits) describe the copy.
DWORD CopyHandleContents(HANDLE from, HANDLE to, uint64_t& length, std::string& sha256);

// Removes the file the handle is open on (opened with DELETE access), not whatever the name leads to now.
bool DeleteThroughHandle(HANDLE file);
