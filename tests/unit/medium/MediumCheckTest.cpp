// The medium's list of contents: read as the builder writes it, and the medium checked against it
// before the update changes anything.
#include <gtest/gtest.h>

#include <functional>
#include <windows.h>

#include <algorithm>
#include <cctype>

#include "core/Sha256.h"
#include "core/TextKeys.h"
#include "Manifest.h"
#include "MediumBuilder.h"
#include "TestSupport.h"
#include "dataupdate/Containment.h"
#include "dataupdate/DataUpdate.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"
#include "install/MediumCheck.h"
#include "platform/FileHash.h"

namespace {

// A seam that does one thing while the first box is up: the user repairs, takes out or puts back the
// medium before answering.
class FirstBoxSeam : public ScriptedSeam {
public:
    std::function<void()> onFirst;
    int Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) override {
        if (onFirst) {
            onFirst();
            onFirst = nullptr;
        }
        return ScriptedSeam::Ask(kind, text, style, title);
    }
};

const std::string kDigestA(64, 'a');

// ---- Reading the list ----

TEST(ParseManifest, ReadsWhatTheBuilderWritesAndWhatAnEditorMightMakeOfIt) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::wstring> paths;
        std::vector<uint64_t> sizes;
    };
    const Case cases[] = {
        {"CR LF", kDigestA + " 12 SETUP.LST\r\n" + kDigestA + " 0 data\\drag\\g1.dr_\r\n",
         {L"SETUP.LST", L"data\\drag\\g1.dr_"}, {12, 0}},
        {"LF", kDigestA + " 12 SETUP.LST\n" + kDigestA + " 18446744073709551615 big\n", {L"SETUP.LST", L"big"},
         {12, UINT64_MAX}},
        {"last line without line end", kDigestA + " 1 a\r\n" + kDigestA + " 2 b", {L"a", L"b"}, {1, 2}},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF" + kDigestA + " 3 a", {L"a"}, {3}},
        {"blanks and non-ASCII in the path",
         kDigestA + " 7 data\\user\\\xD0\x9F\xD1\x80\xD0\xBE\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C 2.gp_\r\n",
         {L"data\\user\\\x041F\x0440\x043E\x0444\x0438\x043B\x044C 2.gp_"}, {7}},
        {"a character outside the basic plane", kDigestA + " 1 \xF0\x9F\x98\x80.txt", {L"\xD83D\xDE00.txt"}, {1}},
        {"a path of 259 characters", kDigestA + " 1 data\\" + std::string(254, 'p'),
         {L"data\\" + std::wstring(254, L'p')}, {1}},
        {"names near the devices", kDigestA + " 1 COM10.txt\n" + kDigestA + " 1 console.txt\n" + kDigestA + " 1 lpt.x",
         {L"COM10.txt", L"console.txt", L"lpt.x"}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manifest m;
        size_t bad = 99;
        ASSERT_TRUE(ParseManifest(c.text, m, &bad));
        EXPECT_EQ(bad, 0u);
        ASSERT_EQ(m.entries.size(), c.paths.size());
        for (size_t i = 0; i < c.paths.size(); ++i) {
            EXPECT_EQ(m.entries[i].path, c.paths[i]);
            EXPECT_EQ(m.entries[i].size, c.sizes[i]);
            EXPECT_EQ(m.entries[i].sha256, kDigestA);
        }
    }
}

TEST(ParseManifest, RefusesAMalformedLineAndNamesIt) {
    const std::string good = kDigestA + " 1 ok\r\n";
    struct Case {
        const char* name;
        std::string text;
        size_t badLine;
    };
    const Case cases[] = {
        {"empty file", "", 1},
        {"only a line end", "\r\n", 1},
        {"blank line inside", good + "\r\n" + good, 2},
        {"upper-case hex", good + std::string(64, 'A') + " 1 x\r\n", 2},
        {"63 digits", std::string(63, 'a') + " 1 x\r\n", 1},
        {"not hex", std::string(63, 'a') + "g 1 x", 1},
        {"no size", kDigestA + " x\r\n", 1},
        {"two blanks", kDigestA + "  1 x\r\n", 1},
        {"signed size", kDigestA + " -1 x\r\n", 1},
        {"size beyond 64 bits", kDigestA + " 18446744073709551616 x\r\n", 1},
        {"no path", kDigestA + " 1 \r\n", 1},
        {"absolute path", good + kDigestA + " 1 C:\\x\r\n", 2},
        {"path from the root", kDigestA + " 1 \\x\r\n", 1},
        {"path out of the medium", kDigestA + " 1 data\\..\\..\\x\r\n", 1},
        {"slash", kDigestA + " 1 data/x\r\n", 1},
        {"empty element", kDigestA + " 1 data\\\\x\r\n", 1},
        {"not UTF-8", kDigestA + " 1 \xFC" "ber.txt\r\n", 1},
        {"overlong UTF-8", kDigestA + " 1 \xC0\xAF.txt\r\n", 1},
        {"named twice, letter case aside", good + good + kDigestA + " 2 OK\r\n", 2},
        {"cut inside a line", good + std::string(40, 'a'), 2},
        // Opening any of these opens a device, whose read may wait for ever.
        {"a device name", good + kDigestA + " 1 AUX.txt\r\n", 2},
        {"a device name in letters of any case, deeper down", kDigestA + " 1 data\\powders\\cOm1.pr_\r\n", 1},
        {"a device name as a directory", kDigestA + " 1 nul\\x.txt\r\n", 1},
        {"a path of 260 characters", kDigestA + " 1 data\\" + std::string(255, 'p') + "\r\n", 1},
        {"a line of 5000 bytes", good + kDigestA + " 1 x" + std::string(5000 - 68, ' ') + "\r\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manifest m;
        size_t bad = 0;
        EXPECT_FALSE(ParseManifest(c.text, m, &bad));
        EXPECT_EQ(bad, c.badLine);
        EXPECT_TRUE(m.entries.empty());
    }
}

// ---- A medium as the builder lays it out ----

namespace fs = std::filesystem;

// A medium built by the medium builder into a scratch folder, with a run pointed at it.

// The builder takes only a language file with every text the program shows (each with the
// placeholders the program fills in it).
std::string CompleteLanguageFile() {
    std::string text = "[message]\r\n";
    for (const TextKey& entry : kTextKeys) {
        for (const wchar_t* c = entry.key; *c; ++c) text += static_cast<char>(*c);
        text += "=Text";
        for (const wchar_t* c = entry.placeholders; *c; ++c) text += c[0] == L'|' ? std::string(" |") : std::string(1, static_cast<char>(*c));
        text += "\r\n";
    }
    return text;
}

class BuiltMedium : public ::testing::Test {
protected:
    // The installation a case updates, without a backup, as the run's roots: nothing outside it is touched.
    static void UseInstallation(const std::wstring& install) {
        UpdatePlaces places;
        places.appDir = places.dataRoot = install;
        std::wstring redirected;
        SettleRoots(places, redirected);
    }

    void SetUp() override {
        PrepareRun(dir,
                   L"resMEDIUMDAMAGED=The medium is damaged (|1 files):\r\n"
                   L"resNOTUPDATEDMORE=... and |1 more.\r\n"
                   L"resLBLCHECKFILE=Checking:\r\n"
                   L"resLBLDESTFILE=Destination file:\r\n"
                   L"resINTERRUPTED=|1 was interrupted.\r\n"
                   L"resCANRUN=Run |1 again later.\r\n"
                   L"resCANTWRITE=Cannot write\r\n"
                   L"resLOG_FILECOPIED=copied\r\n"
                   L"resLOG_FILEUPTODATE=up to date\r\n"
                   L"resCANNOTREADSRC=Cannot read the source.\r\n"
                   L"resNOINSTALL=It was not installed.\r\n"
                   L"resCANTOPEN=Cannot open:\r\n",
                   L"Kestroval", L"Kestroval Setup", L"Kestroval Messages");
        ResetMediumCheck();
        const std::wstring t = dir / L"template\\";
        WriteFileBytes(t + L"SETUP.LST", "[Setup]\r\nTitle=Kestroval 3.7 Data\r\nAddSizes=70000000\r\n");
        WriteFileBytes(t + L"kupdata.eng", CompleteLanguageFile());
        WriteFileBytes(t + L"lan\\eula.eng", "Licence agreement\r\n");
        WriteFileBytes(t + L"readme.txt", "Read me\r\n");
        const std::wstring d = dir / L"data\\data\\";
        WriteFileBytes(d + L"powders\\n140.pro", std::string(3000, 'p') + "[Powder]\r\nName=N140\r\n");
        WriteFileBytes(d + L"powders\\varget.pro", "[Powder]\r\nName=Varget\r\n");
        WriteFileBytes(d + L"pictures\\rifle.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(5000, 'j'));
        WriteFileBytes(d + L"user\\\x041F\x0440\x043E\x0444\x0438\x043B\x044C.gpy", "profile");
        WriteFileBytes(dir / L"bin\\KUPDATE.EXE", "MZ program");
        WriteFileBytes(dir / L"bin\\KUSUPP.DLL", "MZ library");
        mkmedium::MediumOptions o;
        o.templateDir = fs::path(t);
        o.dataDir = fs::path(dir / L"data");
        o.exe = fs::path(dir / L"bin\\KUPDATE.EXE");
        o.dll = fs::path(dir / L"bin\\KUSUPP.DLL");
        o.outDir = fs::path(dir / L"medium");
        mkmedium::BuildMedium(o);

        RunContext& c = TestRun();
        c.settings.SourceDir = dir / L"medium\\";
        c.settings.SetupListPath = c.settings.SourceDir + L"SETUP.LST";
        c.settings.AgreementFileName = L"eula.eng";
        c.progress.BytesExpected = 1000;
    }
    void TearDown() override { ResetMediumCheck(); }

    std::wstring Medium(const std::wstring& rel) const { return TestRun().settings.SourceDir + rel; }

    Manifest ReadList() const {
        std::string bytes;
        EXPECT_EQ(ReadWholeFile(Medium(L"MEDIUM.SUM"), bytes), WholeFileRead::Read);
        Manifest m;
        size_t bad = 0;
        EXPECT_TRUE(ParseManifest(bytes, m, &bad)) << "line " << bad;
        return m;
    }

    ScratchDir dir;
    ScriptedSeam seam;
    CatchProgramEnd catchEnd;
};

TEST_F(BuiltMedium, ListOfTheBuilderReadsBackAndTheWholeMediumPasses) {
    Manifest m = ReadList();
    std::vector<std::wstring> paths;
    for (const ManifestEntry& e : m.entries) paths.push_back(e.path);
    const std::vector<std::wstring> expected = {
        L"data\\pictures\\rifle.jpg", L"data\\powders\\n140.pr_", L"data\\powders\\varget.pr_",
        L"data\\user\\\x041F\x0440\x043E\x0444\x0438\x043B\x044C.gp_", L"kupdata.eng", L"KUSUPP.DLL",
        L"lan\\eula.eng", L"readme.txt", L"SETUP.LST"};
    EXPECT_EQ(paths, expected);

    uint64_t lastDone = 0, total = 0;
    std::vector<std::wstring> shown;
    MediumList list;
    EXPECT_TRUE(FindDamagedFiles(TestRun().settings.SourceDir, list, [&](const std::wstring& path, uint64_t done, uint64_t all) {
                    EXPECT_GE(done, lastDone);
                    lastDone = done;
                    total = all;
                    if (!path.empty() && (shown.empty() || shown.back() != path)) shown.push_back(path);
                }).empty());
    EXPECT_EQ(lastDone, total);
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_EQ(shown.front(), Medium(expected.front()));
    // What the run keeps of the list: every listed path, letter case aside, and no other.
    EXPECT_TRUE(list.present && list.whole);
    EXPECT_EQ(list.files.size(), expected.size());
    for (const std::wstring& p : expected) EXPECT_TRUE(list.Lists(p));
    EXPECT_TRUE(list.Lists(L"DATA\\POWDERS\\N140.PR_"));
    for (const wchar_t* p : {L"data\\powders\\n140.pro", L"data\\powders", L"n140.pr_", L"MEDIUM.SUM"})
        EXPECT_FALSE(list.Lists(p));
}

// What the install compares a medium file with is read back from the list the check read, which stays
// held: no one writes it meanwhile, and a list opened again (its handle gone with a disc taken out and
// put back) is used only when it is the same list.
TEST_F(BuiltMedium, TheInstallReadsEachEntryBackFromTheHeldList) {
    MediumList list;
    ASSERT_TRUE(FindDamagedFiles(TestRun().settings.SourceDir, list, nullptr).empty());
    const std::string readme = ReadFileBytes(Medium(L"readme.txt"));
    const std::string user = ReadFileBytes(Medium(L"data\\user\\\x041F\x0440\x043E\x0444\x0438\x043B\x044C.gp_"));
    ListedFile f;
    ASSERT_TRUE(list.Find(L"README.TXT", f));
    EXPECT_EQ(f.size, readme.size());
    EXPECT_EQ(Sha256Hex(f.sha256), HashBytesSha256(readme.data(), readme.size()));
    ASSERT_TRUE(list.Find(L"data\\user\\\x041F\x0440\x043E\x0444\x0438\x043B\x044C.gp_", f));
    EXPECT_EQ(Sha256Hex(f.sha256), HashBytesSha256(user.data(), user.size()));
    EXPECT_FALSE(list.Find(L"readme.pro", f));

    HANDLE writer = CreateFileW(Medium(L"MEDIUM.SUM").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);

    const std::string original = ReadFileBytes(Medium(L"MEDIUM.SUM"));
    list.file.Close();
    EXPECT_FALSE(list.Find(L"readme.txt", f));
    // One digit of the first entry's digest changed: not the list the check read.
    std::string changed = original;
    const size_t firstEntry = changed.find('\n') + 1;
    changed[firstEntry] = changed[firstEntry] == '0' ? '1' : '0';
    WriteFileBytes(Medium(L"MEDIUM.SUM"), changed);
    EXPECT_FALSE(list.Reopen());
    EXPECT_FALSE(list.Find(L"readme.txt", f));
    WriteFileBytes(Medium(L"MEDIUM.SUM"), original);
    EXPECT_TRUE(list.Reopen());
    ASSERT_TRUE(list.Find(L"readme.txt", f));
    EXPECT_EQ(f.size, readme.size());
}

// Each fault of the medium on its own: exactly the file concerned is named.
TEST_F(BuiltMedium, CheckNamesTheDamagedFile) {
    struct Fault {
        const char* name;
        std::wstring path;
        std::function<void(const std::wstring&)> make;
    };
    const Fault faults[] = {
        {"one byte of a compressed file, its length kept", L"data\\powders\\n140.pr_",
         [](const std::wstring& p) {
             std::string b = ReadFileBytes(p);
             b[b.size() / 2] ^= 0x01;
             WriteFileBytes(p, b);
         }},
        {"a plain file that reads back empty", L"readme.txt", [](const std::wstring& p) { WriteFileBytes(p, ""); }},
        {"a picture cut short", L"data\\pictures\\rifle.jpg",
         [](const std::wstring& p) { WriteFileBytes(p, ReadFileBytes(p).substr(0, 100)); }},
        {"a missing file", L"data\\powders\\varget.pr_", [](const std::wstring& p) { DeleteFileW(p.c_str()); }},
        {"a directory in the place of a file", L"lan\\eula.eng",
         [](const std::wstring& p) {
             DeleteFileW(p.c_str());
             CreateDirectoryW(p.c_str(), nullptr);
         }},
    };
    MediumList list;
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        const std::wstring path = Medium(f.path);
        const std::string original = ReadFileBytes(path);
        f.make(path);
        EXPECT_EQ(FindDamagedFiles(TestRun().settings.SourceDir, list, nullptr), std::vector<std::wstring>{f.path});
        RemoveDirectoryW(path.c_str());
        WriteFileBytes(path, original);
        EXPECT_TRUE(FindDamagedFiles(TestRun().settings.SourceDir, list, nullptr).empty());
    }
}

// Read from its file, the list is held to the same rules as its text: a path named twice, or a line
// that is no entry at its end, makes it no list of this medium, and nothing of it is kept.
TEST_F(BuiltMedium, ListFileNamingAPathTwiceOrEndingBadlyIsDamaged) {
    const std::string list = ReadFileBytes(Medium(L"MEDIUM.SUM"));
    // The first entry comes after the list's header line.
    const size_t start = list.find("\r\n") + 2;
    const size_t eol = list.find("\r\n", start);
    std::string first = list.substr(start, eol + 2 - start);
    for (char& ch : first) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::string sameAgain = list.substr(start, eol + 2 - start).substr(0, 65) + first.substr(65);
    for (const std::string& text : {list + sameAgain, list + "not an entry"}) {
        WriteFileBytes(Medium(L"MEDIUM.SUM"), text);
        MediumList read;
        EXPECT_EQ(FindDamagedFiles(TestRun().settings.SourceDir, read, nullptr), std::vector<std::wstring>{L"MEDIUM.SUM"});
        EXPECT_TRUE(read.present);
        EXPECT_FALSE(read.whole);
        EXPECT_FALSE(read.Lists(L"SETUP.LST"));
    }
}

// A list with a line of a megabyte is damaged like any other that is no list, and the reading stops
// at that line; a device-named file the list names is never opened (the check would wait on it).
TEST_F(BuiltMedium, ListWithAHugeLineOrADeviceNameIsDamaged) {
    const std::string list = ReadFileBytes(Medium(L"MEDIUM.SUM"));
    const std::string withDevice = list + kDigestA + " 0 COM1.txt\r\n";
    for (const std::string& text : {list + std::string(1u << 20, 'a') + "\r\n", withDevice}) {
        WriteFileBytes(Medium(L"MEDIUM.SUM"), text);
        MediumList read;
        int progress = 0;
        EXPECT_EQ(FindDamagedFiles(TestRun().settings.SourceDir, read, [&](const std::wstring&, uint64_t, uint64_t) { ++progress; }),
                  std::vector<std::wstring>{L"MEDIUM.SUM"});
        EXPECT_EQ(progress, 0) << "no file is read from a list that is no list";
        EXPECT_TRUE(read.present);
        EXPECT_FALSE(read.whole);
    }
}

TEST_F(BuiltMedium, MessageNamesTwentyFilesAndCountsTheRest) {
    std::vector<std::wstring> damaged;
    for (int i = 1; i <= 23; ++i) damaged.push_back(L"data\\f" + std::to_wstring(i));
    const std::wstring text = MediumDamagedMessage(L"D:\\", damaged);
    std::wstring expected = L"The medium is damaged (23 files):\n\n";
    for (int i = 1; i <= 20; ++i) expected += (i > 1 ? L"\n" : L"") + std::wstring(L"D:\\data\\f") + std::to_wstring(i);
    expected += L"\n... and 3 more.";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(MediumDamagedMessage(L"D:\\", {L"a"}), L"The medium is damaged (1 files):\n\nD:\\a");
}

// ---- In the run ----

TEST_F(BuiltMedium, DamageIsReportedUntilRetryFindsTheMediumRepaired) {
    const std::wstring compressed = Medium(L"data\\powders\\n140.pr_");
    const std::string good = ReadFileBytes(compressed);
    std::string flipped = good;
    flipped[40] ^= 0x20;
    WriteFileBytes(compressed, flipped);
    WriteFileBytes(Medium(L"readme.txt"), "");

    // The user cleans the disc between the first message and the Retry: the scripted seam repairs the
    // files when it is asked the first time.
    FirstBoxSeam repairing;
    const std::string readme = "Read me\r\n";
    repairing.onFirst = [&] {
        WriteFileBytes(compressed, good);
        WriteFileBytes(Medium(L"readme.txt"), readme);
    };
    repairing.Answer(kAnswerRetry);
    CheckMediumBeforeUpdate();

    ASSERT_EQ(repairing.asked.size(), 1u);
    EXPECT_EQ(repairing.asked[0].text, L"The medium is damaged (2 files):\n\n" + Medium(L"data\\powders\\n140.pr_") +
                                           L"\n" + Medium(L"readme.txt"));
    EXPECT_EQ(repairing.asked[0].style, kStyleRetryCancel + kIconExclamation);
    EXPECT_EQ(repairing.asked[0].title, L"Kestroval Messages");
    EXPECT_TRUE(MediumListAllows(Medium(L"data\\powders\\"), L"n140.pr_"));
}

// The list gone at the Retry (the medium taken out to be cleaned) is the medium away, not a medium made
// before lists: the file swapped meanwhile must not be let through unchecked.
TEST_F(BuiltMedium, ListSeenOnceThenGoneIsDamageNotAMediumWithoutOne) {
    const std::wstring compressed = Medium(L"data\\powders\\n140.pr_");
    const std::string good = ReadFileBytes(compressed);
    WriteFileBytes(compressed, good.substr(0, good.size() - 1));
    FirstBoxSeam taking;
    taking.onFirst = [&] { DeleteFileW(Medium(L"MEDIUM.SUM").c_str()); };
    taking.Answer(kAnswerRetry);
    taking.Answer(kAnswerCancel);
    EXPECT_THROW(CheckMediumBeforeUpdate(), ProgramEnded);
    ASSERT_GE(taking.asked.size(), 2u);
    EXPECT_EQ(taking.asked[1].text, L"The medium is damaged (1 files):\n\n" + Medium(L"MEDIUM.SUM"));
    EXPECT_FALSE(MediumListAllows(Medium(L"data\\powders\\"), L"n140.pr_"));
}

// The medium taken away after the check: a data directory it held is asked about with the path (Abort,
// Retry, Ignore), never passed over. Retry once it is back installs its files; Ignore lists every one of
// them as not updated. With the list and without it (then the directories seen at the check count).
TEST_F(BuiltMedium, DataDirectoryGoneDuringTheUpdateIsAskedAboutAndItsFilesListed) {
    const struct {
        bool withList;
        int answer;
    } cases[] = {{true, kAnswerIgnore}, {true, kAnswerRetry}, {false, kAnswerIgnore}, {false, kAnswerRetry}};
    const std::wstring powders = Medium(L"data\\powders\\");
    const std::wstring away = Medium(L"data\\powders.away");
    const std::string list = ReadFileBytes(Medium(L"MEDIUM.SUM"));
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.withList << " answer " << c.answer);
        ResetMediumCheck();
        TestRun().progress.NotUpdated.clear();
        if (c.withList) WriteFileBytes(Medium(L"MEDIUM.SUM"), list);
        else DeleteFileW(Medium(L"MEDIUM.SUM").c_str());
        FirstBoxSeam asked;
        CheckMediumBeforeUpdate();
        ASSERT_TRUE(asked.asked.empty());
        ASSERT_TRUE(MoveFileW(std::wstring(powders, 0, powders.size() - 1).c_str(), away.c_str()));
        if (c.answer == kAnswerRetry)
            asked.onFirst = [&] { MoveFileW(away.c_str(), std::wstring(powders, 0, powders.size() - 1).c_str()); };
        asked.Answer(c.answer);
        const std::wstring install = dir / (L"install" + std::to_wstring(++round) + L"\\");
        UseInstallation(install);
        collect_inSrc_andCopy_toDest(powders, install + L"data\\powders\\", L"", L".pro", L".pr_");
        ASSERT_FALSE(asked.asked.empty());
        EXPECT_EQ(asked.asked[0].text, L"Cannot open:\n\n" + powders);
        EXPECT_EQ(asked.asked[0].style, kExclamationAbortRetryIgnore);
        EXPECT_EQ(asked.asked[0].title, L"Kestroval Messages");
        std::vector<std::wstring> notUpdated = TestRun().progress.NotUpdated;
        std::sort(notUpdated.begin(), notUpdated.end());
        if (c.answer == kAnswerRetry) {
            EXPECT_EQ(asked.asked.size(), 1u);
            EXPECT_TRUE(notUpdated.empty());
            EXPECT_EQ(ReadFileBytes(install + L"data\\powders\\varget.pro"), "[Powder]\r\nName=Varget\r\n");
        } else {
            EXPECT_EQ(notUpdated, (std::vector<std::wstring>{install + L"data\\powders\\n140.pro",
                                                             install + L"data\\powders\\varget.pro"}));
            MoveFileW(away.c_str(), std::wstring(powders, 0, powders.size() - 1).c_str());
        }
    }
}

// A listed file gone from its directory by its turn: the names of the type are read back from the held
// list, and the one gone is among the files not updated; the others are installed.
TEST_F(BuiltMedium, ListedFileGoneBeforeItsTurnIsNamedAsNotUpdated) {
    CheckMediumBeforeUpdate();
    ASSERT_TRUE(seam.asked.empty());
    const std::wstring gone = Medium(L"data\\powders\\varget.pr_");
    const std::wstring away = Medium(L"varget.away");
    ASSERT_TRUE(MoveFileW(gone.c_str(), away.c_str()));
    UseInstallation(dir / L"install\\");
    const std::wstring install = dir / L"install\\data\\powders\\";
    collect_inSrc_andCopy_toDest(Medium(L"data\\powders\\"), install, L"", L".pro", L".pr_");
    EXPECT_EQ(TestRun().progress.NotUpdated, std::vector<std::wstring>{install + L"varget.pro"});
    EXPECT_EQ(ReadFileBytes(install + L"n140.pro").empty(), false);
    MoveFileW(away.c_str(), gone.c_str());
}

TEST_F(BuiltMedium, CancelEndsTheRunAsTheUsersQuitWithoutAnotherQuestion) {
    WriteFileBytes(Medium(L"MEDIUM.SUM"), "");
    seam.Answer(kAnswerCancel);
    try {
        CheckMediumBeforeUpdate();
        FAIL() << "the run went on";
    } catch (const ProgramEnded&) {
    }
    ASSERT_EQ(seam.asked.size(), 2u);
    EXPECT_EQ(seam.asked[0].text, L"The medium is damaged (1 files):\n\n" + Medium(L"MEDIUM.SUM"));
    // Message I, and no quit question before it.
    EXPECT_EQ(seam.asked[1].text, L"Kestroval was interrupted.\n\nRun Kestroval again later.");
    EXPECT_EQ(seam.asked[1].style, kIconInformation);
}

// A list that is there but cannot be read is no proof, and no sign of an old medium either.
TEST_F(BuiltMedium, ListThatCannotBeReadIsReportedNotTakenForAnOldMedium) {
    HANDLE held = CreateFileW(Medium(L"MEDIUM.SUM").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    seam.Answer(kAnswerCancel);
    EXPECT_THROW(CheckMediumBeforeUpdate(), ProgramEnded);
    CloseHandle(held);
    ASSERT_FALSE(seam.asked.empty());
    EXPECT_EQ(seam.asked[0].text, L"The medium is damaged (1 files):\n\n" + Medium(L"MEDIUM.SUM"));
}

TEST_F(BuiltMedium, AListThatLeavesOutAFileTheRunNeedsDescribesAnotherMedium) {
    std::string list = ReadFileBytes(Medium(L"MEDIUM.SUM"));
    const size_t at = list.find(" lan\\eula.eng\r\n");
    ASSERT_NE(at, std::string::npos);
    const size_t lineStart = list.rfind("\r\n", at) + 2;
    list.erase(lineStart, at + 15 - lineStart);
    WriteFileBytes(Medium(L"MEDIUM.SUM"), list);
    seam.Answer(kAnswerCancel);
    EXPECT_THROW(CheckMediumBeforeUpdate(), ProgramEnded);
    ASSERT_FALSE(seam.asked.empty());
    EXPECT_EQ(seam.asked[0].text, L"The medium is damaged (1 files):\n\n" + Medium(L"lan\\eula.eng"));
}

TEST_F(BuiltMedium, WithoutAListTheRunGoesOnAndEveryFileMayBeInstalled) {
    DeleteFileW(Medium(L"MEDIUM.SUM").c_str());
    WriteFileBytes(Medium(L"readme.txt"), "");  // nothing to compare it with: the guard's checks remain
    CheckMediumBeforeUpdate();
    EXPECT_TRUE(seam.asked.empty());
    EXPECT_TRUE(MediumListAllows(Medium(L"data\\powders\\"), L"anything.pr_"));
}

// A file the list does not name is left off the installation and named among the files not updated;
// the listed ones beside it are installed.
TEST_F(BuiltMedium, UnlistedFileIsNotInstalledAndIsNamedAsNotUpdated) {
    WriteFileBytes(Medium(L"data\\powders\\extra.pr_"), ReadFileBytes(Medium(L"data\\powders\\varget.pr_")));
    CheckMediumBeforeUpdate();
    EXPECT_TRUE(seam.asked.empty());
    EXPECT_FALSE(MediumListAllows(Medium(L"data\\powders\\"), L"extra.pr_"));
    EXPECT_TRUE(MediumListAllows(Medium(L"data\\powders\\"), L"VARGET.PR_"));

    // The installation the run updates, without a backup: nothing outside it is touched.
    UseInstallation(dir / L"install\\");
    const std::wstring install = dir / L"install\\data\\powders\\";
    collect_inSrc_andCopy_toDest(Medium(L"data\\powders\\"), install, L"",
                                 L".pro", L".pr_");
    EXPECT_EQ(ReadFileBytes(install + L"varget.pro"), "[Powder]\r\nName=Varget\r\n");
    EXPECT_EQ(ReadFileBytes(install + L"n140.pro"), std::string(3000, 'p') + "[Powder]\r\nName=N140\r\n");
    EXPECT_FALSE(FileExists(install + L"extra.pro"));
    EXPECT_EQ(TestRun().progress.NotUpdated, std::vector<std::wstring>{install + L"extra.pro"});
    EXPECT_TRUE(seam.asked.empty());
}

// A file under a device name is not a file of the medium: it is not installed, with or without a list
// (opening it would open the device), and is named among the files not updated.
TEST_F(BuiltMedium, DeviceNamedFileIsNotInstalledAndIsNamedAsNotUpdated) {
    DeleteFileW(Medium(L"MEDIUM.SUM").c_str());
    CheckMediumBeforeUpdate();
    const std::wstring powders = Medium(L"data\\powders\\");
    // Under the long-path prefix the name is taken as it is, so the file can be made at all.
    for (const wchar_t* name : {L"nul.pr_", L"Aux.pr_"})
        WriteFileBytes(L"\\\\?\\" + powders + name, ReadFileBytes(powders + L"varget.pr_"));

    UseInstallation(dir / L"install\\");
    const std::wstring install = dir / L"install\\data\\powders\\";
    collect_inSrc_andCopy_toDest(powders, install, L"", L".pro", L".pr_");
    EXPECT_EQ(ReadFileBytes(install + L"varget.pro"), "[Powder]\r\nName=Varget\r\n");
    std::vector<std::wstring> notUpdated = TestRun().progress.NotUpdated;
    std::sort(notUpdated.begin(), notUpdated.end());
    EXPECT_EQ(notUpdated, (std::vector<std::wstring>{install + L"Aux.pro", install + L"nul.pro"}));
    EXPECT_TRUE(seam.asked.empty());
}

// A compressed file cut short by hand and a list that vouches for it all the same (written by hand, or
// by a builder that did not expand what it listed): the list proves the bytes, not that they expand.
// The check lets the medium through, and the install guard, which reads every compressed source through
// itself whatever the list says, refuses the file as on a medium without a list: the installed file
// stays and is named as not updated.
TEST_F(BuiltMedium, AListedFileThatExpandsShortIsStillRefusedByTheGuard) {
    const std::wstring cut = Medium(L"data\\powders\\n140.pr_");
    const std::string sound = ReadFileBytes(cut);
    WriteFileBytes(cut, sound.substr(0, sound.size() - 3));
    {
        std::string list = ReadFileBytes(Medium(L"MEDIUM.SUM"));
        const size_t at = list.find(" data\\powders\\n140.pr_\r\n");
        ASSERT_NE(at, std::string::npos);
        const size_t before = list.rfind("\r\n", at);
        const size_t lineStart = before == std::string::npos ? 0 : before + 2;
        const size_t lineEnd = list.find("\r\n", at) + 2;
        const fs::path medium(TestRun().settings.SourceDir);
        list.replace(lineStart, lineEnd - lineStart,
                     mkmedium::ManifestText({mkmedium::DescribeMediumFile(medium, fs::path("data/powders/n140.pr_"))}));
        WriteFileBytes(Medium(L"MEDIUM.SUM"), list);
    }
    CheckMediumBeforeUpdate();
    ASSERT_TRUE(seam.asked.empty());
    EXPECT_TRUE(MediumListAllows(Medium(L"data\\powders\\"), L"n140.pr_"));

    // The installation the run updates, without a backup: nothing outside it is touched.
    UseInstallation(dir / L"install\\");
    const std::wstring install = dir / L"install\\data\\powders\\";
    WriteFileBytes(install + L"n140.pro", "installed edition");
    collect_inSrc_andCopy_toDest(Medium(L"data\\powders\\"), install, L"",
                                 L".pro", L".pr_");
    EXPECT_EQ(ReadFileBytes(install + L"n140.pro"), "installed edition");
    EXPECT_EQ(ReadFileBytes(install + L"varget.pro"), "[Powder]\r\nName=Varget\r\n");
    EXPECT_EQ(TestRun().progress.NotUpdated, std::vector<std::wstring>{install + L"n140.pro"});
    // The same two boxes as for a damaged file on a medium without a list.
    ASSERT_EQ(seam.asked.size(), 2u);
    EXPECT_EQ(seam.asked[0].text, L"Cannot read the source.It was not installed.");
    EXPECT_EQ(seam.asked[1].text, L"Cannot write n140.pro");
}

// A medium file changed after the check (the medium is a folder others can write) is read again when it
// is installed and held until the install is over: what differs from the list is reported as the damaged
// medium is and never installed; Retry after the repair installs it, Cancel ends the run.
TEST_F(BuiltMedium, FileChangedAfterTheCheckIsReportedAndNotInstalled) {
    const std::wstring src = Medium(L"data\\powders\\varget.pr_");
    const std::string original = ReadFileBytes(src);
    for (bool repair : {true, false}) {
        SCOPED_TRACE(repair);
        ResetMediumCheck();
        CheckMediumBeforeUpdate();
        ASSERT_TRUE(seam.asked.empty());
        std::string swapped = original;
        swapped.back() = static_cast<char>(swapped.back() ^ 1);  // the same size, another content
        WriteFileBytes(src, swapped);
        struct RepairingSeam : ScriptedSeam {
            std::function<void()> whileAsked;
            int Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) override {
                whileAsked();
                return ScriptedSeam::Ask(kind, text, style, title);
            }
        } boxes;
        boxes.whileAsked = [&] {
            if (repair) WriteFileBytes(src, original);
        };
        boxes.Answer(repair ? kAnswerRetry : kAnswerCancel);
        UseInstallation(dir / L"install\\");
        const std::wstring install = dir / L"install\\data\\powders\\";
        DeleteFileW((install + L"varget.pro").c_str());
        bool ended = false;
        try {
            collect_inSrc_andCopy_toDest(Medium(L"data\\powders\\"), install,
                                         L"", L".pro", L".pr_");
        } catch (const ProgramEnded&) {
            ended = true;
        }
        ASSERT_FALSE(boxes.asked.empty());
        EXPECT_EQ(boxes.asked[0].text, L"The medium is damaged (1 files):\n\n" + src);
        EXPECT_EQ(boxes.asked[0].style, kExclamationRetryCancel);
        EXPECT_EQ(boxes.asked[0].title, L"Kestroval Messages");
        EXPECT_EQ(ended, !repair);
        if (repair) EXPECT_EQ(ReadFileBytes(install + L"varget.pro"), "[Powder]\r\nName=Varget\r\n");
        else EXPECT_FALSE(FileExists(install + L"varget.pro"));
        WriteFileBytes(src, original);
    }
}

}  // namespace
