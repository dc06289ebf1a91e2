#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DriveSpace {
    int32_t FreeBytes = 0;
    int32_t NeededBytes = 0;
};

// Built by PrepareDiskSpaceTable, shown by the disk space dialog.
std::wstring& DiskSpaceDrives();
std::vector<DriveSpace>& DiskSpaceTable();

void PrepareDiskSpaceTable();
// The user interface's question whether to go on although a drive is short of space (true: go on).
using ShortageQuestion = bool (*)();
// True when every drive has room, or the user chose to go on without it.
bool CheckDiskSpace(ShortageQuestion acceptShortage);
