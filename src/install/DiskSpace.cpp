// The run's temporary directory and the free space of its drive, checked before anything is copied.
#include "install/DiskSpace.h"

#include <windows.h>

#include <cstdint>

#include "dialogs/Dialogs.h"
#include "driver/RunContext.h"
#include "install/DestDirs.h"
#include "platform/Utils.h"
#include "text/Text.h"

namespace {

std::wstring EnvironmentValue(const wchar_t* name) {
    DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    n = GetEnvironmentVariableW(name, value.data(), n);
    value.resize(n);
    return value;
}

}  // namespace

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
    space.FreeBytes = QueryDriveFreeSpace(c.TempDir);
    space.NeededBytes = 0;
    DiskSpaceTable().push_back(space);
}

bool CheckDiskSpace() {
    RunContext& c = Ctx();
    for (const DriveSpace& space : DiskSpaceTable()) {
        // Widened: the difference of two 32-bit counts must not wrap around.
        if (static_cast<int64_t>(space.FreeBytes) - space.NeededBytes >= 0) continue;
        if (c.SpaceWarningAccepted) continue;
        // Only the dialog's own buttons count as a choice.
        c.DialogResult = 0;
        ShowDiskSpaceDialog();
        if (c.DialogResult != 1) return false;
        c.SpaceWarningAccepted = true;
    }
    return true;
}
