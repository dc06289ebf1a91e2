#include "platform/FileHash.h"

#include <windows.h>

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
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) {
        result.outcome = IsMissingError(GetLastError()) ? Outcome::Missing : Outcome::Unreadable;
        return result;
    }
    Sha256 hash;
    // The size comes from the reads themselves: each asks for one byte more than the list leaves, so a
    // short read ends the file and a longer one shows it is not the listed file. One open, one read and
    // one close for a small file; every other request would be paid thousands of times per medium.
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
        if (got < want && read == expectedSize) break;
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

WholeFileRead ReadWholeFile(const std::wstring& path, std::string& bytes, OthersMay others) {
    const DWORD share = others == OthersMay::Read        ? FILE_SHARE_READ
                        : others == OthersMay::ReadWrite ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                                         : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.Valid())
        return IsMissingError(GetLastError()) ? WholeFileRead::Missing : WholeFileRead::Failed;
    bytes.clear();
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) return WholeFileRead::Failed;
        if (got == 0) return WholeFileRead::Read;
        bytes.append(buffer, got);
    }
}

bool ReadFileStart(const std::wstring& path, size_t count, std::string& bytes) {
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    bytes.clear();
    if (!file.Valid()) return false;
    bytes.resize(count);
    DWORD got = 0;
    if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(count), &got, nullptr)) return false;
    bytes.resize(got);
    return true;
}

WholeFileRead ReadFileLines(const std::wstring& path, const std::function<bool(const std::string& line, bool ended)>& line) {
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.Valid())
        return IsMissingError(GetLastError()) ? WholeFileRead::Missing : WholeFileRead::Failed;
    std::string pending;  // the start of a line that goes on in the next block
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) return WholeFileRead::Failed;
        if (got == 0) break;
        const char* start = buffer;
        const char* end = buffer + got;
        while (start < end) {
            const char* lf = static_cast<const char*>(memchr(start, '\n', static_cast<size_t>(end - start)));
            if (!lf) {
                pending.append(start, end);
                break;
            }
            pending.append(start, lf);
            if (!line(pending, true)) return WholeFileRead::Read;
            pending.clear();
            start = lf + 1;
        }
    }
    if (!pending.empty()) line(pending, false);
    return WholeFileRead::Read;
}
