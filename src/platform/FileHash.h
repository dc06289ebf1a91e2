#pragma once
// SHA-256 of files, and the readers of small files and of text files line by line.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <windows.h>

#include "core/Sha256.h"
#include "platform/Scoped.h"

struct FileHashResult {
    enum class Outcome {
        Hashed,       // sha256 holds the digest
        OtherSize,    // the file's size is not the expected one (read up to where that showed)
        Missing,      // no such file or directory
        Unreadable,   // it exists but cannot be opened or read through
    };
    Outcome outcome = Outcome::Unreadable;
    uint64_t size = 0;    // the bytes read (for OtherSize: at least the file's size, up to the first excess)
    std::string sha256;   // 64 lower-case hex digits
};

// Opens the file once and reads it through in large blocks, hashing as it goes; a file that turns out
// longer or shorter than expectedSize is OtherSize. `progress` (may be empty) is told the bytes of
// this file read so far after every block, so that a caller can keep its window alive during a long
// file; it may throw to stop.
FileHashResult HashFileSha256(const std::wstring& path, uint64_t expectedSize,
                              const std::function<void(uint64_t bytesRead)>& progress);

// Reads a small file whole (a manifest, a language file, an agreement, a dependency file). Missing only
// when there is no such file or directory: a file that is there but cannot be opened or read, or is
// no file on a disk (a device, a pipe), is Failed. A file of more than maxBytes is TooLarge, known
// from the open file's size before anything is read and never read further than maxBytes and one
// byte. `others`: what other programs may do with the file while it is read.
enum class WholeFileRead { Read, Missing, Failed, TooLarge };
enum class OthersMay { Read, ReadWrite, ReadWriteDelete };
WholeFileRead ReadWholeFile(const std::wstring& path, std::string& bytes, OthersMay others = OthersMay::Read,
                            size_t maxBytes = SIZE_MAX);

// Reads at most `count` bytes from the start of a file (a compressed file's header); false when it cannot
// be opened or read.
bool ReadFileStart(const std::wstring& path, size_t count, std::string& bytes);

// Reads a text file one line at a time, in large blocks, without holding it whole (a list of a
// medium's files, a journal of a run's changes). `line` gets each line without its LF (a CR before it
// stays) and whether an LF ended it; only the last one can lack it, and after a final LF there is no
// empty line. `line` returns false to stop early (the result is then Read), and may throw. A line of
// more than maxLineBytes (its CR LF or LF not counted) ends the reading as TooLarge, before it is
// handed on and before more than the limit and its CR are held.
WholeFileRead ReadFileLines(const std::wstring& path, size_t maxLineBytes,
                            const std::function<bool(const std::string& line, bool ended)>& line);
// Opens a text file for reading line by line, shared with readers only: nobody can change it while the
// handle is held. Invalid when it cannot be opened; `failure` then says whether it is missing.
ScopedFile OpenTextFile(const std::wstring& path, WholeFileRead& failure);
// The same from the start of a file the caller holds open for reading.
WholeFileRead ReadFileLinesOf(HANDLE file, size_t maxLineBytes,
                              const std::function<bool(const std::string& line, bool ended)>& line);
// The line that starts `offset` bytes into a file the caller holds open, as ReadFileLines gives it;
// false when it cannot be read or is longer than maxLineBytes.
bool ReadLineAt(HANDLE file, uint64_t offset, size_t maxLineBytes, std::string& line);
