#pragma once
// Whether a destination leaves room for every path the run will write there. The platform's 8-bit
// services (the version-checked install among them) handle paths of at most 259 characters; beyond
// that they cut names, leave stray temporary files and fail half-way, so the run checks first.
#include <string>
#include <vector>

constexpr size_t kLongestUsablePath = 259;  // MAX_PATH less the terminating NUL
// Room every directory written into must leave: an 8.3 name, which also holds the version service's
// temporary file ("ver" + 4 hex digits + ".tmp") and NOTE.TXT.
constexpr size_t kShortNameRoom = 12;

// One directory the run writes into and the names it writes there.
struct WrittenDir {
    std::wstring dir;  // with trailing backslash
    std::vector<std::wstring> names;
};

// The length of the longest path among the directories and their names (every directory counted with
// at least kShortNameRoom characters of name).
size_t LongestWrittenPath(const std::vector<WrittenDir>& dirs);

// The destinations of one run.
struct RunDestinations {
    std::wstring sourceDir;    // the medium
    std::wstring installDir;   // NOTE.TXT
    std::wstring appDir;       // the application directory's own files (rows 1 and 2)
    std::wstring dataRoot;     // the data tree
    bool backup = false;       // BACKUPnn\ under appDir and dataRoot
};

// Every directory the run writes into for these destinations, with the installed names of the medium's
// files of each data type.
std::vector<WrittenDir> DirectoriesWritten(const RunDestinations& d);
