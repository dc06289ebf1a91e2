#pragma once
// A journal written ahead of changes, in a directory other programs can write to: made new by the run
// (never opened over a name that is there, link or not), held open from then on so that nobody else
// can write, rename or delete it (others may read it), every line appended and on the disk before the
// caller goes on, and read back through the same handle, so that what is read is the file the run wrote.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/Scoped.h"

class JournalFile {
public:
    JournalFile() = default;
    // Out of line: the calls into the system stay in the platform's own object.
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // Makes the file under `rootFinal` (a final path) as CreateNewFileWithin does; a journal held before
    // is let go. 0, or the platform error (ERROR_FILE_EXISTS when anything is under the name).
    DWORD Create(const std::wstring& path, const std::wstring& rootFinal);
    // A journal an earlier run made, found at the next start: opened where its name is (a link there is
    // refused, never followed), a plain file with one name whose final path lies under `rootFinal`, and
    // held like one this run made. 0, or the platform error (ERROR_BAD_PATHNAME for a file that is not
    // such a file).
    DWORD OpenExisting(const std::wstring& path, const std::wstring& rootFinal);
    bool IsOpen() const { return file_.Valid(); }
    // Appends the bytes at the end and has them on the disk before it returns. 0, or the platform error;
    // a failed append (a full disk) is cut back to where the file ended before, so no part of a line is
    // ever left in front of a later one.
    DWORD Append(const std::string& bytes);
    // The same without the flush: the bytes are in the file (a reader through the handle sees them) but
    // on the disk only after the next Flush. The flush is what costs on a real disk, so a caller with
    // many lines ahead of their changes writes them all and flushes once.
    DWORD Write(const std::string& bytes);
    // Everything written so far on the disk. On failure the file is cut back to `keepTo` (an End() of
    // before the lines that are not known to be on the disk) and the platform error returned.
    DWORD Flush(uint64_t keepTo);
    // Where the file ends now.
    uint64_t End() const;
    // Every line from the start, as ReadFileLines gives them (without the LF, a CR before it kept;
    // `ended` false only for a last line without its LF, or one too long to be a line of the journal).
    // `line` returns false to stop early. False when the file is not open or could not be read.
    bool ReadLines(const std::function<bool(const std::string& line, bool ended)>& line);
    // Removes the file through the handle (never what its name may lead to by now) and lets it go.
    bool Discard();
    void Close();

private:
    DWORD WriteAtEnd(const std::string& bytes, bool flush);
    bool CutBackTo(uint64_t end);

    ScopedFile file_;
    bool cutLeft_ = false;  // a failed append could not be cut back
};
