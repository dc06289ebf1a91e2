#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "install/UpdatePlaces.h"

struct DriveSpace {
    int32_t FreeBytes = 0;
    int32_t NeededBytes = 0;
};

// Built by PrepareDiskSpaceTable, shown by the disk space dialog.
std::wstring& DiskSpaceDrives();
std::vector<DriveSpace>& DiskSpaceTable();

void PrepareDiskSpaceTable();

struct DriveNeed {
    wchar_t drive = 0;  // upper-case letter
    int64_t bytes = 0;
};
// The bytes the data update needs on each drive it writes to, in the order the drives are met: the
// expanded size of every medium file that is new to the installation, what a larger one adds to the
// installed file, and with the backup the saved copy of every installed file it replaces; each file in
// whole allocation units of 4 KB. Paths
// without a drive letter (a network share) are left out: their free space cannot be asked for.
std::vector<DriveNeed> UpdateSpaceNeeds(const UpdatePlaces& places);
// Adds the drives of UpdateSpaceNeeds to the table (a drive already in it, the temporary directory's,
// keeps its row and has the need added), so that the check warns before anything is changed.
void AddUpdateSpace(const UpdatePlaces& places);
// The user interface's question whether to go on although a drive is short of space (true: go on).
using ShortageQuestion = bool (*)();
// True when every drive has room, or the user chose to go on without it.
bool CheckDiskSpace(ShortageQuestion acceptShortage);
