// The run's temporary directory and the free space of its drive, checked before anything is copied.
#include "install/DiskSpace.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "runstate/RunContext.h"
#include "core/DataTypes.h"
#include "install/DestDirs.h"
#include "platform/CaseRules.h"
#include "platform/DirList.h"
#include "platform/Drives.h"
#include "platform/Environment.h"
#include "platform/FileHash.h"
#include "runstate/Messages.h"
#include "platform/NameDigest.h"
#include "platform/Paths.h"
#include "core/SzddExpander.h"
#include "text/Text.h"

namespace {

bool Applies(const DataType& type, const UpdatePlaces& places) {
    if (type.NeedsNewerApp && places.oldApp) return false;
    if (type.NeedsSiblingTool && !places.sibling) return false;
    return true;
}

wchar_t DriveOf(const std::wstring& path) {
    if (path.size() < 2 || path[1] != L':') return 0;
    const wchar_t letter = ToUpper(path.substr(0, 1))[0];
    return letter >= L'A' && letter <= L'Z' ? letter : 0;
}

// What a medium file becomes once installed: a compressed one its header's length (the whole file when
// the header cannot be read: the install will refuse it, and the estimate errs on the safe side).
int64_t ExpandedSize(const std::wstring& path, uint64_t size, bool compressed) {
    if (!compressed) return static_cast<int64_t>(size);
    std::string head;
    szdd::Header header;
    if (ReadFileStart(path, szdd::kHeaderSize, head) &&
        szdd::ReadHeader(reinterpret_cast<const uint8_t*>(head.data()), head.size(), &header) == szdd::HeaderForm::Sound)
        return header.expandedLength;
    return static_cast<int64_t>(size);
}

// The installed files of one type by the digest of their name, with their sizes: one listing of the
// directory instead of a question for every file.
std::unordered_map<uint64_t, uint64_t> InstalledSizes(const std::wstring& dir, const wchar_t* ext) {
    std::unordered_map<uint64_t, uint64_t> sizes;
    ForEachEntry(dir, std::wstring(L"*") + ext, [&](const DirEntry& e) {
        if (!e.IsDirectory()) sizes[NameDigest(e.name)] = e.size;
        return true;
    });
    return sizes;
}

// A file takes whole allocation units of the drive: counted in bytes alone, thousands of small data
// files would seem to fit a drive they fill. 4 KB is the unit of the usual file systems.
constexpr int64_t kAllocationUnit = 4096;
int64_t OnDisk(int64_t bytes) { return (bytes + kAllocationUnit - 1) / kAllocationUnit * kAllocationUnit; }

int64_t TypeNeed(const DataType& type, const UpdatePlaces& places) {
    const std::wstring sub = type.Subdir;
    const std::wstring src = places.sourceDir + sub;
    const std::wstring dest = (sub.empty() ? places.appDir : places.dataRoot) + sub;
    const std::unordered_map<uint64_t, uint64_t> installed = InstalledSizes(dest, type.InstalledExt);
    const bool compressed = IsCompressedOnMedium(type);
    int64_t need = 0;
    ForEachEntry(src, std::wstring(L"*") + type.MediumExt, [&](const DirEntry& e) {
        if (!e.IsNormalFile()) return true;
        const std::wstring name = e.name;
        const int64_t expanded = OnDisk(ExpandedSize(src + name, e.size, compressed));
        const auto old = installed.find(NameDigest(name.substr(0, name.find(L'.')) + type.InstalledExt));
        if (old == installed.end()) {
            need += expanded;
        } else {
            const int64_t oldSize = OnDisk(static_cast<int64_t>(old->second));
            if (expanded > oldSize) need += expanded - oldSize;
            if (places.backup) need += oldSize;
        }
        return true;
    });
    return need;
}

}  // namespace

namespace {

// The drives the check has met, by letter, and what it found on each.
struct SpaceTable {
    std::wstring drives;
    std::vector<DriveSpace> rows;
};

}  // namespace

std::wstring& DiskSpaceDrives() { return PerRun<SpaceTable>().drives; }

std::vector<DriveSpace>& DiskSpaceTable() { return PerRun<SpaceTable>().rows; }

void PrepareDiskSpaceTable() {
    const RunContext& c = Run();
    DiskSpaceDrives().clear();
    DiskSpaceTable().clear();
    SpaceCheckToWrite().TempDir = ToUpper(EnvironmentValue(L"TMP"));
    if (SpaceCheckToWrite().TempDir.empty()) SpaceCheckToWrite().TempDir = ToUpper(EnvironmentValue(L"TEMP"));
    if (SpaceCheckToWrite().TempDir.empty()) return;
    EnsureTrailingSeparator(SpaceCheckToWrite().TempDir);
    if (!CheckDriveReadable(SpaceCheckToWrite().TempDir, FormatText(L"resTEMPDRIVE"))) {
        SpaceCheckToWrite().TempDir.clear();
        return;
    }
    DiskSpaceDrives() = SpaceCheckToWrite().TempDir.substr(0, 1);
    DriveSpace space;
    const DriveFreeSpace free = QueryDriveFreeSpace(SpaceCheckToWrite().TempDir);
    if (free.FreeBytes == -1)
        ShowMessage(free.Failure + L"\n\n" + FormatText(L"resDISKSPCERR") + free.Drive, kIconExclamation, c.settings.SetupTitle);
    space.FreeBytes = free.FreeBytes;
    space.NeededBytes = 0;
    DiskSpaceTable().push_back(space);
}

std::vector<DriveNeed> UpdateSpaceNeeds(const UpdatePlaces& places) {
    std::vector<DriveNeed> needs;
    for (const DataType& type : kDataTypes) {
        if (!Applies(type, places)) continue;
        const wchar_t drive = DriveOf(*type.Subdir ? places.dataRoot : places.appDir);
        if (!drive) continue;
        const int64_t bytes = TypeNeed(type, places);
        auto row = needs.begin();
        while (row != needs.end() && row->drive != drive) ++row;
        if (row == needs.end()) row = needs.insert(needs.end(), DriveNeed{drive, 0});
        row->bytes += bytes;
    }
    return needs;
}

void AddUpdateSpace(const UpdatePlaces& places) {
    const RunContext& c = Run();
    std::wstring& drives = DiskSpaceDrives();
    std::vector<DriveSpace>& table = DiskSpaceTable();
    for (const DriveNeed& need : UpdateSpaceNeeds(places)) {
        const int32_t bytes = static_cast<int32_t>(std::min<int64_t>(need.bytes, std::numeric_limits<int32_t>::max()));
        const size_t at = drives.find(need.drive);
        if (at != std::wstring::npos && at < table.size()) {
            const int64_t sum = static_cast<int64_t>(table[at].NeededBytes) + bytes;
            table[at].NeededBytes = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
            continue;
        }
        const DriveFreeSpace free = QueryDriveFreeSpace(std::wstring(1, need.drive) + L":");
        if (free.FreeBytes == -1)
            ShowMessage(free.Failure + L"\n\n" + FormatText(L"resDISKSPCERR") + free.Drive, kIconExclamation, c.settings.SetupTitle);
        DriveSpace space;
        space.FreeBytes = free.FreeBytes;
        space.NeededBytes = bytes;
        drives.push_back(need.drive);
        table.push_back(space);
    }
}

bool CheckDiskSpace(ShortageQuestion acceptShortage) {
    for (const DriveSpace& space : DiskSpaceTable()) {
        // Widened: the difference of two 32-bit counts must not wrap around.
        if (static_cast<int64_t>(space.FreeBytes) - space.NeededBytes >= 0) continue;
        if (SpaceCheckToWrite().SpaceWarningAccepted) continue;
        if (!acceptShortage()) return false;
        SpaceCheckToWrite().SpaceWarningAccepted = true;
    }
    return true;
}
