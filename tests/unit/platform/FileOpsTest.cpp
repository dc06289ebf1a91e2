// The file calls the rules of the run make through the platform: which of them may replace what is
// already there, and which must leave it alone, against scratch folders.
#include <windows.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/FileOps.h"

TEST(FileOps, CopyAndMoveReplaceOnlyWhenAskedTo) {
    ScratchDir dir;
    const std::wstring from = dir / L"new.dat", to = dir / L"old.dat";
    WriteFileBytes(from, "new content");
    WriteFileBytes(to, "old");

    EXPECT_EQ(CopyFileTo(from, to, false), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadFileBytes(to), "old");
    EXPECT_EQ(CopyFileTo(from, to, true), 0u);
    EXPECT_EQ(ReadFileBytes(to), "new content");
    EXPECT_EQ(CopyFileTo(dir / L"missing.dat", dir / L"copy.dat", true), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(FileExists(dir / L"copy.dat"));

    WriteFileBytes(to, "old");
    EXPECT_FALSE(MoveFileTo(from, to, false));
    EXPECT_EQ(ReadFileBytes(to), "old");
    EXPECT_TRUE(FileExists(from));
    EXPECT_TRUE(MoveFileTo(from, to, true));
    EXPECT_EQ(ReadFileBytes(to), "new content");
    EXPECT_FALSE(FileExists(from));
}

TEST(FileOps, NewEmptyFileAndDirectoryNeverTakeAnExistingName) {
    ScratchDir dir;
    const std::wstring file = dir / L"held.dat";
    WriteFileBytes(file, "data that must stay");
    EXPECT_FALSE(CreateNewEmptyFile(file));
    EXPECT_EQ(ReadFileBytes(file), "data that must stay");
    EXPECT_TRUE(CreateNewEmptyFile(dir / L"placeholder.dat"));
    EXPECT_EQ(ReadFileBytes(dir / L"placeholder.dat"), "");

    EXPECT_TRUE(CreateOneDirectory(dir / L"BACKUP00"));
    // A second run must not take the same backup directory for its own.
    EXPECT_FALSE(CreateOneDirectory(dir / L"BACKUP00"));
    EXPECT_FALSE(CreateOneDirectory(dir / L"held.dat"));
    // One level only: a missing parent is not made on the way.
    EXPECT_FALSE(CreateOneDirectory(dir / L"missing\\BACKUP00"));
    EXPECT_FALSE(PathExists(dir / L"missing"));
}

TEST(FileOps, FreeFileNameIsBesideTheFilesAndUnused) {
    ScratchDir dir;
    std::wstring bare = dir.Path();
    bare.pop_back();
    for (const std::wstring& given : {dir.Path(), bare}) {
        SCOPED_TRACE(std::string(given.begin(), given.end()));
        const std::wstring name = FreeFileNameIn(given, L"kus");
        ASSERT_EQ(name.size(), dir.Path().size() + 11);  // "kus", four hex digits, ".tmp"
        EXPECT_EQ(name.substr(0, dir.Path().size() + 3), dir.Path() + L"kus");
        EXPECT_EQ(name.substr(name.size() - 4), L".tmp");
        EXPECT_FALSE(PathExists(name));
        // Taken now, the name is never handed out again while the file is there.
        WriteFileBytes(name, "x");
        for (int i = 0; i < 200; ++i) ASSERT_NE(FreeFileNameIn(given, L"kus"), name);
    }
}

TEST(FileOps, StampTellsACopyFromAChangedFile) {
    ScratchDir dir;
    const std::wstring file = dir / L"a.dat", copy = dir / L"b.dat";
    WriteFileBytes(file, "twelve bytes");
    ASSERT_EQ(CopyFileTo(file, copy, false), 0u);
    FileStamp a, b;
    ASSERT_TRUE(ReadFileStamp(file, a));
    ASSERT_TRUE(ReadFileStamp(copy, b));
    EXPECT_EQ(a.length, 12u);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.lastWrite, b.lastWrite);
    EXPECT_FALSE(a.attributes & FILE_ATTRIBUTE_DIRECTORY);

    // Another time of last write, same length: no longer the same file.
    ScopedFile handle(CreateFileW(copy.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(handle.Valid());
    FILETIME later{static_cast<DWORD>(a.lastWrite + 10000000u), static_cast<DWORD>((a.lastWrite + 10000000u) >> 32)};
    ASSERT_TRUE(SetFileTime(handle.Get(), nullptr, nullptr, &later));
    handle.Close();
    ASSERT_TRUE(ReadFileStamp(copy, b));
    EXPECT_EQ(b.lastWrite, a.lastWrite + 10000000u);

    EXPECT_TRUE(SetFileAttributesOf(copy, FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(FileAttributesOf(copy) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(DeleteFileEvenReadOnly(copy), 0u);
    EXPECT_EQ(FileAttributesOf(copy), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(ReadFileStamp(copy, b));
    ASSERT_TRUE(ReadFileStamp(dir.Path(), b));
    EXPECT_TRUE(b.attributes & FILE_ATTRIBUTE_DIRECTORY);
}
