#pragma once
// SHA-256 of files through the platform's cryptography service. The service's library is not one of
// the system's known libraries, so it is never linked: it is loaded from the system directory at its
// first use, where no copy beside the program (on the medium) can stand in for it.
#include <cstdint>
#include <functional>
#include <string>

struct FileHashResult {
    enum class Outcome {
        Hashed,       // sha256 holds the digest
        OtherSize,    // the file's size is not the expected one (read up to where that showed)
        Missing,      // no such file or directory
        Unreadable,   // it exists but cannot be opened or read through
        NoService,    // the platform has no SHA-256 service
    };
    Outcome outcome = Outcome::Unreadable;
    uint64_t size = 0;    // the bytes read (for OtherSize: at least the file's size, up to the first excess)
    std::string sha256;   // 64 lower-case hex digits
};

// True when the platform can hash at all (the library loads and has SHA-256).
bool FileHashAvailable();

// Opens the file once and reads it through in large blocks, hashing as it goes; a file that turns out
// longer or shorter than expectedSize is OtherSize. `progress` (may be empty) is told the bytes of
// this file read so far after every block, so that a caller can keep its window alive during a long
// file; it may throw to stop.
FileHashResult HashFileSha256(const std::wstring& path, uint64_t expectedSize,
                              const std::function<void(uint64_t bytesRead)>& progress);

// Reads a small file whole (the manifest itself). Missing only when there is no such file or
// directory: a file that is there but cannot be opened or read is Failed.
enum class WholeFileRead { Read, Missing, Failed };
WholeFileRead ReadWholeFile(const std::wstring& path, std::string& bytes);

// The digest of bytes in memory (the same service), for checks that have no file.
std::string HashBytesSha256(const void* data, size_t size);
