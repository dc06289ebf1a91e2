// The walk over the drives for the application's executable, from C: upward, offering each hit.
#include "install/DriveSearch.h"

#include <cmath>
#include <vector>

#include "platform/DirList.h"

std::wstring DriveSearch::SearchAllDrives(uint32_t mask) {
    state = Searching;
    DirsSearched = 0;
    if (mask != 0) {
        int highest = static_cast<int>(std::floor(std::log2(static_cast<double>(mask))));
        for (int i = 2; i <= highest; ++i) {
            if (state == Searching && (mask & (1u << i))) {
                std::wstring root(1, static_cast<wchar_t>(L'A' + i));
                SearchDirTree(root + L":\\");
            }
        }
    }
    if (state == Searching || state == Stopped) result.clear();
    state = Stopped;
    return result;
}

void DriveSearch::SearchDirTree(const std::wstring& dir) {
    observer_.EnteringDirectory(dir, DirsSearched);
    if (state != Searching) return;
    // The subdirectories are listed before the directory's own hits are offered.
    const std::vector<std::wstring> subdirs = SubdirectoryNames(dir);
    SearchInDir(dir);
    for (const std::wstring& s : subdirs) {
        if (state != Searching) return;
        SearchDirTree(dir + s + L"\\");
    }
}

void DriveSearch::SearchInDir(const std::wstring& dir) {
    ++DirsSearched;
    ForEachMatch(dir, name_, [&](const std::wstring& found) {
        if (state != Searching) return false;
        std::wstring path = dir + found;
        observer_.OfferHit(path);
        if (state == Accepted) {
            result = path;
            return false;
        }
        if (state == Stopped) {
            result.clear();
            return false;
        }
        return true;
    });
}
