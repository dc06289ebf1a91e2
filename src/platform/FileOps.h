#pragma once
// File operations that must hold up when the machine stops half-way: lines appended and on the disk
// before the caller goes on, and a file replaced by a copy without ever being left truncated.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/Scoped.h"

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

// The attributes of whatever is under the name; INVALID_FILE_ATTRIBUTES when there is nothing.
DWORD FileAttributesOf(const std::wstring& path);
bool SetFileAttributesOf(const std::wstring& path, DWORD attributes);

// What says whether a file is still the one it was: its attributes, length and time of last write,
// all of which a plain copy keeps. False when it cannot be read.
struct FileStamp {
    DWORD attributes = 0;
    uint64_t length = 0;
    uint64_t lastWrite = 0;
};
bool ReadFileStamp(const std::wstring& path, FileStamp& stamp);

// Copies a file; `overwrite` false leaves an existing `to` alone and fails. 0, or the platform error.
DWORD CopyFileTo(const std::wstring& from, const std::wstring& to, bool overwrite);
// Renames or moves a file; `replace` false fails when `to` is there. True when it was moved.
bool MoveFileTo(const std::wstring& from, const std::wstring& to, bool replace);

// Makes one directory under a parent that is there; false when it cannot be made or is there already.
bool CreateOneDirectory(const std::wstring& dir);

// Makes an empty file under a name nothing has; false when anything is there already (it may hold
// data) or it cannot be made.
bool CreateNewEmptyFile(const std::wstring& path);

// A name "<prefix>xxxx.tmp" in `dir` (separator at the end or not), as a whole path, a new one at every
// call; whether it is free only a CREATE_NEW of it tells.
std::wstring TemporaryFileNameIn(const std::wstring& dir, const wchar_t* prefix);
// The same, one that nothing uses; "" when none is found.
std::wstring FreeFileNameIn(const std::wstring& dir, const wchar_t* prefix);

// Opens an existing file for reading, and only a file on a disk: a name the platform takes for a
// device (COM1.txt on a medium opens the serial port, whose read waits for data that never comes) or
// a pipe gives no handle, with ERROR_BAD_FILE_TYPE. Everything the run reads from the medium is opened
// this way, so that such a file is one that cannot be read, never one the run waits for.
ScopedFile OpenDiskFileForReading(const std::wstring& path, DWORD share, DWORD flags);

// A file read from the start to the end, open for as long as the object lives. Others may read and
// write it meanwhile, as they may a medium file.
class SequentialFile {
public:
    explicit SequentialFile(const std::wstring& path);
    // Out of line, as Read is: the calls into the system stay in the platform's own object.
    ~SequentialFile();
    SequentialFile(const SequentialFile&) = delete;
    SequentialFile& operator=(const SequentialFile&) = delete;
    bool Valid() const { return file_.Valid(); }
    // Up to `size` bytes into `buffer`; `got` is 0 at the end. False when the read failed.
    bool Read(void* buffer, DWORD size, DWORD& got);

private:
    ScopedFile file_;
};

// Text to UTF-8 and back; `valid` is false when the bytes are not UTF-8 (a character cut in two).
std::string ToUtf8Bytes(const std::wstring& text);
std::wstring FromUtf8Bytes(const std::string& bytes, bool* valid);
