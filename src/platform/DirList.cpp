#include "platform/DirList.h"

#include <windows.h>

#include "platform/Scoped.h"

bool DirEntry::IsDirectory() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

bool DirEntry::IsNormalFile() const {
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

uint32_t ForEachEntry(const std::wstring& dir, const std::wstring& pattern,
                      const std::function<bool(const DirEntry& entry)>& visit, DirFetch fetch) {
    WIN32_FIND_DATAW found;
    ScopedFind search(FindFirstFileExW((dir + pattern).c_str(),
                                       fetch == DirFetch::Standard ? FindExInfoStandard : FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr,
                                       fetch == DirFetch::BasicLarge ? FIND_FIRST_EX_LARGE_FETCH : 0));
    if (!search.Valid()) {
        DWORD error = GetLastError();
        // A listing refused without a reason is still refused.
        return error == ERROR_SUCCESS ? ERROR_NOT_READY : error;
    }
    do {
        const DirEntry entry{found.cFileName, found.dwFileAttributes,
                             (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow};
        if (!visit(entry)) break;
    } while (FindNextFileW(search.Get(), &found));
    return ERROR_SUCCESS;
}

std::vector<std::wstring> NormalFileNames(const std::wstring& dir, const std::wstring& pattern) {
    std::vector<std::wstring> names;
    ForEachEntry(dir, pattern, [&](const DirEntry& e) {
        if (e.IsNormalFile()) names.emplace_back(e.name);
        return true;
    });
    return names;
}

std::vector<std::wstring> SubdirectoryNames(const std::wstring& dir) {
    std::vector<std::wstring> names;
    ForEachEntry(
        dir, L"*.*",
        [&](const DirEntry& e) {
            if (e.IsDirectory() && e.name[0] != L'.') names.emplace_back(e.name);
            return true;
        },
        DirFetch::BasicLarge);
    return names;
}

void ForEachMatch(const std::wstring& dir, const std::wstring& pattern,
                  const std::function<bool(const std::wstring& name)>& visit) {
    ForEachEntry(dir, pattern, [&](const DirEntry& e) { return visit(e.name); }, DirFetch::Basic);
}
