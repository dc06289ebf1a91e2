#include "platform/JournalFile.h"

#include <cstring>

#include "platform/PathGuard.h"

namespace {

DWORD ErrorOr(DWORD fallback) {
    DWORD error = GetLastError();
    return error ? error : fallback;
}

// Far longer than any line the journal writes (two paths and a few numbers); a longer one is no line of
// it, and is not held in memory whole.
constexpr size_t kLongestLine = 1u << 16;

}  // namespace

JournalFile::~JournalFile() = default;

DWORD JournalFile::Create(const std::wstring& path, const std::wstring& rootFinal) {
    file_.Close();
    DWORD error = 0;
    cutLeft_ = false;
    file_ = CreateNewFileWithin(path, rootFinal, error, true);
    return file_.Valid() ? 0 : (error ? error : ERROR_OPEN_FAILED);
}

DWORD JournalFile::OpenExisting(const std::wstring& path, const std::wstring& rootFinal) {
    file_.Close();
    if (IsReparsePointAt(path)) return ERROR_BAD_PATHNAME;
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid()) return ErrorOr(ERROR_OPEN_FAILED);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.Get(), &info)) return ErrorOr(ERROR_READ_FAULT);
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) return ERROR_BAD_PATHNAME;
    if (info.nNumberOfLinks != 1) return ERROR_BAD_PATHNAME;
    const std::wstring landed = FinalPathOfHandle(file.Get());
    if (landed.empty() || !IsPathWithin(landed, rootFinal)) return ERROR_BAD_PATHNAME;
    cutLeft_ = false;
    file_ = std::move(file);
    return 0;
}

DWORD JournalFile::Append(const std::string& bytes) { return WriteAtEnd(bytes, true); }

DWORD JournalFile::Write(const std::string& bytes) { return WriteAtEnd(bytes, false); }

DWORD JournalFile::WriteAtEnd(const std::string& bytes, bool flush) {
    if (!file_.Valid()) return ERROR_INVALID_HANDLE;
    if (cutLeft_) return ERROR_WRITE_FAULT;
    LARGE_INTEGER zero{};
    LARGE_INTEGER end{};
    if (!SetFilePointerEx(file_.Get(), zero, &end, FILE_END)) return ErrorOr(ERROR_WRITE_FAULT);
    DWORD written = 0;
    DWORD error = 0;
    if (!WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        error = ErrorOr(ERROR_WRITE_FAULT);
    else if (written != bytes.size())
        error = ERROR_DISK_FULL;
    // Written ahead means on the disk ahead: a cache that a power cut empties records nothing.
    else if (flush && !FlushFileBuffers(file_.Get()))
        error = ErrorOr(ERROR_WRITE_FAULT);
    if (error) {
        // A cut line ends the reading: left in front of a later line it would hide that line's change.
        // Where it cannot be cut back, nothing more is written: every later change is refused instead.
        cutLeft_ = !CutBackTo(static_cast<uint64_t>(end.QuadPart));
    }
    return error;
}

DWORD JournalFile::Flush(uint64_t keepTo) {
    if (!file_.Valid()) return ERROR_INVALID_HANDLE;
    if (cutLeft_) return ERROR_WRITE_FAULT;
    if (FlushFileBuffers(file_.Get())) return 0;
    const DWORD error = ErrorOr(ERROR_WRITE_FAULT);
    // None of the lines since `keepTo` is known to be on the disk: none of them may stand before a change.
    cutLeft_ = !CutBackTo(keepTo);
    return error;
}

uint64_t JournalFile::End() const {
    LARGE_INTEGER size{};
    return file_.Valid() && GetFileSizeEx(file_.Get(), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

bool JournalFile::CutBackTo(uint64_t end) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(end);
    const bool cut = SetFilePointerEx(file_.Get(), at, nullptr, FILE_BEGIN) && SetEndOfFile(file_.Get());
    FlushFileBuffers(file_.Get());
    return cut;
}

bool JournalFile::ReadLines(const std::function<bool(const std::string& line, bool ended)>& line) {
    if (!file_.Valid()) return false;
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(file_.Get(), zero, nullptr, FILE_BEGIN)) return false;
    std::string pending;  // the start of a line that goes on in the next block
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file_.Get(), buffer, sizeof buffer, &got, nullptr)) return false;
        if (got == 0) break;
        const char* start = buffer;
        const char* end = buffer + got;
        while (start < end) {
            const char* lf = static_cast<const char*>(memchr(start, '\n', static_cast<size_t>(end - start)));
            pending.append(start, lf ? lf : end);
            if (pending.size() > kLongestLine) {
                line(pending, false);
                return true;
            }
            if (!lf) break;
            if (!line(pending, true)) return true;
            pending.clear();
            start = lf + 1;
        }
    }
    if (!pending.empty()) line(pending, false);
    return true;
}

bool JournalFile::Discard() {
    const bool deleted = file_.Valid() && DeleteThroughHandle(file_.Get());
    file_.Close();
    return deleted;
}

void JournalFile::Close() { file_.Close(); }
