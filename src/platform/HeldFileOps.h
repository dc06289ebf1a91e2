#pragma once
// File operations on handles that were opened and judged (PathGuard), for the undo of a run: what is
// read is the file that was judged, and nothing is written through a name that may lead elsewhere now.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

// The whole of the open file, read from its start: its length and SHA-256 (64 lower-case hex digits).
// 0, or the platform error.
DWORD HashThroughHandle(HANDLE file, uint64_t& length, std::string& sha256);

// Puts a copy of `from` (an open handle, read from its start) in the place of `target`: the copy is
// written into a new file beside it (made where nothing was, and only when it landed under `rootFinal`),
// `accept` is asked about the length and hash of what was written, and only then the copy takes the
// target's name (a read-only target too), so the target is at every moment either as it was or the
// whole copy. A target that is a link or has a second name is never replaced. 0, or the platform error
// (ERROR_INVALID_DATA when `accept` refused the copy, ERROR_BAD_PATHNAME for a target that leads
// elsewhere); the temporary file is gone again either way.
DWORD ReplaceFromHandle(HANDLE from, const std::wstring& target, const std::wstring& rootFinal,
                        const std::function<bool(uint64_t length, const std::string& sha256)>& accept);
