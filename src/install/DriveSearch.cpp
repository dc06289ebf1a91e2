// The walk over the drives for the application's executable, from C: upward, offering each hit.
#include "install/DriveSearch.h"

#include <cmath>
#include <vector>

std::wstring DriveSearch::SearchAllDrives(DWORD mask) {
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
    std::vector<std::wstring> subdirs;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileExW((dir + L"*.*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && fd.cFileName[0] != L'.')
                subdirs.emplace_back(fd.cFileName);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    SearchInDir(dir);
    for (const std::wstring& s : subdirs) {
        if (state != Searching) return;
        SearchDirTree(dir + s + L"\\");
    }
}

void DriveSearch::SearchInDir(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileExW((dir + name_).c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0);
    ++DirsSearched;
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        if (state != Searching) break;
        std::wstring path = dir + fd.cFileName;
        observer_.OfferHit(path);
        if (state == Accepted) {
            result = path;
            break;
        }
        if (state == Stopped) {
            result.clear();
            break;
        }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
}
