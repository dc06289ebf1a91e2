#include "MediumBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "IsoImage.h"
#include "Listing.h"
#include "Manifest.h"
#include "TextEncoding.h"
#include "core/MediumListHeader.h"
#include "core/MediumNames.h"
#include "core/TextKeys.h"
#include "core/Sha256.h"
#include "SzddCodec.h"
#include "TestBytes.h"

namespace mkmedium {
namespace {

void Put(const fs::path& path, const Bytes& bytes)
{
    WriteFileBytes(path, bytes);
}

void Put(const fs::path& path, const std::string& text)
{
    WriteFileBytes(path, FromText(text));
}

// The path as the host must be given it to make any name at all: under Windows the \\?\ form, which
// takes aux.txt, "x." and long paths as they stand instead of as a device or a shortened name.
fs::path Verbatim(const fs::path& path)
{
#ifdef _WIN32
    return fs::path(L"\\\\?\\" + fs::absolute(path).make_preferred().wstring());
#else
    return path;
#endif
}

// Whether the host holds a file or directory under each element of `relative` below `base` exactly as
// named (Windows has no file "a:b", and no name that is not UTF-8).
bool HostKeepsNames(const fs::path& base, const fs::path& relative)
{
    fs::path dir = base;
    for (const fs::path& element : relative) {
        bool found = false;
        std::error_code ec;
        for (fs::directory_iterator it(Verbatim(dir), ec), end; !ec && it != end; it.increment(ec))
            found = found || it->path().filename() == element;
        if (!found) return false;
        dir /= element;
    }
    return true;
}

// fs::remove_all for trees with such names: the library's own never ends on a verbatim path to a
// directory whose name ends in a dot.
void RemoveVerbatim(const fs::path& path)
{
    std::error_code ec;
    std::vector<fs::path> children;
    for (fs::directory_iterator it(Verbatim(path), ec), end; !ec && it != end; it.increment(ec))
        children.push_back(it->path().filename());
    for (const fs::path& child : children) RemoveVerbatim(path / child);
    fs::remove(Verbatim(path), ec);
}

// A language file with every text the program shows: `ok` as resBTNOK, `changed` in place of the
// texts it names (a text of "-" leaves the key out), the others with the placeholders they are filled
// with.
std::string LanguageText(const std::string& ok, const std::string& eol = "\n",
                         const std::map<std::string, std::string>& changed = {})
{
    std::string text = "[message]" + eol;
    for (const TextKey& entry : kTextKeys) {
        std::string key, value = "Text";
        for (const wchar_t* c = entry.key; *c; ++c) key += static_cast<char>(*c);
        for (const wchar_t* c = entry.placeholders; *c; ++c) value += c[0] == L'|' ? " |" : std::string(1, static_cast<char>(*c));
        if (key == "resBTNOK") value = ok;
        const auto it = changed.find(key);
        if (it != changed.end()) value = it->second;
        if (value != "-") text += key + "=" + value + eol;
    }
    return text;
}

Bytes AsMediumText(const std::string& utf8)
{
    return *Utf8TextToUtf16Le(FromText(utf8));
}

bool Mentions(const std::vector<std::string>& warnings, const std::string& fragment)
{
    for (const std::string& w : warnings)
        if (w.find(fragment) != std::string::npos) return true;
    return false;
}

TEST(MediumNames, CompressedTypesLoseTheirLastLetter)
{
    struct Case {
        const char* name;
        const char* mediumName;
        char missing;
    };
    const Case cases[] = {
        {"n140.pro", "n140.pr_", 'o'}, {"N140.PRO", "N140.PR_", 'O'}, {"a.bpw", "a.bp_", 'w'},
        {"a.vol", "a.vo_", 'l'},       {"a.Bul", "a.Bu_", 'l'},       {"a.gun", "a.gu_", 'n'},
        {"a.wmf", "a.wm_", 'f'},       {"a.tgt", "a.tg_", 't'},       {"a.drg", "a.dr_", 'g'},
        {"a.gpy", "a.gp_", 'y'},       {"a.b.gun", "a.b.gu_", 'n'},
        // Stored as they are.
        {"p.jpg", "p.jpg", 'g'},       {"w.wif", "w.wif", 'f'},       {"r.htm", "r.htm", 'm'},
        {"r.txt", "r.txt", 't'},       {"x.prox", "x.prox", 'x'},     {"x.pr_", "x.pr_", '_'},
        {"pro", "pro", 0},             {"x.", "x.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MediumFileName(fs::u8path(c.name)).u8string(), c.mediumName);
        EXPECT_EQ(IsStoredCompressed(fs::u8path(c.name)), std::string(c.name) != c.mediumName);
        EXPECT_EQ(MissingLetter(fs::u8path(c.name)), c.missing);
    }
}

// A scratch folder with the inputs of a complete medium.
class MediumBuild : public testing::Test {
protected:
    void SetUp() override
    {
        std::random_device seed;
        root_ = fs::temp_directory_path() / ("mkmedium-test-" + std::to_string(seed()));
        fs::create_directories(root_);
        options_.templateDir = root_ / "template";
        options_.dataDir = root_ / "new";
        dataTree_ = options_.dataDir / "data";
        options_.exe = root_ / "bin" / "KUPDATE.EXE";
        options_.dll = root_ / "bin" / "KUSUPP.DLL";
        options_.extras = {root_ / "bin" / "autorun.inf"};
        options_.outDir = root_ / "medium";

        Put(options_.exe, Bytes{'M', 'Z', 0, 1, 2, 0xFF});
        Put(options_.dll, Bytes{'M', 'Z', 9, 9});
        Put(options_.extras[0], "[autorun]\r\nopen=KUPDATE.EXE\r\n");

        const fs::path t = options_.templateDir;
        Put(t / "SETUP.LST", "[Setup]\nTitle=Kestroval update\n");
        Put(t / "kupdata.eng", LanguageText("OK"));
        Put(t / "kupdata.rus", "\xEF\xBB\xBF" + LanguageText("Готово"));
        Put(t / "kupdata.fra", LanguageText("Terminé", "\r\n"));
        Put(t / "kupdata.ger", LanguageText("Pr\xFC" "fung", "\r\n"));  // an old single-byte file
        Put(t / "lan" / "eula.eng", "Licence agreement\nline 2");
        Put(t / "lan" / "eula.rus", "Лицензионное соглашение\n");
        Put(t / "lan" / "eula.ger", "Lizenzvertrag");
        Put(t / "lan" / "eula.fra", Utf16LeWithBom(u"Contrat de licence"));
        Put(t / "readme.htm", "<html>\n</html>\n");
        Put(t / "info.txt", "info\n");
        Put(t / ".keep", "");

        const fs::path d = dataTree_;
        Put(d / "powders" / "n140.pro", "[Powder]\r\nName=N140\r\nBurnRate=0.0123\r\n");
        Put(d / "powders" / "N150.BPW", Bytes(3000, 0x42));
        Put(d / "calibers" / "308.vol", "308 Win\r\n");
        Put(d / "pictures" / "p.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10});
        Put(d / "wind" / "w.wif", "wind\n");
        Put(d / "user" / fs::u8path("Профиль.gpy"), "user profile");
        Put(d / "drag" / "g1.drg", Bytes());
        Put(d / "targets" / ".gitkeep", "");
        Put(options_.dataDir / "whatsnew.txt", "new in 3.7\n");
    }

    void TearDown() override
    {
        RemoveVerbatim(root_);
    }

    fs::path Out(const std::string& relative) const { return options_.outDir / fs::u8path(relative); }

    // The expanded content of a compressed medium file, with its header letter.
    std::pair<Bytes, char> Expanded(const std::string& relative) const
    {
        const ExpandResult result = ExpandSzdd(ReadFileBytes(Out(relative)));
        EXPECT_TRUE(result.ok) << relative << ": " << result.error;
        return {result.data, result.header.missingChar};
    }

    fs::path root_;
    MediumOptions options_;
    fs::path dataTree_;  // the data folder inside the data directory
};

TEST_F(MediumBuild, LaysOutACompleteMedium)
{
    const MediumSummary summary = BuildMedium(options_);

    for (const fs::path* input : {&options_.exe, &options_.dll, &options_.extras[0]})
        EXPECT_EQ(ReadFileBytes(options_.outDir / input->filename()), ReadFileBytes(*input)) << input->u8string();
    for (const char* name : {"readme.htm", "info.txt", "kupdata.ger", "lan/eula.fra"})
        EXPECT_EQ(ReadFileBytes(Out(name)), ReadFileBytes(options_.templateDir / fs::u8path(name))) << name;
    EXPECT_FALSE(fs::exists(Out(".keep")));

    EXPECT_EQ(ReadFileBytes(Out("kupdata.eng")), AsMediumText(LanguageText("OK")));
    EXPECT_EQ(ReadFileBytes(Out("kupdata.rus")), AsMediumText(LanguageText("Готово")));
    EXPECT_EQ(ReadFileBytes(Out("kupdata.fra")), AsMediumText(LanguageText("Terminé")));
    EXPECT_EQ(ReadFileBytes(Out("lan/eula.eng")), Utf16LeWithBom(u"Licence agreement\r\nline 2"));
    EXPECT_EQ(ReadFileBytes(Out("lan/eula.rus")), Utf16LeWithBom(u"Лицензионное соглашение\r\n"));

    struct Compressed {
        const char* source;
        const char* medium;
        char missing;
    };
    const Compressed compressed[] = {{"powders/n140.pro", "data/powders/n140.pr_", 'o'},
                                     {"powders/N150.BPW", "data/powders/N150.BP_", 'W'},
                                     {"calibers/308.vol", "data/calibers/308.vo_", 'l'},
                                     {"user/Профиль.gpy", "data/user/Профиль.gp_", 'y'},
                                     {"drag/g1.drg", "data/drag/g1.dr_", 'g'}};
    for (const Compressed& c : compressed) {
        SCOPED_TRACE(c.medium);
        const auto [data, missing] = Expanded(c.medium);
        EXPECT_EQ(data, ReadFileBytes(dataTree_ / fs::u8path(c.source)));
        EXPECT_EQ(missing, c.missing);
        EXPECT_FALSE(fs::exists(Out(std::string("data/") + c.source)));
    }
    EXPECT_EQ(fs::file_size(Out("data/drag/g1.dr_")), kSzddHeaderSize);
    EXPECT_EQ(ReadFileBytes(Out("data/pictures/p.jpg")), ReadFileBytes(dataTree_ / "pictures" / "p.jpg"));
    EXPECT_EQ(ReadFileBytes(Out("data/wind/w.wif")), FromText("wind\n"));
    EXPECT_TRUE(fs::is_directory(Out("data/targets")));
    EXPECT_TRUE(fs::is_empty(Out("data/targets")));
    EXPECT_EQ(ReadFileBytes(Out("whatsnew.txt")), FromText("new in 3.7\n"));

    EXPECT_EQ(summary.compressed, 5u);
    EXPECT_EQ(summary.reencoded, 6u);
    ASSERT_EQ(summary.warnings.size(), 1u) << summary.warnings.front();
    EXPECT_TRUE(Mentions(summary.warnings, "kupdata.ger is not UTF-8"));
}

// The manifest's lines, split into digest, size and path.
struct SumLine {
    std::string sha256;
    std::uintmax_t size;
    std::string path;
};

std::vector<SumLine> ReadSum(const fs::path& file, std::string* raw = nullptr)
{
    const Bytes bytes = ReadFileBytes(file);
    const std::string text(bytes.begin(), bytes.end());
    if (raw) *raw = text;
    std::vector<SumLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF at " << start;
        if (end == std::string::npos) break;
        const std::string line = text.substr(start, end - start);
        if (start == 0) {
            // The first line names the medium (what the signature covers with the files).
            MediumListHeader header;
            EXPECT_TRUE(ParseMediumListHeader(line, header)) << line;
            EXPECT_EQ(header.product, "Kestroval");
            start = end + 2;
            continue;
        }
        const std::size_t blank1 = line.find(' '), blank2 = line.find(' ', blank1 + 1);
        lines.push_back({line.substr(0, blank1), std::stoull(line.substr(blank1 + 1, blank2 - blank1 - 1)),
                         line.substr(blank2 + 1)});
        start = end + 2;
    }
    return lines;
}

TEST_F(MediumBuild, ManifestListsEveryFileTheUpdateReadsWithItsDigestAndSize)
{
    const MediumSummary summary = BuildMedium(options_);

    const std::vector<SumLine> lines = ReadSum(Out("MEDIUM.SUM"));
    std::vector<std::string> paths;
    for (const SumLine& line : lines) {
        SCOPED_TRACE(line.path);
        paths.push_back(line.path);
        std::string generic = line.path;
        std::replace(generic.begin(), generic.end(), '\\', '/');
        const Bytes bytes = ReadFileBytes(Out(generic));
        EXPECT_EQ(line.size, bytes.size());
        EXPECT_EQ(line.sha256, HashBytesSha256(bytes.data(), bytes.size()));
        EXPECT_EQ(line.sha256.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(line.sha256.size(), 64u);
    }
    // Sorted by path with letter case folded; the program and the manifest are left out, the support
    // library is listed: the program reads it from the medium.
    const std::vector<std::string> expected = {
        "autorun.inf",
        "data\\calibers\\308.vo_",
        "data\\drag\\g1.dr_",
        "data\\pictures\\p.jpg",
        "data\\powders\\n140.pr_",
        "data\\powders\\N150.BP_",
        u8"data\\user\\Профиль.gp_",
        "data\\wind\\w.wif",
        "info.txt",
        "kupdata.eng",
        "kupdata.fra",
        "kupdata.ger",
        "kupdata.rus",
        "KUSUPP.DLL",
        "lan\\eula.eng",
        "lan\\eula.fra",
        "lan\\eula.ger",
        "lan\\eula.rus",
        "readme.htm",
        "SETUP.LST",
        "whatsnew.txt",
    };
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(summary.manifestLines, expected.size());
}

TEST_F(MediumBuild, ManifestIsTheSameForTheSameInputsAndFollowsAChange)
{
    BuildMedium(options_);
    std::string first, second;
    ReadSum(Out("MEDIUM.SUM"), &first);
    BuildMedium(options_);  // over the first build: no leftover warning for the manifest itself
    ReadSum(Out("MEDIUM.SUM"), &second);
    EXPECT_EQ(first, second);

    // A medium edited after its build gets its manifest anew from the tree.
    Put(Out("data/wind/w.wif"), "stronger wind\n");
    Put(Out("data/.hidden"), "x");
    Put(Out("extra.EXE"), "MZ");
    fs::remove(Out("readme.htm"));
    EXPECT_EQ(WriteManifestOfTree(options_.outDir), 20u);
    const std::vector<SumLine> lines = ReadSum(Out("MEDIUM.SUM"));
    for (const SumLine& line : lines) {
        EXPECT_NE(line.path, "readme.htm");
        EXPECT_NE(line.path, "KUPDATE.EXE");
        EXPECT_NE(line.path, "extra.EXE");
        EXPECT_EQ(line.path.find(".hidden"), std::string::npos);
        if (line.path == "data\\wind\\w.wif") {
            EXPECT_EQ(line.size, 14u);
        }
    }
}

// A medium changed by hand: a list must not vouch for a compressed file the update program would refuse
// to install. The first such file is named, and the list from before stays as it was.
TEST_F(MediumBuild, ManifestAnewRefusesACompressedFileThatDoesNotExpand)
{
    BuildMedium(options_);
    const Bytes sound = ReadFileBytes(Out("data/powders/N150.BP_"));
    ASSERT_GT(sound.size(), 20u);
    const auto withByte = [&](std::size_t at, std::uint8_t value) {
        Bytes b = sound;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case damaged[] = {
        {"stream cut short", Bytes(sound.begin(), sound.end() - 1)},
        {"header cut short", Bytes(sound.begin(), sound.begin() + 10)},
        {"signature only", Bytes(sound.begin(), sound.begin() + 8)},
        {"another method", withByte(8, 'B')},
        {"length field off by one", withByte(10, static_cast<std::uint8_t>(sound[10] + 1))},
        {"empty", Bytes()},
    };
    std::string before;
    ReadSum(Out("MEDIUM.SUM"), &before);
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.name);
        Put(Out("data/powders/N150.BP_"), c.bytes);
        try {
            WriteManifestOfTree(options_.outDir);
            ADD_FAILURE() << "a list was written";
        } catch (const MediumError& e) {
            EXPECT_NE(std::string(e.what()).find("N150.BP_"), std::string::npos) << e.what();
        }
        std::string after;
        ReadSum(Out("MEDIUM.SUM"), &after);
        EXPECT_EQ(after, before);
    }

    // What the program installs passes: a file compressed anew, and plain bytes under a compressed name,
    // which it copies as they stand.
    Put(Out("data/powders/N150.BP_"), CompressSzdd(Bytes(5000, 0x43), 'W'));
    Put(Out("data/wind/plain.wi_"), "plain wind\n");
    EXPECT_EQ(WriteManifestOfTree(options_.outDir), 22u);
    const Bytes now = ReadFileBytes(Out("data/powders/N150.BP_"));
    const std::vector<SumLine> lines = ReadSum(Out("MEDIUM.SUM"));
    const auto listed = std::find_if(lines.begin(), lines.end(),
                                     [](const SumLine& line) { return line.path == "data\\powders\\N150.BP_"; });
    ASSERT_NE(listed, lines.end());
    EXPECT_EQ(listed->sha256, HashBytesSha256(now.data(), now.size()));
}

TEST_F(MediumBuild, AddSizesIsTheExpandedSizeOfTheFilesTheUpdateInstalls)
{
    std::uintmax_t expected = 0;
    for (fs::recursive_directory_iterator it(options_.dataDir), end; it != end; ++it)
        if (it->is_regular_file() && it->path().filename().u8string()[0] != '.') expected += it->file_size();
    expected += fs::file_size(options_.templateDir / "readme.htm") + fs::file_size(options_.templateDir / "info.txt");

    const MediumSummary summary = BuildMedium(options_);

    EXPECT_EQ(summary.addSizes, expected);
    EXPECT_FALSE(summary.addSizesKept);
    // Written as UTF-16LE with a byte order mark, as the language files, so that any title shows as written.
    const std::string count = std::to_string(expected);
    EXPECT_EQ(ReadFileBytes(Out("SETUP.LST")),
              Utf16LeWithBom(u"[Setup]\r\nTitle=Kestroval update\r\nAddSizes=" + std::u16string(count.begin(), count.end()) + u"\r\n"));
    EXPECT_NE(SummaryLine(options_, summary).find("AddSizes=" + std::to_string(expected)), std::string::npos);

    Put(options_.templateDir / "SETUP.LST", "[Setup]\r\nAddSizes=70000000\r\n[mkmedium]\r\nKeepAddSizes=1\r\n");
    const MediumSummary kept = BuildMedium(options_);
    EXPECT_TRUE(kept.addSizesKept);
    EXPECT_EQ(kept.addSizes, 70000000u);
    EXPECT_EQ(ReadFileBytes(Out("SETUP.LST")), Utf16LeWithBom(u"[Setup]\r\nAddSizes=70000000\r\n"));

    Put(options_.templateDir / "SETUP.LST", "[Setup]\nTitle=Daten f\xC3\xBCr J\xC3\xA4ger\n");
    BuildMedium(options_);
    EXPECT_EQ(ReadFileBytes(Out("SETUP.LST")),
              Utf16LeWithBom(u"[Setup]\r\nTitle=Daten f\u00fcr J\u00e4ger\r\nAddSizes=" + std::u16string(count.begin(), count.end()) + u"\r\n"));
}

TEST_F(MediumBuild, RebuildReplacesFilesAndNamesLeftovers)
{
    BuildMedium(options_);
    Put(dataTree_ / "powders" / "n140.pro", "changed");
    fs::remove(dataTree_ / "calibers" / "308.vol");

    const MediumSummary summary = BuildMedium(options_);

    EXPECT_EQ(Expanded("data/powders/n140.pr_").first, FromText("changed"));
    EXPECT_TRUE(Mentions(summary.warnings, "308.vo_ was not written by this build"));
}

TEST_F(MediumBuild, WarnsAboutMissingLanguagesAndUnknownKeys)
{
    fs::remove(options_.templateDir / "kupdata.fra");
    fs::remove(options_.templateDir / "lan" / "eula.rus");
    Put(options_.templateDir / "kupdata.eng", LanguageText("OK") + "resBTNOKAY=OK\n");

    const MediumSummary summary = BuildMedium(options_);

    EXPECT_TRUE(Mentions(summary.warnings, "no kupdata.fra"));
    EXPECT_TRUE(Mentions(summary.warnings, "eula.rus"));
    EXPECT_TRUE(Mentions(summary.warnings, "kupdata.eng: resBTNOKAY is not a text the program uses (misspelled?)"));
}

TEST_F(MediumBuild, WarnsWhenTheDataDirectoryHoldsNoDataFolder)
{
    options_.dataDir = root_ / "appfiles";
    Put(options_.dataDir / "whatsnew.txt", "new in 3.7\n");
    const MediumSummary summary = BuildMedium(options_);
    EXPECT_TRUE(Mentions(summary.warnings, "holds no data folder"));
}

struct BadInputCase {
    const char* name;
    std::function<void(MediumOptions&)> spoil;
    const char* message;
    bool needsCaseSensitiveHost = false;  // two names that differ only in case must both be makeable
};

bool HostKeepsCaseApart(const fs::path& dir)
{
    Put(dir / "case.probe", "a");
    Put(dir / "CASE.PROBE", "b");
    const bool apart = AsText(ReadFileBytes(dir / "case.probe")) == "a";
    std::error_code ec;
    fs::remove(dir / "case.probe", ec);
    fs::remove(dir / "CASE.PROBE", ec);
    return apart;
}

void PutLanguage(const MediumOptions& o, const std::map<std::string, std::string>& changed)
{
    Put(o.templateDir / "kupdata.ger", LanguageText("OK", "\r\n", changed));
}

fs::path Data(const MediumOptions& o, const std::string& relative)
{
    return o.dataDir / "data" / fs::u8path(relative);
}

class MediumBuildRefuses : public MediumBuild, public testing::WithParamInterface<BadInputCase> {};

TEST_P(MediumBuildRefuses, BeforeWritingAnything)
{
    if (GetParam().needsCaseSensitiveHost && !HostKeepsCaseApart(root_)) GTEST_SKIP() << "this host folds letter case";
    GetParam().spoil(options_);
    const bool outExisted = fs::exists(options_.outDir);
    try {
        BuildMedium(options_);
        ADD_FAILURE() << "no error";
    } catch (const MediumError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
    if (!outExisted) {
        EXPECT_FALSE(fs::exists(options_.outDir));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MediumBuildRefuses,
    testing::Values(
        BadInputCase{"MissingTemplate", [](MediumOptions& o) { o.templateDir /= "nowhere"; }, "is not a directory"},
        BadInputCase{"NoSetupList", [](MediumOptions& o) { fs::remove(o.templateDir / "SETUP.LST"); },
                     "has no SETUP.LST"},
        BadInputCase{"MissingData", [](MediumOptions& o) { o.dataDir = o.dataDir.parent_path() / "nodata"; },
                     "data directory"},
        BadInputCase{"MissingExe", [](MediumOptions& o) { fs::remove(o.exe); }, "program file"},
        BadInputCase{"DllIsADirectory", [](MediumOptions& o) { o.dll = o.dll.parent_path(); }, "DLL"},
        BadInputCase{"MissingExtra", [](MediumOptions& o) { o.extras.push_back(o.exe.parent_path() / "x.txt"); },
                     "extra file"},
        BadInputCase{"OutputInsideData", [](MediumOptions& o) { o.outDir = o.dataDir / "medium"; }, "overlap"},
        BadInputCase{"OutputAroundTemplate", [](MediumOptions& o) { o.outDir = o.templateDir.parent_path(); },
                     "overlap"},
        BadInputCase{"OutputIsAFile",
                     [](MediumOptions& o) {
                         o.outDir = o.exe;
                     },
                     "not a directory"},
        BadInputCase{"CompressedAndPlainNamesClash",
                     [](MediumOptions& o) { Put(o.dataDir / "data" / "powders" / "n140.pr_", "x"); }, "n140.pr_"},
        BadInputCase{"NamesDifferOnlyInCase",
                     [](MediumOptions& o) { Put(o.dataDir / "data" / "powders" / "N140.PRO", "x"); },
                     "would both be written as", true},
        BadInputCase{"DataClashesWithTemplate", [](MediumOptions& o) { Put(o.dataDir / "README.HTM", "x"); },
                     "would both be written as"},
        BadInputCase{"TextLongerThanTheProgramShows",
                     [](MediumOptions& o) {
                         Put(o.templateDir / "kupdata.ger",
                             "[message]\r\nresOK=OK\r\nresLONG = " + std::string(255, 'x') + " \r\n");
                     },
                     "resLONG (255 characters)"},
        BadInputCase{"ExtraClashesWithTemplate",
                     [](MediumOptions& o) {
                         Put(o.exe.parent_path() / "setup.lst", "x");
                         o.extras.push_back(o.exe.parent_path() / "setup.lst");
                     },
                     "SETUP.LST"},
        // Names that are one on the medium by the platform's Unicode case rule, not only A-Z.
        BadInputCase{"CyrillicNamesDifferOnlyInCase",
                     [](MediumOptions& o) {
                         Put(Data(o, "calibers/Калибр.vol"), "a");
                         Put(Data(o, "calibers/калибр.vol"), "b");
                     },
                     "would both be written as data/calibers/", true},
        BadInputCase{"FoldersDifferOnlyInCase",
                     [](MediumOptions& o) {
                         Put(Data(o, "weapons/a.gun"), "a");
                         Put(Data(o, "Weapons/b.gun"), "b");
                     },
                     "would both be written as data/", true},
        // Files and folders no row installs.
        BadInputCase{"TypeNoRowTakesInARowFolder", [](MediumOptions& o) { Put(Data(o, "bullets/notes.doc"), "x"); },
                     "notes.doc: no row of the update installs .doc files into data\\bullets\\ (it takes .bul files)"},
        BadInputCase{"TypeInTheFolderOfAnother", [](MediumOptions& o) { Put(Data(o, "powders/x.bul"), "x"); },
                     "x.bul: no row of the update installs .bul files into data\\powders\\ (it takes .pro and .bpw "
                     "files); .bul files go into data\\bullets\\"},
        BadInputCase{"FolderOneLevelTooDeep", [](MediumOptions& o) { Put(Data(o, "bullets/extra/nested.bul"), "x"); },
                     "extra: no row of the update installs anything from data\\bullets\\extra\\; .bul files go "
                     "directly into data\\bullets\\"},
        BadInputCase{"FolderNoRowReads", [](MediumOptions& o) { Put(Data(o, "bulets/a.bul"), "x"); },
                     "bulets: no row of the update installs anything from data\\bulets\\; the data folders are "
                     "data\\powders\\, data\\calibers\\"},
        BadInputCase{"ApplicationFileInTheDataFolder", [](MediumOptions& o) { Put(Data(o, "readme.txt"), "x"); },
                     "no row of the update installs .txt files into data\\; .txt files go into the application directory"},
        BadInputCase{"DataFolderGivenAsTheDataDirectory", [](MediumOptions& o) { o.dataDir /= "data"; },
                     "no row of the update installs anything from powders\\; the data folders are"},
        BadInputCase{"NameWithTwoDots", [](MediumOptions& o) { Put(Data(o, "powders/a.b.pro"), "x"); },
                     "a.b.pro: the update program takes the name up to the first dot and looks for a.pr_, so this file "
                     "would never be installed"},
        BadInputCase{"InstalledPathTooLongInTheShortestDestination",
                     [](MediumOptions& o) { Put(Data(o, "powders/" + std::string(229, 'p') + ".pro"), "x"); },
                     "its path is 260 characters even in the shortest destination"},
        BadInputCase{"TemplateFileNoRowInstalls", [](MediumOptions& o) { Put(o.templateDir / "notes.doc", "x"); },
                     "notes.doc: no row of the update installs .doc files into the application directory (it takes "
                     ".htm and .txt files)"},
        BadInputCase{"LanguageTheProgramLacks", [](MediumOptions& o) { Put(o.templateDir / "kupdata.ita", "x"); },
                     "kupdata.ita: the update program has no language .ita"},
        BadInputCase{"AgreementFolderFileNobodyReads", [](MediumOptions& o) { Put(o.templateDir / "lan" / "notes.txt", "x"); },
                     "notes.txt: the update program reads nothing from lan\\ but the agreements"},
        // Language files the program would take for missing, or show wrong.
        BadInputCase{"LanguageFileEmpty", [](MediumOptions& o) { Put(o.templateDir / "kupdata.ger", ""); },
                     "kupdata.ger: has no [message] section"},
        BadInputCase{"LanguageKeyMisspelled", [](MediumOptions& o) { PutLanguage(o, {{"resWELCOME", "-"}}); },
                     "kupdata.ger: lacks texts the program shows: resWELCOME;"},
        BadInputCase{"LanguageTextEmpty", [](MediumOptions& o) { PutLanguage(o, {{"resBTNEXIT", ""}}); },
                     "kupdata.ger: resBTNEXIT is empty"},
        BadInputCase{"LanguagePlaceholderNotFilled", [](MediumOptions& o) { PutLanguage(o, {{"resBTNEXIT", "Ende |1"}}); },
                     "kupdata.ger: resBTNEXIT holds |1, which the program does not fill in this text"},
        BadInputCase{"LanguagePlaceholderMissing",
                     [](MediumOptions& o) { PutLanguage(o, {{"resDESTTOOLONG", "Zu lang: |1"}}); },
                     "kupdata.ger: resDESTTOOLONG lacks |2, which the program fills in this text"},
        // Setup-list values the program refuses.
        BadInputCase{"AppVersionNotAVersion",
                     [](MediumOptions& o) { Put(o.templateDir / "SETUP.LST", "[Setup]\nTitle=T\nAppVersion=3.7b\n"); },
                     "SETUP.LST: AppVersion=3.7b is not a version the program takes"},
        BadInputCase{"KeptAddSizesZero",
                     [](MediumOptions& o) {
                         Put(o.templateDir / "SETUP.LST", "[Setup]\nAddSizes=0\n[mkmedium]\nKeepAddSizes=1\n");
                     },
                     "SETUP.LST: AddSizes=0 is not a byte count the program takes"},
        BadInputCase{"NothingInstalled",
                     [](MediumOptions& o) {
                         fs::remove_all(o.dataDir);
                         fs::create_directories(o.dataDir / "data");
                         fs::remove(o.templateDir / "readme.htm");
                         fs::remove(o.templateDir / "info.txt");
                     },
                     "SETUP.LST: the medium installs nothing, and the program refuses AddSizes=0"}),
    [](const testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.name); });

// The longest text the program shows whole, counted in characters (not bytes) and without its quotes.
TEST_F(MediumBuild, TextsTheProgramShowsWholeAreTaken)
{
    std::string cyrillic;
    for (int i = 0; i < 254; ++i) cyrillic += "\xD0\xAF";  // 254 letters, 508 bytes
    Put(options_.templateDir / "kupdata.rus",
        LanguageText(cyrillic, "\n", {{"resWELCOME", "\"" + std::string(251, 'q') + " |1\""}}));
    EXPECT_NO_THROW(BuildMedium(options_));
}

TEST_F(MediumBuild, UnwritableOutputIsAnError)
{
    Put(root_ / "blocker", "a file where a directory is needed");
    options_.outDir = root_ / "blocker" / "medium";
    EXPECT_THROW(BuildMedium(options_), MediumError);
}

TEST_F(MediumBuild, SingleFileCommandsRoundTripAndCheckTheirInput)
{
    const fs::path source = dataTree_ / "powders" / "n140.pro";
    CompressFile(source, root_ / "n140.pr_", MissingLetter(source.filename()));
    ExpandFile(root_ / "n140.pr_", root_ / "n140.out");
    EXPECT_EQ(ReadFileBytes(root_ / "n140.out"), ReadFileBytes(source));

    try {
        ExpandFile(source, root_ / "never");
        ADD_FAILURE() << "expanded a file that is not compressed";
    } catch (const MediumError& e) {
        EXPECT_NE(std::string(e.what()).find("no SZDD header"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(root_ / "never"));
    EXPECT_THROW(CompressFile(root_ / "missing.pro", root_ / "missing.pr_", 'o'), MediumError);
}

// Names in the data tree, below its data folder, and whether the program refuses them on a medium.
struct NameCase {
    std::string where;  // below data/, with forward slashes
    bool refused;
    // A name the rule takes may still make a path too long for the installation (which a build
    // refuses, and the list written anew does not judge).
    bool installable = true;
};

// The name a build is given for a case: a type that data\powders\ takes, of the same length on the
// medium, so that only the name is judged.
std::string ForBuild(const std::string& where)
{
    const std::size_t dot = where.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : where.substr(dot);
    if (ext == ".txt") return where.substr(0, dot) + ".bpw";
    if (ext == ".pr_") return where.substr(0, dot) + ".pro";
    return where;
}

// A path below data/ whose listed form (data\powders\...) is `listedLength` characters long.
std::string PathOfListedLength(std::size_t listedLength)
{
    const std::string head = "powders/", tail = ".txt";
    return head + std::string(listedLength - std::string("data\\").size() - head.size() - tail.size(), 'l') + tail;
}

std::vector<NameCase> NameCases()
{
    return {
        {"powders/CON", true},
        {"powders/aux.txt", true},
        {"powders/Com1.pr_", true},
        {"powders/nul.pro", true},  // the medium's name, nul.pr_, is a device as well
        {"powders/LPT9.jpg", true},
        {"powders/conin$", true},
        {"powders/CONOUT$.txt", true},
        {"AUX/n140.pro", true},  // a directory
        {"powders/n140.pro.", true},
        {"powders/n140.txt ", true},
        {"powders./n140.pro", true},
        {"powders/a:b.txt", true},
        {"powders/Lauf 30\".gun", true},
        {"powders/bad\xFF.txt", true},  // not UTF-8
        {PathOfListedLength(kMaxListedPathChars + 1), true},
        {"powders/COM10.txt", false},
        {"powders/console.txt", false},
        {"powders/auxiliary.pr_", false},
        {"powders/LPT.txt", false},
        {PathOfListedLength(kMaxListedPathChars), false, false},
    };
}

std::string ListedPath(const std::string& where)
{
    std::string listed = "data\\" + MediumFileName(fs::u8path(where)).u8string();
    std::replace(listed.begin(), listed.end(), '/', '\\');
    return listed;
}

// The part of the name the message must show: the element at fault, or for a path too long the last one.
std::string Culprit(const std::string& where)
{
    const fs::path path = fs::u8path(where);
    for (const fs::path& element : path) {
        const std::string name = element.u8string();
        if (name == "AUX" || name == "powders.") return name;
    }
    return path.filename().u8string().substr(0, 20);
}

bool Lists(const std::vector<SumLine>& lines, const std::string& path)
{
    return std::any_of(lines.begin(), lines.end(), [&](const SumLine& line) { return line.path == path; });
}

class MediumNamesRefused : public MediumBuild {
protected:
    // Puts a file at `where` below `dataDir`; false (and nothing to test) when this host cannot hold
    // the name, which it then can never hand to the builder either.
    bool PutNamed(const fs::path& dataDir, const std::string& where)
    {
        fs::path relative;
        try {
            relative = fs::u8path(where);
        } catch (const std::exception&) {
            skipped_.push_back(where.substr(0, 20));
            return false;
        }
#ifdef _WIN32
        // Windows takes a colon for a stream of another file, and Wine makes a file it cannot name
        // afterwards, so not even to be removed.
        if (where.find(':') != std::string::npos) {
            skipped_.push_back(where.substr(0, 20));
            return false;
        }
#endif
        // One directory at a time: the library's create_directories never ends on a verbatim path
        // whose directory ends in a dot.
        fs::path dir = dataDir;
        std::error_code ec;
        for (const fs::path& element : relative.parent_path()) fs::create_directory(Verbatim(dir /= element), ec);
        std::ofstream(Verbatim(dataDir / relative), std::ios::binary) << "named\r\n";
        if (HostKeepsNames(dataDir, relative)) return true;
        skipped_.push_back(where.substr(0, 20));
        return false;
    }

    // Takes the file away again, with the directory it made where that is not the fixture's own.
    static void RemoveNamed(const fs::path& dataDir, const std::string& where)
    {
        const fs::path relative = fs::u8path(where);
        const fs::path first = *relative.begin();
        RemoveVerbatim(dataDir / (first == "powders" ? relative : first));
    }

    void TearDown() override
    {
        if (!skipped_.empty()) {
            std::string list;
            for (const std::string& name : skipped_) list += " [" + name + "]";
            std::printf("names this host cannot hold, not tried:%s\n", list.c_str());
        }
        MediumBuild::TearDown();
    }

    std::vector<std::string> skipped_;
};

// A data tree with a name the program refuses makes no medium at all, and the message names the file.
TEST_F(MediumNamesRefused, InTheDataTreeOfABuild)
{
    for (const NameCase& c : NameCases()) {
        SCOPED_TRACE(c.where.substr(0, 40));
        std::error_code ec;
        fs::remove_all(options_.outDir, ec);
        const std::string where = c.refused ? c.where : ForBuild(c.where);
        if (!PutNamed(dataTree_, where)) continue;
        if (c.refused || !c.installable) {
            try {
                BuildMedium(options_);
                ADD_FAILURE() << "a medium was built";
            } catch (const MediumError& e) {
                EXPECT_NE(std::string(e.what()).find(Culprit(where)), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.refused ? "the update program refuses" : "even in the shortest destination"),
                          std::string::npos)
                    << e.what();
            }
            EXPECT_FALSE(fs::exists(options_.outDir));
        } else {
            EXPECT_NO_THROW(BuildMedium(options_));
            EXPECT_TRUE(Lists(ReadSum(Out("MEDIUM.SUM")), ListedPath(where)));
        }
        RemoveNamed(dataTree_, where);
    }
}

// The same names put into a built medium by hand: the list is not written anew, the old one stays.
TEST_F(MediumNamesRefused, InAMediumWhoseListIsWrittenAnew)
{
    BuildMedium(options_);
    const fs::path mediumData = options_.outDir / "data";
    for (const NameCase& c : NameCases()) {
        SCOPED_TRACE(c.where.substr(0, 40));
        std::string onMedium = c.where;
        try {
            onMedium = MediumFileName(fs::u8path(c.where)).u8string();
        } catch (const std::exception&) {
            // A name this host cannot convert: PutNamed passes it over.
        }
        std::string before;
        ReadSum(Out("MEDIUM.SUM"), &before);
        if (!PutNamed(mediumData, onMedium)) continue;
        if (c.refused) {
            try {
                WriteManifestOfTree(options_.outDir);
                ADD_FAILURE() << "a list was written";
            } catch (const MediumError& e) {
                EXPECT_NE(std::string(e.what()).find(Culprit(onMedium)), std::string::npos) << e.what();
            }
            std::string after;
            ReadSum(Out("MEDIUM.SUM"), &after);
            EXPECT_EQ(after, before);
        } else {
            EXPECT_NO_THROW(WriteManifestOfTree(options_.outDir));
            EXPECT_TRUE(Lists(ReadSum(Out("MEDIUM.SUM")), ListedPath(c.where)));
        }
        RemoveNamed(mediumData, onMedium);
    }
}

// The program reads no line of the list longer than its limit: the builder never writes one.
TEST(ManifestLines, NoLineLongerThanTheProgramReads)
{
    const std::string digest(64, 'a');
    const std::size_t fixed = digest.size() + std::string(" 1 ").size();
    const std::string longest(kMaxManifestLineBytes - fixed, 'p');
    EXPECT_EQ(ManifestText({{digest, 1, longest}}), digest + " 1 " + longest + "\r\n");
    try {
        ManifestText({{digest, 1, "a"}, {digest, 1, longest + "q"}});
        ADD_FAILURE() << "a line of " << kMaxManifestLineBytes + 1 << " bytes was written";
    } catch (const MediumError& e) {
        EXPECT_NE(std::string(e.what()).find(longest + "q"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("4097 bytes"), std::string::npos) << e.what();
    }
}

// Reproducible bytes that do not compress to nothing.
Bytes Noise(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 7 == 0 ? 'x' : random() & 0xFF);
    return bytes;
}

// The data files are hashed and copied a block at a time; what comes out must be what the whole
// buffer gives, at the block boundaries and over several blocks.
TEST_F(MediumBuild, FilesAreHashedAndCopiedInBlocksAsTheWholeBufferGives)
{
    const std::size_t sizes[] = {0, 1, kFileBlockSize - 1, kFileBlockSize, kFileBlockSize + 1, 3 * kFileBlockSize + 12345};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const Bytes bytes = Noise(size, static_cast<unsigned>(size));
        const fs::path relative = fs::u8path("data/big/file.jpg");
        Put(root_ / relative, bytes);

        const ManifestLine line = DescribeMediumFile(root_, relative);
        EXPECT_EQ(line.sha256, HashBytesSha256(bytes.data(), bytes.size()));
        EXPECT_EQ(line.size, size);
        EXPECT_EQ(line.path, "data\\big\\file.jpg");

        std::size_t largest = 0;
        EXPECT_EQ(ReadFileInBlocks(root_ / relative,
                                   [&](const std::uint8_t*, std::size_t n) { largest = std::max(largest, n); }),
                  size);
        EXPECT_LE(largest, kFileBlockSize);

        EXPECT_EQ(CopyFileInBlocks(root_ / relative, root_ / "copy" / "file.jpg"), size);
        EXPECT_EQ(ReadFileBytes(root_ / "copy" / "file.jpg"), bytes);
    }
}

// A compressed file of several blocks: the build's check compares it piece by piece, and the list
// written anew still finds it cut short.
TEST_F(MediumBuild, ACompressedFileOfSeveralBlocksIsCheckedWhole)
{
    const Bytes bytes = Noise(2 * kFileBlockSize + 777, 5);
    Put(dataTree_ / "powders" / "big.pro", bytes);
    BuildMedium(options_);
    const Bytes packed = ReadFileBytes(Out("data/powders/big.pr_"));
    ASSERT_GT(packed.size(), kFileBlockSize);
    EXPECT_EQ(Expanded("data/powders/big.pr_").first, bytes);

    Put(Out("data/powders/big.pr_"), Bytes(packed.begin(), packed.end() - 1));
    try {
        WriteManifestOfTree(options_.outDir);
        ADD_FAILURE() << "a list was written";
    } catch (const MediumError& e) {
        EXPECT_NE(std::string(e.what()).find("big.pr_ does not expand"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace mkmedium

namespace mkmedium {
namespace {

// The listing names every file the update installs, and nothing else, with the sizes AddSizes adds up.
TEST_F(MediumBuild, ListingShowsWhatTheUpdateInstallsAndWritesNothing)
{
    options_.listOnly = true;
    const MediumSummary listed = BuildMedium(options_);
    EXPECT_FALSE(fs::exists(options_.outDir));

    std::uintmax_t total = 0;
    std::vector<std::string> paths;
    for (const InstalledFile& file : listed.installed) {
        total += file.size;
        paths.push_back(file.mediumPath);
    }
    std::sort(paths.begin(), paths.end());
    const std::vector<std::string> expected = {
        "data\\calibers\\308.vo_", "data\\drag\\g1.dr_",       "data\\pictures\\p.jpg", "data\\powders\\N150.BP_",
        "data\\powders\\n140.pr_", "data\\user\\Профиль.gp_", "data\\wind\\w.wif",     "info.txt",
        "readme.htm",              "whatsnew.txt"};
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(total, listed.addSizes);

    const std::string text = ListingText(listed);
    EXPECT_NE(text.find("data\\powders\\                data\\powders\\n140.pr_"), std::string::npos) << text;
    EXPECT_NE(text.find("compressed  " + std::to_string(fs::file_size(dataTree_ / "powders" / "n140.pro")) + " bytes"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(".txt  into the application directory    2 files"), std::string::npos) << text;
    // The rows an installation may not take say so: the listing is what every installation gets.
    const std::size_t drag = text.find("data\\drag\\g1.dr_");
    ASSERT_NE(drag, std::string::npos) << text;
    const std::string dragLine = text.substr(drag, text.find('\n', drag) - drag);
    EXPECT_NE(dragLine.find("compressed  0 bytes  (only where VR_AUX.EXE is installed)"), std::string::npos) << dragLine;
    const std::size_t powder = text.find("data\\powders\\n140.pr_");
    EXPECT_EQ(text.substr(powder, text.find('\n', powder) - powder).find("(only"), std::string::npos) << text;

    options_.listOnly = false;
    const MediumSummary built = BuildMedium(options_);
    EXPECT_EQ(built.addSizes, listed.addSizes);
    EXPECT_EQ(TotalsText(built), TotalsText(listed));
}

// The longest name the shortest destination still takes: 259 characters installed with its backup.
TEST_F(MediumBuild, InstalledPathsUpToTheLimitAreTaken)
{
    Put(dataTree_ / "powders" / (std::string(228, 'p') + ".pro"), "x");
    EXPECT_NO_THROW(BuildMedium(options_));
}

// Each case: the files an image's tree lists, and which of the wanted ones it lacks.
TEST(IsoImage, MissingFilesAreFoundByExactNameAndSize)
{
    const std::vector<ImageFile> wanted = {
        {"data\\bullets\\w27_b000.bu_", 40}, {"SETUP.LST", 12}, {"data\\calibers\\Калибр.vo_", 7}};
    struct Case {
        const char* what;
        std::vector<ImageFile> listed;
        std::vector<std::string> missing;
    };
    const Case cases[] = {
        {"all there, with and without the leading slash",
         {{"/SETUP.LST", 12}, {"data/bullets/w27_b000.bu_", 40}, {"/data/calibers/Калибр.vo_", 7}},
         {}},
        {"a name in another letter case",
         {{"/SETUP.LST", 12}, {"/DATA/BULLETS/W27_B000.BU_", 40}, {"/data/calibers/Калибр.vo_", 7}},
         {"data\\bullets\\w27_b000.bu_"}},
        {"a file of another size",
         {{"/SETUP.LST", 12}, {"/data/bullets/w27_b000.bu_", 40}, {"/data/calibers/Калибр.vo_", 0}},
         {"data\\calibers\\Калибр.vo_"}},
        {"an empty tree", {}, {"data\\bullets\\w27_b000.bu_", "SETUP.LST", "data\\calibers\\Калибр.vo_"}},
    };
    for (const Case& c : cases) EXPECT_EQ(MissingFromImage(wanted, c.listed), c.missing) << c.what;
}

TEST(IsoImage, ListingsOfBothTreesAreRead)
{
    const std::string xorriso =
        "-r-xr-xr-x    1 0        0               5 Dec 30 22:49 '/SETUP.LST'\n"
        "-r-xr-xr-x    1 0        0      4294967296 Jan  2  2024 '/data/calibers/Калибр 7,62×54 мм R.vo_'\n"
        "-r-xr-xr-x    1 0        0               1 Dec 30 22:49 '/it'\"'\"'s 5 Dec.txt'\n"
        "Drive current: -indev 'stdio:/tmp/x.iso'\n";
    const std::vector<ImageFile> joliet = ParseXorrisoListing(xorriso);
    ASSERT_EQ(joliet.size(), 3u);
    EXPECT_EQ(joliet[0].path, "/SETUP.LST");
    EXPECT_EQ(joliet[0].size, 5u);
    EXPECT_EQ(joliet[1].path, "/data/calibers/Калибр 7,62×54 мм R.vo_");
    EXPECT_EQ(joliet[1].size, 4294967296u);
    EXPECT_EQ(joliet[2].path, "/it's 5 Dec.txt");

    // The archive's own block names the image; a folder has no size.
    const std::string sevenZip =
        "Listing archive: /dev/fd/3\n\n--\nPath = /dev/fd/3\nType = Udf\nPhysical Size = 933888\n\n"
        "----------\nPath = SETUP.LST\nFolder = -\nSize = 5\nPacked Size = 2048\n\n"
        "Path = data\nFolder = +\nSize = \nPacked Size = \n\n"
        "Path = data/user/Größe = Übung.gp_\nFolder = -\nSize = 12\nCreated = \n";
    const std::vector<ImageFile> udf = Parse7zListing(sevenZip);
    ASSERT_EQ(udf.size(), 2u);
    EXPECT_EQ(udf[0].path, "SETUP.LST");
    EXPECT_EQ(udf[0].size, 5u);
    EXPECT_EQ(udf[1].path, "data/user/Größe = Übung.gp_");
    EXPECT_EQ(udf[1].size, 12u);
}

// Sectors from 16 on, by their identifiers; an empty one is a sector of zeros.
TEST(IsoImage, UdfIsRecognisedByItsVolumeRecognitionSequence)
{
    struct Case {
        std::vector<std::string> sectors;
        bool udf;
    };
    const Case cases[] = {
        {{"CD001", "CD001", "CD001", "BEA01", "NSR02", "TEA01"}, true},
        {{"CD001", "CD001", "BEA01", "NSR03", "TEA01"}, true},
        {{"CD001", "CD001", "CD001"}, false},                  // ISO 9660 and Joliet alone
        {{"CD001", "BEA01", "TEA01"}, false},                  // an extended area with no NSR
        {{"CD001", "NSR02", "BEA01", "TEA01"}, false},         // NSR outside the extended area
        {{"CD001", "CD001", "", "BEA01", "NSR02"}, false},     // the sequence ends at the blank sector
    };
    const fs::path image = fs::temp_directory_path() / ("mkmedium-vrs-" + std::to_string(std::random_device{}()) + ".iso");
    for (const Case& c : cases) {
        Bytes bytes(16 * 2048 + (c.sectors.size() + 1) * 2048, 0);
        for (std::size_t i = 0; i < c.sectors.size(); ++i) {
            const std::size_t at = (16 + i) * 2048;
            for (std::size_t k = 0; k < c.sectors[i].size(); ++k) bytes[at + 1 + k] = std::uint8_t(c.sectors[i][k]);
            if (!c.sectors[i].empty()) bytes[at + 6] = 1;
        }
        WriteFileBytes(image, bytes);
        std::string layout;
        for (const std::string& s : c.sectors) layout += (s.empty() ? "-" : s) + " ";
        EXPECT_EQ(HasUdfVolumeRecognition(image), c.udf) << layout;
    }
    // A file shorter than sector 16 has none.
    WriteFileBytes(image, Bytes(1000, 0));
    EXPECT_FALSE(HasUdfVolumeRecognition(image));
    fs::remove(image);
}

#ifndef _WIN32
// The full path of a tool on PATH, or empty.
std::string ToolOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return "";
}

bool ImageToolsInstalled()
{
    return !ToolOnPath("genisoimage").empty() && !ToolOnPath("xorriso").empty() && !ToolOnPath("7z").empty();
}

// PATH for one test, put back afterwards.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& value) : old_(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::string old_;
};

void PutScript(const fs::path& path, const std::string& body)
{
    Put(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
}

class IsoImageBuild : public MediumBuild {
protected:
    void SetUp() override
    {
        MediumBuild::SetUp();
        if (!ImageToolsInstalled()) GTEST_SKIP() << "genisoimage, xorriso or 7z is not installed";
        // A German name and a Cyrillic one, and a deep path the builder would not make itself.
        Put(dataTree_ / "calibers" / fs::u8path("Калибр 7,62×54 мм R.vol"), "x");
        Put(dataTree_ / "user" / fs::u8path("Größe Übung.gpy"), "Schießübung");
        BuildMedium(options_);
        Put(Out("data/pictures/a/b/c/d/e/f/g/" + std::string(60, 'p') + ".jpg"), Bytes(5000, 7));
        WriteManifestOfTree(options_.outDir);
        image_ = root_ / "medium.iso";
        // Every file of the medium is checked, once.
        for (const auto& entry : fs::recursive_directory_iterator(options_.outDir)) checked_ += entry.is_regular_file();
    }

    // What WriteIsoImage said; empty when it made the image.
    std::string Refusal()
    {
        try {
            WriteIsoImage(options_.outDir, image_);
        } catch (const MediumError& e) {
            return e.what();
        }
        return "";
    }

    fs::path image_;
    std::size_t checked_ = 0;
};

// Both trees hold every listed name in full and with its size.
TEST_F(IsoImageBuild, BothTreesHoldEveryListedNameInFull)
{
    EXPECT_EQ(WriteIsoImage(options_.outDir, image_), checked_);
    EXPECT_TRUE(HasUdfVolumeRecognition(image_));
    const std::vector<std::pair<std::string, std::vector<ImageFile>>> trees = {
        {"Joliet", ListJolietTree(image_)}, {"UDF", ListUdfTree(image_)}};
    for (const auto& [tree, listed] : trees) {
        std::map<std::string, std::uintmax_t> sizes;
        for (const ImageFile& file : listed) sizes[file.path.substr(file.path.front() == '/')] = file.size;
        EXPECT_EQ(sizes.size(), checked_) << tree;
        EXPECT_TRUE(sizes.count("data/calibers/Калибр 7,62×54 мм R.vo_")) << tree;
        EXPECT_EQ(sizes["data/user/Größe Übung.gp_"], fs::file_size(Out("data/user/Größe Übung.gp_"))) << tree;
        EXPECT_EQ(sizes["data/pictures/a/b/c/d/e/f/g/" + std::string(60, 'p') + ".jpg"], 5000u) << tree;
        EXPECT_EQ(sizes["KUPDATE.EXE"], 6u) << tree;
    }

    // A name longer than the Joliet tree holds is caught there first, and no image is left.
    const std::string longName = "data\\calibers\\" + std::string(120, 'c') + ".vo_";
    Put(Out("data/calibers/" + std::string(120, 'c') + ".vo_"), CompressSzdd(FromText("x"), 'l'));
    WriteManifestOfTree(options_.outDir);
    EXPECT_EQ(Refusal(), DisplayPath(image_) + " was removed: its Joliet tree lacks " + longName +
                             " under its full name and size (missing there: 1 of " + std::to_string(checked_ + 1) +
                             " files checked)");
    EXPECT_FALSE(fs::exists(image_));
}

// A tree that lacks a file or holds it with another size, by a stand-in for the tool that lists it.
TEST_F(IsoImageBuild, ATreeLackingAFileIsRefused)
{
    struct Case {
        const char* tool;
        const char* filter;  // sed script applied to the real tool's listing
        std::string message;
    };
    const std::string german = "data\\user\\Größe Übung.gp_";
    const std::string cyrillic = "data\\calibers\\Калибр 7,62×54 мм R.vo_";
    const Case cases[] = {
        {"7z", "/^Path = data\\/user\\/Gr/d", "its UDF tree lacks " + german},
        {"7z", "/^Path = data\\/calibers\\/К/{n;n;s/^Size = .*/Size = 2/}", "its UDF tree lacks " + cyrillic},
        {"xorriso", "/Калибр/d", "its Joliet tree lacks " + cyrillic},
    };
    const fs::path standIns = root_ / "stand-in";
    for (const Case& c : cases) {
        const std::string real = ToolOnPath(c.tool);
        PutScript(standIns / c.tool, "'" + real + "' \"$@\" | sed '" + c.filter + "'");
        std::string message;
        {
            ScopedPath path(standIns.string() + ":" + std::getenv("PATH"));
            message = Refusal();
        }
        EXPECT_EQ(message, DisplayPath(image_) + " was removed: " + c.message +
                               " under its full name and size (missing there: 1 of " + std::to_string(checked_) +
                               " files checked)")
            << c.tool << " " << c.filter;
        EXPECT_FALSE(fs::exists(image_)) << c.tool;
        fs::remove(standIns / c.tool);
    }
}

// An image without the UDF recognition sequence has no UDF tree for any reader, whatever 7z lists.
TEST_F(IsoImageBuild, AnImageWithoutUdfIsRefused)
{
    const fs::path standIns = root_ / "stand-in";
    // xorriso writes the same image with no UDF: it takes the same options but -udf.
    PutScript(standIns / "genisoimage",
              "for a; do shift; [ \"$a\" = -udf ] || set -- \"$@\" \"$a\"; done\n"
              "exec '" + ToolOnPath("xorriso") + "' -as mkisofs \"$@\"");
    ScopedPath path(standIns.string() + ":" + std::getenv("PATH"));
    EXPECT_EQ(Refusal(), DisplayPath(image_) +
                             " was removed: it has no UDF volume recognition sequence (BEA01 and NSR02 or NSR03 from "
                             "sector 16 on), so no reader would find its UDF tree");
    EXPECT_FALSE(fs::exists(image_));
}

// Each tool missing in turn: the message names the Debian package, and no image is left.
TEST_F(IsoImageBuild, AMissingToolNamesItsPackage)
{
    const std::vector<std::pair<std::string, std::string>> tools = {
        {"genisoimage", "genisoimage"}, {"xorriso", "xorriso"}, {"7z", "p7zip-full"}};
    for (const auto& [missing, package] : tools) {
        const fs::path dir = root_ / ("without-" + missing);
        fs::create_directories(dir);
        for (const auto& [tool, unused] : tools)
            if (tool != missing) fs::create_symlink(ToolOnPath(tool), dir / tool);
        std::string message;
        {
            ScopedPath path(dir.string());
            message = Refusal();
        }
        EXPECT_EQ(message, missing + " was not found: the image needs Debian's " + package +
                               " (scripts/deps.sh installs it)");
        EXPECT_FALSE(fs::exists(image_)) << missing;
    }
}

// Paths that a shell or the tools would take for something else are only paths.
TEST_F(IsoImageBuild, PathsAreOnlyPaths)
{
    const fs::path odd = root_ / "-it's $(touch pwned) *[1] a=b";
    fs::create_directories(odd);
    fs::rename(options_.outDir, odd / "-medium");
    const fs::path image = odd / "-out 'x' *.iso";
    EXPECT_EQ(WriteIsoImage(odd / "-medium", image), checked_);
    EXPECT_TRUE(fs::is_regular_file(image));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(odd / "pwned"));
}
#endif

}  // namespace
}  // namespace mkmedium
