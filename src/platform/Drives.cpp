// The free space of a drive, read through the support library.
#include "platform/Drives.h"

#include <windows.h>

#include "platform/CaseRules.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/SupportLib.h"

DriveFreeSpace QueryDriveFreeSpace(const std::wstring& drive) {
    // The whole directory is put back, not only the drive: making a drive current lands in its root.
    std::wstring remembered = CurrentDirectory();
    DriveFreeSpace space;
    space.Drive = (drive.find(L':') != std::wstring::npos && drive.size() < 3)
                      ? drive
                      : (drive.empty() ? std::wstring() : drive.substr(0, 1)) + L":";
    DWORD error = ERROR_SUCCESS;
    if (!SetCurrentDirectoryW(space.Drive.c_str())) {
        error = GetLastError();
    } else if (!EqualsNoCase(CurrentDirectory().substr(0, 2), space.Drive)) {
        error = GetLastError();
    } else {
        try {
            space.FreeBytes = supportlib::DISKSPACEFREE();
            if (space.FreeBytes == -1) error = GetLastError();
        } catch (const RunError& e) {
            space.FreeBytes = -1;
            space.Failure = e.text;
        }
    }
    if (space.FreeBytes == -1 && space.Failure.empty()) space.Failure = SystemErrorText(error);
    if (!remembered.empty()) SetCurrentDirectoryW(remembered.c_str());
    SetLastError(ERROR_SUCCESS);
    return space;
}
