#include "install/PathRoom.h"

#include <algorithm>

#include "platform/DirList.h"

namespace {

struct RowDir {
    const wchar_t* subdir;  // empty: the application directory
    const wchar_t* filext;
    const wchar_t* filex_;
};

// The data types of the update. All of them count, also those a run may leave out (older versions,
// no sibling tool): a destination that fits only without them is too tight to rely on.
const RowDir kRows[] = {
    {L"", L".htm", L".htm"},
    {L"", L".txt", L".txt"},
    {L"data\\powders\\", L".pro", L".pr_"},
    {L"data\\powders\\", L".bpw", L".bp_"},
    {L"data\\calibers\\", L".vol", L".vo_"},
    {L"data\\bullets\\", L".bul", L".bu_"},
    {L"data\\weapons\\", L".gun", L".gu_"},
    {L"data\\targets\\", L".wmf", L".wm_"},
    {L"data\\targets\\", L".tgt", L".tg_"},
    {L"data\\pictures\\", L".jpg", L".jpg"},
    {L"data\\pictures\\propell\\", L".jpg", L".jpg"},
    {L"data\\drag\\", L".drg", L".dr_"},
    {L"data\\wind\\", L".wif", L".wif"},
    {L"data\\user\\", L".gpy", L".gp_"},
};

// The backup directory's name as the backup makes it; every number has the same length.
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

std::vector<WrittenDir> DirectoriesWritten(const RunDestinations& d) {
    std::vector<WrittenDir> dirs;
    dirs.push_back({d.installDir, {L"NOTE.TXT"}});
    for (const RowDir& r : kRows) {
        const std::wstring subdir = r.subdir;
        std::vector<std::wstring> names;
        for (const std::wstring& onMedium : NormalFileNames(d.sourceDir + subdir, std::wstring(L"*") + r.filex_))
            names.push_back(onMedium.substr(0, onMedium.find(L'.')) + r.filext);
        const std::wstring& root = subdir.empty() ? d.appDir : d.dataRoot;
        dirs.push_back({root + subdir, names});
        if (d.backup) dirs.push_back({root + kBackupName + subdir, names, false});
    }
    return dirs;
}
