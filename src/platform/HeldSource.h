#pragma once
// A medium file read once at the moment it is installed and held until the install is over: the read
// gives the digest that is compared with the medium's list and the verdict on a compressed source, and
// the file stays open with read sharing only, so that nobody can change or swap it between that read
// and the platform's install reading it again.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/Scoped.h"
#include "core/SourceCheck.h"

struct HeldSource {
    ScopedFile handle;
    DWORD error = 0;           // why it could not be opened or read (the handle is then not valid)
    uint64_t size = 0;
    std::string sha256;        // 64 lower-case hex digits of all its bytes
    SourceCheck verdict = SourceCheck::Unreadable;
    bool Valid() const { return handle.Valid(); }
};

// Opens and reads the file through; a handle that is not a disk file (a device under a reserved
// name, a pipe) is never read and counts as unreadable. `compressedName`: the name ends in "_".
HeldSource HoldSource(const std::wstring& path, bool compressedName);
