#include "platform/FileHash.h"

#include <windows.h>

#include "platform/FileOps.h"
#include "platform/Scoped.h"

namespace {

bool IsMissingError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

// A whole data file in one read for all but the largest (pictures), and the same stack block as the
// other readers of the program, so it costs no memory of its own; a buffer of a megabyte kept for the
// run would be a megabyte of private memory for the few files that large.
constexpr DWORD kBlock = 1u << 16;

}  // namespace

FileHashResult HashFileSha256(const std::wstring& path, uint64_t expectedSize,
                              const std::function<void(uint64_t bytesRead)>& progress) {
    using Outcome = FileHashResult::Outcome;
    FileHashResult result;
    ScopedFile file(OpenDiskFileForReading(path, FILE_SHARE_READ, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN));
    if (!file.Valid()) {
        result.outcome = IsMissingError(GetLastError()) ? Outcome::Missing : Outcome::Unreadable;
        return result;
    }
    Sha256 hash;
    // The size comes from the reads themselves: each asks for one byte more than the list leaves, so a
    // longer file shows at once, and only a read that gives nothing ends the file (a short read is no
    // proof of the end: a network file may return less than asked).
    char buffer[kBlock];
    uint64_t read = 0;
    for (;;) {
        const uint64_t left = expectedSize - read;  // never below zero: a longer file stops the loop
        const DWORD want = static_cast<DWORD>(left < kBlock ? left + 1 : kBlock);
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, want, &got, nullptr)) return result;
        if (got > left) {
            result.outcome = Outcome::OtherSize;
            result.size = read + got;
            return result;
        }
        if (got == 0) break;
        hash.Add(buffer, got);
        read += got;
        if (progress) progress(read);
    }
    result.size = read;
    if (read != expectedSize) {
        result.outcome = Outcome::OtherSize;
        return result;
    }
    uint8_t digest[32];
    hash.Finish(digest);
    result.sha256 = Sha256Hex(digest);
    result.outcome = Outcome::Hashed;
    return result;
}

WholeFileRead ReadWholeFile(const std::wstring& path, std::string& bytes, OthersMay others, size_t maxBytes) {
    const DWORD share = others == OthersMay::Read        ? FILE_SHARE_READ
                        : others == OthersMay::ReadWrite ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                                         : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    ScopedFile file(OpenDiskFileForReading(path, share, 0));
    if (!file.Valid())
        return IsMissingError(GetLastError()) ? WholeFileRead::Missing : WholeFileRead::Failed;
    bytes.clear();
    // The size first: a file of hundreds of megabytes would otherwise be in memory before anyone could
    // say it is too large. The reads still count, for a file that grows while it is read.
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) return WholeFileRead::Failed;
    if (static_cast<uint64_t>(size.QuadPart) > maxBytes) return WholeFileRead::TooLarge;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) return WholeFileRead::Failed;
        if (got == 0) return WholeFileRead::Read;
        if (got > maxBytes - bytes.size()) {
            bytes.clear();
            return WholeFileRead::TooLarge;
        }
        bytes.append(buffer, got);
    }
}

bool ReadFileStart(const std::wstring& path, size_t count, std::string& bytes) {
    ScopedFile file(OpenDiskFileForReading(path, FILE_SHARE_READ, 0));
    bytes.clear();
    if (!file.Valid()) return false;
    bytes.resize(count);
    DWORD got = 0;
    if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(count), &got, nullptr)) return false;
    bytes.resize(got);
    return true;
}

namespace {

// The length of a line as the limit counts it: a CR before its LF is part of the line end.
size_t LineLength(const std::string& pending, bool crMayFollow) {
    return pending.size() - (crMayFollow && !pending.empty() && pending.back() == '\r' ? 1 : 0);
}

}  // namespace

ScopedFile OpenTextFile(const std::wstring& path, WholeFileRead& failure) {
    ScopedFile file(OpenDiskFileForReading(path, FILE_SHARE_READ, 0));
    failure = file.Valid() ? WholeFileRead::Read : IsMissingError(GetLastError()) ? WholeFileRead::Missing : WholeFileRead::Failed;
    return file;
}

WholeFileRead ReadFileLines(const std::wstring& path, size_t maxLineBytes,
                            const std::function<bool(const std::string& line, bool ended)>& line) {
    WholeFileRead failure = WholeFileRead::Failed;
    ScopedFile file = OpenTextFile(path, failure);
    if (!file.Valid()) return failure;
    return ReadFileLinesOf(file.Get(), maxLineBytes, line);
}

WholeFileRead ReadFileLinesOf(HANDLE file, size_t maxLineBytes,
                              const std::function<bool(const std::string& line, bool ended)>& line) {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return WholeFileRead::Failed;
    std::string pending;  // the start of a line that goes on in the next block
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return WholeFileRead::Failed;
        if (got == 0) break;
        const char* start = buffer;
        const char* end = buffer + got;
        while (start < end) {
            const char* lf = static_cast<const char*>(memchr(start, '\n', static_cast<size_t>(end - start)));
            // Only as much of a line as the limit and a CR is ever held: a line of a megabyte is refused
            // after its first few kilobytes.
            const char* stop = lf ? lf : end;
            const size_t held = pending.size() + static_cast<size_t>(stop - start);
            if (held > maxLineBytes && held - maxLineBytes > 1) return WholeFileRead::TooLarge;
            pending.append(start, stop);
            if (LineLength(pending, true) > maxLineBytes) return WholeFileRead::TooLarge;
            if (!lf) break;
            if (!line(pending, true)) return WholeFileRead::Read;
            pending.clear();
            start = lf + 1;
        }
    }
    if (pending.size() > maxLineBytes) return WholeFileRead::TooLarge;
    if (!pending.empty()) line(pending, false);
    return WholeFileRead::Read;
}

bool ReadLineAt(HANDLE file, uint64_t offset, size_t maxLineBytes, std::string& line) {
    // Room for the longest line, its CR and its LF: a line whose LF is not among them is longer.
    const size_t room = maxLineBytes + 2;
    line.resize(room);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(file, line.data(), static_cast<DWORD>(room), &got, &at) || got == 0) {
        line.clear();
        return false;
    }
    line.resize(got);
    const size_t lf = line.find('\n');
    if (lf != std::string::npos) {
        line.resize(lf);
    } else if (got == room) {
        line.clear();
        return false;
    }
    return LineLength(line, lf != std::string::npos) <= maxLineBytes;
}
