// The one directory walk: what it reports of each entry, when it stops, and what a failed listing says.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>

#include "TestSupport.h"
#include "platform/DirList.h"

namespace {

struct Seen {
    bool directory;
    uint64_t size;
    bool operator==(const Seen& o) const { return directory == o.directory && size == o.size; }
};

}  // namespace

TEST(ForEachEntry, EveryFetchReportsTheSameEntriesAndStopsWhenTold) {
    ScratchDir dir;
    WriteFileBytes(dir / L"a.txt", "12345");
    WriteFileBytes(dir / L"empty.txt", "");
    WriteFileBytes(dir / L"other.dat", "x");
    CreateDirectoryW((dir / L"sub.txt").c_str(), nullptr);
    const std::map<std::wstring, Seen> expected = {
        {L"a.txt", {false, 5}}, {L"empty.txt", {false, 0}}, {L"sub.txt", {true, 0}}};

    for (DirFetch fetch : {DirFetch::Standard, DirFetch::Basic, DirFetch::BasicLarge}) {
        SCOPED_TRACE(static_cast<int>(fetch));
        std::map<std::wstring, Seen> seen;
        EXPECT_EQ(ForEachEntry(
                      dir.Path(), L"*.txt",
                      [&](const DirEntry& e) {
                          seen[e.name] = {e.IsDirectory(), e.IsDirectory() ? 0 : e.size};
                          return true;
                      },
                      fetch),
                  0u);
        EXPECT_EQ(seen, expected);

        int visits = 0;
        ForEachEntry(
            dir.Path(), L"*.txt",
            [&](const DirEntry&) {
                ++visits;
                return false;
            },
            fetch);
        EXPECT_EQ(visits, 1);
    }
}

TEST(ForEachEntry, NothingMatchingIsToldApartFromAPlaceThatCannotBeListed) {
    ScratchDir dir;
    WriteFileBytes(dir / L"a.txt", "x");
    int visits = 0;
    auto count = [&](const DirEntry&) {
        ++visits;
        return true;
    };
    // The destination checks take the first for a readable place and the second for an unusable one.
    EXPECT_EQ(ForEachEntry(dir.Path(), L"*.none", count), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ForEachEntry(dir / L"missing\\", L"*", count), static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(visits, 0);
}
