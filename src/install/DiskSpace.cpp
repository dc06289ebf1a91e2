// The run's temporary directory and the free space of its drive, checked before anything is copied.
#include "install/DiskSpace.h"

#include <cstdint>

#include "driver/RunContext.h"
#include "install/DestDirs.h"
#include "platform/CaseRules.h"
#include "platform/Drives.h"
#include "platform/Environment.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "text/Text.h"

std::wstring& DiskSpaceDrives() {
    static std::wstring drives;
    return drives;
}

std::vector<DriveSpace>& DiskSpaceTable() {
    static std::vector<DriveSpace> table;
    return table;
}

void PrepareDiskSpaceTable() {
    RunContext& c = Ctx();
    DiskSpaceDrives().clear();
    DiskSpaceTable().clear();
    c.TempDir = ToUpper(EnvironmentValue(L"TMP"));
    if (c.TempDir.empty()) c.TempDir = ToUpper(EnvironmentValue(L"TEMP"));
    if (c.TempDir.empty()) return;
    EnsureTrailingSeparator(c.TempDir);
    if (!CheckDriveReadable(c.TempDir, FormatText(L"resTEMPDRIVE"))) {
        c.TempDir.clear();
        return;
    }
    DiskSpaceDrives() = c.TempDir.substr(0, 1);
    DriveSpace space;
    const DriveFreeSpace free = QueryDriveFreeSpace(c.TempDir);
    if (free.FreeBytes == -1)
        ShowMessage(free.Failure + L"\n\n" + FormatText(L"resDISKSPCERR") + free.Drive, kIconExclamation, c.SetupTitle);
    space.FreeBytes = free.FreeBytes;
    space.NeededBytes = 0;
    DiskSpaceTable().push_back(space);
}

bool CheckDiskSpace(ShortageQuestion acceptShortage) {
    RunContext& c = Ctx();
    for (const DriveSpace& space : DiskSpaceTable()) {
        // Widened: the difference of two 32-bit counts must not wrap around.
        if (static_cast<int64_t>(space.FreeBytes) - space.NeededBytes >= 0) continue;
        if (c.SpaceWarningAccepted) continue;
        if (!acceptShortage()) return false;
        c.SpaceWarningAccepted = true;
    }
    return true;
}
