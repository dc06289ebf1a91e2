#pragma once
// The free space of a drive, as the support library counts it.
#include <cstdint>
#include <string>

struct DriveFreeSpace {
    int32_t FreeBytes = -1;  // -1 when the figure could not be read
    std::wstring Drive;      // the drive as it was made current ("C:")
    std::wstring Failure;    // why it could not be read, in the system's words
};

// Makes the drive current for the library and puts the current directory back afterwards. Reports
// nothing itself: the caller decides how a failure is told.
DriveFreeSpace QueryDriveFreeSpace(const std::wstring& drive);
