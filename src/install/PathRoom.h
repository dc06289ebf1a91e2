#pragma once
// Whether a destination leaves room for every path the run will write there. The platform's 8-bit
// services handle paths of at most 259 characters, the version-checked install's temporary copy much
// less; beyond that they cut names, leave stray temporary files and fail half-way, so the run checks
// first.
#include <string>
#include <vector>

constexpr size_t kLongestUsablePath = 259;  // MAX_PATH less the terminating NUL
// Room every directory written into must leave: an 8.3 name, which also holds the version service's
// temporary file ("ver" + 4 hex digits + ".tmp") and NOTE.TXT.
constexpr size_t kShortNameRoom = 12;
// The version service makes its temporary copy through the platform's old file-open interface, whose
// path holds 128 bytes with the terminating NUL: measured, a directory of 116 characters with its
// backslash is the longest the service can install into; from 117 on every install there fails with
// "cannot create" and leaves a stray file. The names of the installed files themselves do not count.
constexpr size_t kLongestServicePath = 127;
constexpr size_t kServiceTempNameLength = 11;  // "ver" + up to 4 hex digits + ".tmp"

// One directory the run writes into and the names it writes there.
struct WrittenDir {
    std::wstring dir;  // with trailing backslash
    std::vector<std::wstring> names;
    bool throughService = true;  // files installed by the version service (not the backup's copies)
};

// The length of the longest path among the directories and their names (every directory counted with
// at least kShortNameRoom characters of name).
size_t LongestWrittenPath(const std::vector<WrittenDir>& dirs);
// The longest temporary path the version service would need in any of the directories it installs into.
size_t LongestServiceTempPath(const std::vector<WrittenDir>& dirs);
// The limit that some path of the run would exceed (the service's first, as it is the tighter one), or
// 0 when everything fits.
size_t ExceededPathLimit(const std::vector<WrittenDir>& dirs);
// The longest destination (with its trailing backslash) that would leave room for every directory
// below it, under both limits: what the user is told a destination may have. Directories elsewhere
// (a data root in Documents) do not depend on the destination's length and are left out; 0 when not
// even an empty destination would do.
size_t LongestFittingDestination(const std::vector<WrittenDir>& dirs, const std::wstring& destination);

// The destinations of one run.
struct RunDestinations {
    std::wstring sourceDir;    // the medium
    std::wstring installDir;   // NOTE.TXT
    std::wstring appDir;       // the application directory's own files (rows 1 and 2)
    std::wstring dataRoot;     // the data tree
    bool backup = false;       // BACKUPnn\ under appDir and dataRoot
};

// Every directory the run writes into for these destinations, each with the longest installed name of
// the medium's files of its data type (the only one the limits depend on).
std::vector<WrittenDir> DirectoriesWritten(const RunDestinations& d);
