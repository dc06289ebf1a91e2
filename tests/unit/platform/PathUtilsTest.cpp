// Path and file utilities: the pure text rules as tables, the file-system ones against scratch folders.
#include <windows.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/CaseRules.h"
#include "platform/MousePointer.h"
#include "platform/Paths.h"
#include "platform/RunError.h"

namespace {

struct TextCase {
    std::wstring in;
    std::wstring out;
};

std::wstring CurrentDir() {
    wchar_t buffer[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, buffer);
    return std::wstring(buffer, n);
}

}  // namespace

TEST(EnsureTrailingSeparator, Table) {
    const TextCase cases[] = {
        {L"C:\\Data ", L"C:\\Data\\"},        // trailing blank removed, then the backslash
        {L"C:\\Data", L"C:\\Data\\"},
        {L"C:\\Data\\", L"C:\\Data\\"},
        {L"C:\\Data/", L"C:\\Data/"},         // a forward slash counts as a separator
        {L"", L"\\"},
        {L"   ", L"\\"},
        {L" C:\\Data\\ ", L" C:\\Data\\ "},   // already ends in a separator once trimmed: left alone
        {L" C:\\Data", L" C:\\Data\\"},       // leading blanks are kept
    };
    for (const auto& c : cases) {
        std::wstring path = c.in;
        EnsureTrailingSeparator(path);
        EXPECT_EQ(path, c.out) << "input [" << std::string(c.in.begin(), c.in.end()) << "]";
    }
}

TEST(UnquoteText, Table) {
    const TextCase cases[] = {
        {L"\"C:\\a b\\f.txt\"", L"C:\\a b\\f.txt"},
        {L"  \"x\"  ", L"x"},
        {L"\"", L"\""},          // one quote alone stays
        {L"\"\"", L""},
        {L"\"abc", L"\"abc"},    // only a matching pair is removed
        {L"  plain  ", L"plain"},
        {L"\"\"x\"\"", L"\"x\""},  // one pair only
    };
    for (const auto& c : cases) EXPECT_EQ(UnquoteText(c.in), c.out);
}

TEST(StripAtNul, CutsAtFirstNul) {
    EXPECT_EQ(StripAtNul(std::wstring(L"abc\0def\0", 8)), L"abc");
    EXPECT_EQ(StripAtNul(L"abc"), L"abc");
    EXPECT_EQ(StripAtNul(std::wstring(L"\0abc", 4)), L"");
}

TEST(GetFileExtension, Table) {
    const TextCase cases[] = {
        {L"C:\\dir\\file.txt", L"txt"},
        {L"file.tar.gz", L"gz"},
        {L"C:\\dir.d\\file", L""},   // a dot in a directory name is not an extension
        {L"C:/dir.d/file", L""},
        {L"file.", L""},
        {L".dep", L"dep"},
        {L"name", L""},
        {L"", L""},
        {L"data\\calib.da_", L"da_"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFileExtension(c.in), c.out);
}

TEST(IsUncPath, Table) {
    const struct {
        std::wstring path;
        bool unc;
    } cases[] = {
        {L"\\\\server\\share", true}, {L"//server/share", true}, {L"\\/server", true}, {L"/\\server", true},
        {L"\\\\", true},              {L"C:\\", false},          {L"\\", false},       {L"", false},
        {L"\\dir\\x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsUncPath(c.path), c.unc) << std::string(c.path.begin(), c.path.end());
}

TEST(GetUncShareRoot, Table) {
    const struct {
        std::wstring path;
        bool found;
        std::wstring root;
    } cases[] = {
        {L"\\\\server\\share\\dir\\file", true, L"\\\\server\\share"},
        {L"\\\\server\\share", true, L"\\\\server\\share"},
        {L"\\\\server\\share\\", true, L"\\\\server\\share"},
        {L"\\\\server", false, L""},
        {L"C:\\dir\\file", false, L""},
        {L"\\\\\\x", true, L"\\\\\\x"},  // the search for the share starts at the third character
    };
    for (const auto& c : cases) {
        std::wstring root = L"untouched";
        EXPECT_EQ(GetUncShareRoot(c.path, root), c.found) << std::string(c.path.begin(), c.path.end());
        if (c.found) {
            EXPECT_EQ(root, c.root);
        }
    }
}

TEST(IsPathLengthValid, LimitIsBelow260) {
    EXPECT_TRUE(IsPathLengthValid(std::wstring(259, L'a')));
    EXPECT_FALSE(IsPathLengthValid(std::wstring(260, L'a')));
    EXPECT_TRUE(IsPathLengthValid(L""));
}

TEST(IsFilePresent, QuotedTrailingSlashAndDirectory) {
    ScratchDir dir;
    std::wstring file = dir / L"with blank.txt";
    WriteFileBytes(file, "x");
    EXPECT_TRUE(IsFilePresent(file));
    EXPECT_TRUE(IsFilePresent(L"\"" + file + L"\""));
    EXPECT_TRUE(IsFilePresent(file + L"\\"));
    EXPECT_TRUE(IsFilePresent(L" \"" + file + L"\\\" "));
    EXPECT_FALSE(IsFilePresent(dir.Path()));   // a directory is not a file
    EXPECT_FALSE(IsFilePresent(dir / L"missing.txt"));
    EXPECT_FALSE(IsFilePresent(L""));
    EXPECT_EQ(GetLastError(), 0u);
}

TEST(IsNormalFilePresent, OnlyAPlainFileCountsReadOnlyIncluded) {
    ScratchDir dir;
    CreateDirectoryW((dir / L"folder").c_str(), nullptr);
    struct Case {
        const wchar_t* name;
        DWORD attributes;  // 0: no file made
        bool normal;
    };
    const Case cases[] = {
        {L"plain.eng", FILE_ATTRIBUTE_NORMAL, true},
        {L"readonly.eng", FILE_ATTRIBUTE_READONLY, true},
        {L"archive.eng", FILE_ATTRIBUTE_ARCHIVE, true},
        {L"hidden.eng", FILE_ATTRIBUTE_HIDDEN, false},
        {L"system.eng", FILE_ATTRIBUTE_SYSTEM, false},
        {L"missing.eng", 0, false},
    };
    for (const Case& c : cases) {
        if (!c.attributes) continue;
        WriteFileBytes(dir / c.name, "x");
        ASSERT_TRUE(SetFileAttributesW((dir / c.name).c_str(), c.attributes)) << c.name;
    }
    for (const Case& c : cases) EXPECT_EQ(IsNormalFilePresent(dir / c.name), c.normal) << c.name;
    EXPECT_FALSE(IsNormalFilePresent(dir / L"folder"));
    for (const Case& c : cases) SetFileAttributesW((dir / c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FullPathOf, ResolvedAgainstTheCurrentDirectoryAndRefusedPastMaxPath) {
    ScratchDir dir;
    const std::wstring saved = CurrentDir();
    ASSERT_TRUE(MakeCurrentDirectory(dir.Path()));
    std::wstring full;
    EXPECT_TRUE(FullPathOf(L"sub\\..\\data", full));
    EXPECT_EQ(full, dir / L"data");
    EXPECT_FALSE(MakeCurrentDirectory(dir / L"missing"));
    EXPECT_EQ(CurrentDir() + L"\\", dir.Path());

    // MAX_PATH holds 259 characters and the NUL: one more and no full path is given back at all.
    const std::wstring root = L"C:\\";
    const std::wstring fits = root + std::wstring(MAX_PATH - 1 - root.size(), L'a');
    full.clear();
    EXPECT_TRUE(FullPathOf(fits, full));
    EXPECT_EQ(full, fits);
    full = L"unchanged";
    EXPECT_FALSE(FullPathOf(fits + L"a", full));
    EXPECT_EQ(full, L"unchanged");
    SetCurrentDirectoryW(saved.c_str());
}

TEST(IsDirectoryPresent, ExistingMissingAndFile) {
    ScratchDir dir;
    std::wstring sub = dir / L"sub";
    CreateDirectoryW(sub.c_str(), nullptr);
    WriteFileBytes(dir / L"file.txt", "x");
    EXPECT_TRUE(IsDirectoryPresent(sub));          // empty, but "." is listed
    EXPECT_TRUE(IsDirectoryPresent(sub + L"\\"));
    EXPECT_FALSE(IsDirectoryPresent(dir / L"nope"));
    EXPECT_FALSE(IsDirectoryPresent(dir / L"file.txt"));
    EXPECT_EQ(GetLastError(), 0u);
}

TEST(CreateDirectoryPath, CreatesEveryLevelAndRestoresCurrentDirectory) {
    ScratchDir dir;
    std::wstring before = CurrentDir();
    std::wstring target = dir / L"A\\B\\C";
    EXPECT_TRUE(CreateDirectoryPath(target));
    EXPECT_TRUE(GetFileAttributesW((dir / L"A").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    DWORD attributes = GetFileAttributesW(target.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(CurrentDir(), before);
    // With the trailing backslash already there, and with the levels already present.
    EXPECT_TRUE(CreateDirectoryPath(dir / L"A\\B\\D\\"));
    EXPECT_NE(GetFileAttributesW((dir / L"A\\B\\D").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(CreateDirectoryPath, ImpossiblePathStillReportsTrue) {
    ScratchDir dir;
    WriteFileBytes(dir / L"blocker", "x");  // a file where a directory level should be
    std::wstring before = CurrentDir();
    EXPECT_TRUE(CreateDirectoryPath(dir / L"blocker\\inner"));
    EXPECT_EQ(GetFileAttributesW((dir / L"blocker\\inner").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(CreateDirectoryPath(L"Q:\\no\\such\\drive"));
    EXPECT_EQ(CurrentDir(), before);
    EXPECT_EQ(GetLastError(), 0u);
}

TEST(ShortAndLongPath, RoundTripAndMissingFile) {
    ScratchDir dir;
    std::wstring file = dir / L"A rather long file name.text";
    WriteFileBytes(file, "x");
    std::wstring shortPath = ToShortPath(file);
    ASSERT_FALSE(shortPath.empty());
    EXPECT_EQ(shortPath.find(L'\0'), std::wstring::npos);
    EXPECT_TRUE(IsFilePresent(shortPath));
    EXPECT_TRUE(EqualsNoCase(ToLongPath(shortPath), file));

    for (auto convert : {&ToShortPath, &ToLongPath}) {
        try {
            convert(dir / L"missing file.txt");
            ADD_FAILURE() << "no error for a missing file";
        } catch (const RunError& e) {
            EXPECT_EQ(e.code, 53);
        }
    }
}

TEST(CaseRules, CyrillicUmlautsAndAscii) {
    EXPECT_EQ(ToUpper(L"straße äöü"), L"STRAßE ÄÖÜ");
    EXPECT_EQ(ToLower(L"ÄÖÜ KALIBER"), L"äöü kaliber");
    EXPECT_EQ(ToUpper(L"пуля ёж"), L"ПУЛЯ ЁЖ");
    EXPECT_EQ(ToLower(L"ПУЛЯ ЁЖ"), L"пуля ёж");
    EXPECT_EQ(ToUpper(L""), L"");

    EXPECT_TRUE(EqualsNoCase(L"Kalibr.DAT", L"kalibr.dat"));
    EXPECT_TRUE(EqualsNoCase(L"Пуля", L"пУЛЯ"));
    EXPECT_FALSE(EqualsNoCase(L"Größe", L"GRÖSSE"));  // file names: no folding of ß into SS
    EXPECT_TRUE(EqualsNoCase(L"Größe", L"GRößE"));
    EXPECT_FALSE(EqualsNoCase(L"abc", L"abcd"));
    EXPECT_TRUE(EqualsNoCase(L"", L""));

    EXPECT_TRUE(ContainsNoCase(L"x ST5UNST UPDATE.lnk", L"st5unst u"));
    EXPECT_TRUE(ContainsNoCase(L"Данные ПУЛЬ", L"пуль"));
    EXPECT_FALSE(ContainsNoCase(L"ST5UNSTU", L"ST5UNST U"));
    EXPECT_TRUE(ContainsNoCase(L"anything", L""));
}

TEST(SetMousePointer, HourglassNests) {
    while (MousePointerDepth() > 0) SetMousePointer(kPointerDefault);
    SetMousePointer(kPointerHourglass);
    SetMousePointer(kPointerHourglass);
    SetMousePointer(kPointerDefault);
    EXPECT_EQ(MousePointerDepth(), 1);  // still on
    SetMousePointer(kPointerDefault);
    EXPECT_EQ(MousePointerDepth(), 0);
    SetMousePointer(kPointerDefault);
    EXPECT_EQ(MousePointerDepth(), 0);  // never below zero
    SetMousePointer(kPointerHourglass);
    SetMousePointer(1);                 // another pointer is set directly and leaves the count alone
    EXPECT_EQ(MousePointerDepth(), 1);
    SetMousePointer(kPointerDefault);
}
