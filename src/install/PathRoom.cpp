#include "install/PathRoom.h"

#include <algorithm>
#include <cwchar>

#include "core/DataTypes.h"
#include "platform/DirList.h"

namespace {

const wchar_t kBackupName[] = L"BACKUP00\\";

}  // namespace

size_t LongestWrittenPath(const std::vector<WrittenDir>& dirs) {
    size_t longest = 0;
    for (const WrittenDir& d : dirs) {
        size_t name = kShortNameRoom;
        for (const std::wstring& n : d.names) name = std::max(name, n.size());
        longest = std::max(longest, d.dir.size() + name);
    }
    return longest;
}

size_t LongestServiceTempPath(const std::vector<WrittenDir>& dirs) {
    size_t longest = 0;
    for (const WrittenDir& d : dirs)
        if (d.throughService) longest = std::max(longest, d.dir.size() + kServiceTempNameLength);
    return longest;
}

size_t ExceededPathLimit(const std::vector<WrittenDir>& dirs) {
    if (LongestServiceTempPath(dirs) > kLongestServicePath) return kLongestServicePath;
    if (LongestWrittenPath(dirs) > kLongestUsablePath) return kLongestUsablePath;
    return 0;
}

size_t LongestFittingDestination(const std::vector<WrittenDir>& dirs, const std::wstring& destination) {
    size_t longest = kLongestUsablePath;
    auto within = [&](size_t limit, size_t below) { longest = std::min(longest, below < limit ? limit - below : 0); };
    for (const WrittenDir& d : dirs) {
        if (d.dir.compare(0, destination.size(), destination) != 0) continue;
        const size_t rest = d.dir.size() - destination.size();
        size_t name = kShortNameRoom;
        for (const std::wstring& n : d.names) name = std::max(name, n.size());
        within(kLongestUsablePath, rest + name);
        if (d.throughService) within(kLongestServicePath, rest + kServiceTempNameLength);
    }
    return longest;
}

std::vector<WrittenDir> DirectoriesWritten(const RunDestinations& d) {
    std::vector<WrittenDir> dirs;
    dirs.push_back({d.installDir, {L"NOTE.TXT"}});
    // Every data type counts, also those a run may leave out (older versions, no sibling tool): a
    // destination that fits only without them is too tight to rely on.
    for (const DataType& r : kDataTypes) {
        const std::wstring subdir = r.Subdir;
        // Only the longest name counts: the names of a medium of thousands of files, held here twice
        // (the backup's directory too), would be the largest thing the run ever holds.
        std::wstring longest;
        ForEachEntry(d.sourceDir + subdir, std::wstring(L"*") + r.MediumExt, [&](const DirEntry& e) {
            if (!e.IsNormalFile()) return true;
            const std::wstring onMedium = e.name;
            const size_t base = onMedium.find(L'.');
            if (std::min(base, onMedium.size()) + std::wcslen(r.InstalledExt) > longest.size())
                longest = onMedium.substr(0, base) + r.InstalledExt;
            return true;
        });
        std::vector<std::wstring> names;
        if (!longest.empty()) names.push_back(longest);
        const std::wstring& root = subdir.empty() ? d.appDir : d.dataRoot;
        dirs.push_back({root + subdir, names});
        if (d.backup) dirs.push_back({root + kBackupName + subdir, names, false});
    }
    return dirs;
}
