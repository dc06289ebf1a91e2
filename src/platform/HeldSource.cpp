#include "platform/HeldSource.h"

#include "core/Sha256.h"
#include "platform/StepTimes.h"

HeldSource HoldSource(const std::wstring& path, bool compressedName) {
    HeldSource held;
    // Others may read it as well (the platform's install opens it again), but not write, rename or
    // delete it while it is held.
    ScopedFile file;
    {
        KU_STEP("source open call");
        file = ScopedFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    }
    if (!file.Valid()) {
        held.error = GetLastError() ? GetLastError() : ERROR_OPEN_FAILED;
        return held;
    }
    // A serial port or a pipe under a file's name would block the read or feed it anything.
    KU_STEP("source type asked, read and hashed");
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        held.error = ERROR_BAD_FILE_TYPE;
        return held;
    }
    SourceChecker checker(compressedName);
    Sha256 hash;
    char buffer[1u << 16];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
            held.error = GetLastError() ? GetLastError() : ERROR_READ_FAULT;
            return held;
        }
        if (got == 0) break;
        hash.Add(buffer, got);
        checker.Feed(buffer, got);
        held.size += got;
    }
    uint8_t digest[32];
    hash.Finish(digest);
    held.sha256 = Sha256Hex(digest);
    held.verdict = checker.Verdict();
    held.handle = std::move(file);
    return held;
}
