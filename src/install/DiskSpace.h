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
bool CheckDiskSpace();
