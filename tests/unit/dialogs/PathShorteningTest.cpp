// A path too long for its label: which parts stay, on a measure of plain character counts.
#include <gtest/gtest.h>

#include <string>

#include "ui/LabelFit.h"

namespace {

struct Shortening {
    const char* name;
    const wchar_t* path;
    size_t room;  // characters that fit
    const wchar_t* shown;
};

void PrintTo(const Shortening& s, std::ostream* os) { *os << s.name; }

class PathShorteningTest : public ::testing::TestWithParam<Shortening> {};

TEST_P(PathShorteningTest, KeepsTheStartAndTheLastFolderWhole) {
    const Shortening& s = GetParam();
    auto fits = [&s](const std::wstring& text) { return text.size() <= s.room; };
    std::wstring shown = ShortenPathInMiddle(s.path, fits);
    EXPECT_EQ(shown, s.shown);
    EXPECT_TRUE(fits(shown)) << "does not fit: " << testing::PrintToString(shown);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathShorteningTest,
    ::testing::Values(
        Shortening{"fits", L"E:\\Programme\\Kestroval\\", 40, L"E:\\Programme\\Kestroval\\"},
        // The cut at the end used to hide which installation is meant ("...Verzeichni...\").
        Shortening{"directory", L"E:\\Programme\\Ballistik\\Sehr langes Verzeichnis\\Kestroval 7\\", 32,
                   L"E:\\Programme\\Bal...\\Kestroval 7\\"},
        Shortening{"file keeps its folder", L"C:\\Kestroval\\data\\powders\\subdir\\n140.pro", 28,
                   L"C:\\Kestro...\\subdir\\n140.pro"},
        Shortening{"last folder too long: the file name stays",
                   L"C:\\Kestroval\\data\\a very long folder name indeed\\n140.pro", 24, L"C:\\Kestroval...\\n140.pro"},
        Shortening{"not even the last name: its end", L"C:\\a\\averyveryverylongdirectoryname\\", 16,
                   L"...irectoryname\\"}));

}  // namespace
