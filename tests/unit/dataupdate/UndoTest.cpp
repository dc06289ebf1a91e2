// The journal of the data update and the undo of a run that did not finish: the lines as written and
// read back (also cut off), the installation put back from a journal, and the end of a run that offers it.
#include "DataFixture.h"

#include <functional>

#include "actions/Actions.h"
#include "dataupdate/Recovery.h"
#include "dataupdate/Undo.h"
#include "dataupdate/UndoJournal.h"
#include "exit/Exit.h"
#include "platform/FileHash.h"
#include "platform/DirList.h"
#include "platform/FileOps.h"

namespace {

std::string Sha(const std::string& bytes) { return HashBytesSha256(bytes.data(), bytes.size()); }

// The journal as this run reads it: bound with the run's key.
JournalContents Parsed(const std::string& bytes) { return ParseJournal(bytes, JournalKey()); }

bool SameEntry(const JournalEntry& a, const JournalEntry& b) {
    return a.kind == b.kind && a.path == b.path && a.saved == b.saved && a.size == b.size && a.sha256 == b.sha256;
}

const JournalEntry kSample[] = {
    {JournalKind::CreatedDir, L"C:\\Программы\\Kestroval\\data\\drag\\", {}, 0, {}},
    {JournalKind::Replaced, L"C:\\Programme\\Kestroval\\data\\powders\\Pulver-ä 1.pro",
     L"C:\\Programme\\Kestroval\\BACKUP03\\data\\powders\\Pulver-ä 1.pro", 1234,
     "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"},
    {JournalKind::Replaced, L"\\\\server\\share\\Kestroval\\readme.txt", L"\\\\server\\share\\Kestroval\\BACKUP00\\readme.txt",
     0, {}},
    {JournalKind::Created, L"C:\\Программы\\Kestroval\\data\\drag\\Кривая.drg", {}, 0, {}},
    {JournalKind::Installed, L"C:\\Программы\\Kestroval\\data\\drag\\Кривая.drg", {}, 9,
     "2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7ae"},
};

std::string SampleJournal() {
    std::string bytes;
    for (const JournalEntry& e : kSample) bytes += JournalLine(e, JournalKey());
    return bytes;
}

TEST(UndoJournalTest, EveryKindOfLineReadsBackAsWritten) {
    std::string bytes = SampleJournal() + JournalLine({JournalKind::Finished, {}, {}, 0, {}}, JournalKey());
    EXPECT_NE(bytes.find("REPLACED\tC:\\Programme\\Kestroval\\data\\powders\\Pulver-\xC3\xA4 1.pro\t"), std::string::npos);
    EXPECT_NE(bytes.find("\t0\t-\t"), std::string::npos);  // no hash service: "-"
    const JournalContents read = Parsed(bytes);
    EXPECT_FALSE(read.cut);
    EXPECT_TRUE(read.finished);
    EXPECT_FALSE(read.undone);
    ASSERT_EQ(read.entries.size(), std::size(kSample));
    for (size_t i = 0; i < std::size(kSample); ++i) EXPECT_TRUE(SameEntry(read.entries[i], kSample[i])) << i;

    EXPECT_TRUE(Parsed(bytes + JournalLine({JournalKind::Undone, {}, {}, 0, {}}, JournalKey())).undone);
}

// Cut at every byte (inside a multi-byte character too): only the lines that are whole count.
TEST(UndoJournalTest, JournalCutOffKeepsOnlyWholeLines) {
    const std::string bytes = SampleJournal();
    std::vector<size_t> lineEnds;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') lineEnds.push_back(i + 1);
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        size_t whole = 0;
        while (whole < lineEnds.size() && lineEnds[whole] <= cut) ++whole;
        const JournalContents read = Parsed(bytes.substr(0, cut));
        ASSERT_EQ(read.entries.size(), whole) << "cut at " << cut;
        for (size_t i = 0; i < whole; ++i) EXPECT_TRUE(SameEntry(read.entries[i], kSample[i])) << cut;
        const bool atLineEnd = cut == 0 || (whole > 0 && lineEnds[whole - 1] == cut);
        EXPECT_EQ(read.cut, !atLineEnd) << "cut at " << cut;
    }
}

// What a power cut or a damaged disk leaves: reading stops at the first line that is not an entry.
TEST(UndoJournalTest, LineThatIsNoEntryEndsTheReading) {
    const std::string first = JournalLine(kSample[0], JournalKey());
    const std::string last = JournalLine(kSample[3], JournalKey());
    const std::string bad[] = {
        std::string(12, '\0') + "\r\n",
        "CREATED\trelative\\path.drg\r\n",
        "CREATED\tC:\\a.drg\tC:\\b.drg\r\n",
        "REPLACED\tC:\\a.pro\tC:\\B\\a.pro\t12x\t-\r\n",
        "REPLACED\tC:\\a.pro\tC:\\B\\a.pro\t12\t9F86D081\r\n",
        "RENAMED\tC:\\a.pro\r\n",
        "CREATED\tC:\\\xC3\r\n",  // a character cut in two
    };
    for (const std::string& line : bad) {
        const JournalContents read = Parsed(first + line + last);
        EXPECT_TRUE(read.cut) << line;
        ASSERT_EQ(read.entries.size(), 1u) << line;
        EXPECT_TRUE(SameEntry(read.entries[0], kSample[0]));
    }
}

// Lines in the form of entries that the run's key did not bind: another writer's (no HMAC, or a made-up
// one), another run's (its own key), one of the run's own with a byte changed. Passed over and counted,
// and the run's lines after them are still read.
TEST(UndoJournalTest, LinesNotBoundWithTheKeyAreForeignAndPassedOver) {
    const std::string otherKey(32, '\x5a');
    const JournalEntry victim{JournalKind::Created, L"C:\\windows\\system32\\victim3.dll", {}, 0, {}};
    std::string changed = JournalLine(kSample[3], JournalKey());
    const size_t at = changed.find("Kestroval");
    ASSERT_NE(at, std::string::npos);
    changed[at] = 'k';
    std::string plain = JournalLine(victim, JournalKey());
    plain.erase(plain.rfind('\t'));  // as a journal without bound lines wrote it
    const std::string foreign[] = {
        plain + "\r\n",
        plain + "\t" + std::string(64, '0') + "\r\n",
        JournalLine(victim, otherKey),
        JournalLine(kSample[1], otherKey),
        changed,
        "FINISHED\r\n",
    };
    std::string bytes = JournalLine(kSample[0], JournalKey());
    for (const std::string& line : foreign) bytes += line;
    bytes += JournalLine(kSample[3], JournalKey());
    const JournalContents read = Parsed(bytes);
    EXPECT_FALSE(read.cut);
    EXPECT_FALSE(read.finished);
    EXPECT_EQ(read.foreign, std::size(foreign));
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_TRUE(SameEntry(read.entries[0], kSample[0]));
    EXPECT_TRUE(SameEntry(read.entries[1], kSample[3]));
    // Every line of another key is foreign to this run, and this run's to the other.
    EXPECT_EQ(ParseJournal(SampleJournal(), otherKey).foreign, std::size(kSample));
    EXPECT_EQ(JournalKey().size(), 32u);
}

class UndoTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        inst = dir / L"Kestroval Ä\\";
        back = inst + L"BACKUP00\\";
        CreateDirectoryW(inst.c_str(), nullptr);
        CreateDirectoryW(back.c_str(), nullptr);
        UseInstallation(inst, back);
        ForgetJournal();
        ASSERT_EQ(StartJournal(back + L"UNDO.LST"), 0u);
    }
    // The journal is let go, so that the scratch folder can be removed.
    void TearDown() override { ForgetJournal(); }
    std::string Journal() const { return ReadFileBytes(TestRun().progress.UndoJournalPath); }
    // Lines put at the end of the journal by another writer, which the run's handle keeps out on the
    // Windows side: a Unix process under Wine.
    void AppendFromOutside(const std::string& lines) {
        const std::wstring scratch = dir / L"lines.tmp";
        WriteFileBytes(scratch, lines);
        ASSERT_EQ(RunUnixShell("cat \"$2\" >> \"$1\"", TestRun().progress.UndoJournalPath, scratch), L"");
    }

    // An installed file saved into the backup and journaled, then changed as the update would.
    void Replace(const std::wstring& rel, const std::string& before, const std::string& after) {
        WriteFileBytes(inst + rel, before);
        WriteFileBytes(back + rel, before);
        ASSERT_EQ(JournalBeforeReplacing(inst + rel, back + rel), 0u);
        WriteFileBytes(inst + rel, after);
    }
    // A file made where there was none, journaled before and after as the update does.
    void Create(const std::wstring& rel, const std::string& content) {
        ASSERT_EQ(JournalBeforeCreating(inst + rel), 0u);
        WriteFileBytes(inst + rel, content);
        ASSERT_EQ(JournalAfterCreating(inst + rel), 0u);
    }

    std::wstring inst, back;
};

TEST_F(UndoTest, WriterJournalsEachChangeWithItsSavedCopyAndTheDirectoriesItMakes) {
    WriteFileBytes(inst + L"one.pro", "old one");
    WriteFileBytes(back + L"one.pro", "old one");
    ASSERT_EQ(JournalBeforeReplacing(inst + L"one.pro", back + L"one.pro"), 0u);
    // The same file again (a second medium file of its base name): a second line, which the reader
    // passes over, since the first is the file's state before the run.
    ASSERT_EQ(JournalBeforeReplacing(inst + L"one.pro", back + L"one.pro"), 0u);
    ASSERT_EQ(JournalBeforeCreating(inst + L"data\\drag\\Кривая.drg"), 0u);
    ASSERT_EQ(JournalBeforeCreating(inst + L"data\\drag\\two.drg"), 0u);

    const JournalContents read = Parsed(Journal());
    EXPECT_FALSE(read.cut);
    ASSERT_EQ(read.entries.size(), 6u);
    const JournalEntry one{JournalKind::Replaced, inst + L"one.pro", back + L"one.pro", 7, Sha("old one")};
    EXPECT_TRUE(SameEntry(read.entries[0], one));
    EXPECT_TRUE(SameEntry(read.entries[1], one));
    EXPECT_TRUE(SameEntry(read.entries[2], {JournalKind::CreatedDir, inst + L"data\\", {}, 0, {}}));
    EXPECT_TRUE(SameEntry(read.entries[3], {JournalKind::CreatedDir, inst + L"data\\drag\\", {}, 0, {}}));
    EXPECT_TRUE(SameEntry(read.entries[4], {JournalKind::Created, inst + L"data\\drag\\Кривая.drg", {}, 0, {}}));
    EXPECT_TRUE(SameEntry(read.entries[5], {JournalKind::Created, inst + L"data\\drag\\two.drg", {}, 0, {}}));
    EXPECT_EQ(JournaledFileLines(), 4u);

    // Without a backup there is no journal, and nothing is written anywhere.
    TestRun().progress.UndoJournalPath.clear();
    EXPECT_EQ(JournalBeforeCreating(inst + L"three.drg"), 0u);
    EXPECT_EQ(JournaledFileLines(), 0u);
}

TEST_F(UndoTest, WriterRefusesWhatItCannotRecord) {
    // The saved copy is not there to be measured.
    EXPECT_NE(JournalBeforeReplacing(inst + L"one.pro", back + L"one.pro"), 0u);
    // A saved copy is measured only inside the run's backup: one elsewhere is vouched for by nobody.
    WriteFileBytes(inst + L"elsewhere.pro", "old one");
    EXPECT_EQ(JournalBeforeReplacing(inst + L"one.pro", inst + L"elsewhere.pro"), static_cast<DWORD>(ERROR_BAD_PATHNAME));
    // The backup's own hash must be one.
    EXPECT_NE(JournalBeforeReplacing(inst + L"one.pro", back + L"one.pro", 7, "not a hash"), 0u);
    EXPECT_EQ(Journal(), "");
    WriteFileBytes(back + L"one.pro", "old one");
    ASSERT_EQ(JournalBeforeReplacing(inst + L"one.pro", back + L"one.pro"), 0u);
    ASSERT_EQ(JournalBeforeReplacing(inst + L"two.pro", back + L"two.pro", 3, Sha("two")), 0u);
    ASSERT_EQ(Parsed(Journal()).entries.size(), 2u);
    EXPECT_TRUE(SameEntry(Parsed(Journal()).entries[0],
                          {JournalKind::Replaced, inst + L"one.pro", back + L"one.pro", 7, Sha("old one")}));
    EXPECT_TRUE(SameEntry(Parsed(Journal()).entries[1],
                          {JournalKind::Replaced, inst + L"two.pro", back + L"two.pro", 3, Sha("two")}));
    ForgetJournal();
    EXPECT_TRUE(DeleteFileW((back + L"UNDO.LST").c_str()));
    // Its key goes with it: a run starts its journal in a backup directory it has just made.
    EXPECT_TRUE(DeleteFileW((back + L"UNDO.KEY").c_str()));
    // The journal's directory is gone.
    EXPECT_NE(StartJournal(dir / L"gone\\UNDO.LST"), 0u);
    EXPECT_NE(JournalBeforeCreating(inst + L"two.pro"), 0u);
    EXPECT_EQ(JournaledFileLines(), 0u);
    // Nor anywhere but in a backup directory of the run.
    EXPECT_NE(StartJournal(inst + L"UNDO.LST"), 0u);
    EXPECT_FALSE(FileExists(inst + L"UNDO.LST"));

    // Paths its lines would not give back as they are: an undo could not find the file again.
    ASSERT_EQ(StartJournal(back + L"UNDO.LST"), 0u);
    WriteFileBytes(back + L"one.pro", "old one");
    const std::wstring unpaired = inst + L"half \xD800 pair.pro";
    const std::wstring reversed = inst + L"\xDC00\xD800.pro";
    const std::wstring tab = inst + L"tab\t.pro";
    for (const std::wstring& path : {unpaired, reversed, tab}) {
        EXPECT_EQ(JournalBeforeCreating(path), static_cast<DWORD>(ERROR_INVALID_NAME));
        EXPECT_EQ(JournalBeforeReplacing(path, back + L"one.pro"), static_cast<DWORD>(ERROR_INVALID_NAME));
    }
    EXPECT_EQ(JournalBeforeCreatingDirectory(inst + L"\xD800\\"), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_EQ(Journal(), "");
    EXPECT_EQ(JournaledFileLines(), 0u);
    // A pair is a character like any other.
    EXPECT_EQ(JournalBeforeCreating(inst + L"\xD83D\xDE00.pro"), 0u);
    EXPECT_EQ(Parsed(Journal()).entries.back().path, inst + L"\xD83D\xDE00.pro");
}

TEST_F(UndoTest, UndoPutsBackReplacedFilesAndRemovesCreatedOnes) {
    Replace(L"one.pro", "old one", "new one!");
    Replace(L"kept.pro", "newer than the medium's", "newer than the medium's");
    WriteFileBytes(inst + L"ro.pro", "old read-only");
    SetFileAttributesW((inst + L"ro.pro").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(CopyFileW((inst + L"ro.pro").c_str(), (back + L"ro.pro").c_str(), FALSE));
    ASSERT_EQ(JournalBeforeReplacing(inst + L"ro.pro", back + L"ro.pro"), 0u);
    SetFileAttributesW((inst + L"ro.pro").c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteFileBytes(inst + L"ro.pro", "new");
    Create(L"data\\drag\\Кривая.drg", "new curve");
    Create(L"data\\wind\\w.wif", "new wind");
    WriteFileBytes(inst + L"data\\wind\\mine.wif", "the user's, made during the run");
    WriteFileBytes(inst + L"mine.txt", "the user's");

    const UndoResult undo = UndoRunJournal();

    EXPECT_TRUE(undo.journalRead);
    EXPECT_TRUE(undo.notRestored.empty());
    EXPECT_EQ(undo.fileLines, 5u);
    EXPECT_EQ(ReadFileBytes(inst + L"one.pro"), "old one");
    EXPECT_EQ(ReadFileBytes(inst + L"kept.pro"), "newer than the medium's");
    EXPECT_EQ(ReadFileBytes(inst + L"ro.pro"), "old read-only");
    EXPECT_TRUE(GetFileAttributesW((inst + L"ro.pro").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(FileExists(inst + L"data\\drag\\Кривая.drg"));
    EXPECT_FALSE(DirExists(inst + L"data\\drag"));
    EXPECT_FALSE(FileExists(inst + L"data\\wind\\w.wif"));
    EXPECT_EQ(ReadFileBytes(inst + L"data\\wind\\mine.wif"), "the user's, made during the run");
    EXPECT_EQ(ReadFileBytes(inst + L"mine.txt"), "the user's");
    // The saved copies stay for the user; nothing temporary is left beside the files put back.
    EXPECT_EQ(ReadFileBytes(back + L"one.pro"), "old one");
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((inst + L"kuu*").c_str(), &fd);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
    SetFileAttributesW((inst + L"ro.pro").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW((back + L"ro.pro").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A saved copy that is not the journaled one is never put back: the file keeps what it has and is listed.
TEST_F(UndoTest, SavedCopyThatDoesNotMatchIsNotPutBack) {
    Replace(L"same size.pro", "old one", "new one");
    WriteFileBytes(back + L"same size.pro", "OLD ONE");
    Replace(L"other size.pro", "old two", "new two");
    WriteFileBytes(back + L"other size.pro", "old two, longer");
    Replace(L"gone.pro", "old three", "new three");
    DeleteFileW((back + L"gone.pro").c_str());
    Replace(L"sound.pro", "old four", "new four");

    const UndoResult undo = UndoRunJournal();

    EXPECT_EQ(undo.notRestored,
              (std::vector<std::wstring>{inst + L"same size.pro", inst + L"other size.pro", inst + L"gone.pro"}));
    EXPECT_EQ(ReadFileBytes(inst + L"same size.pro"), "new one");
    EXPECT_EQ(ReadFileBytes(inst + L"other size.pro"), "new two");
    EXPECT_EQ(ReadFileBytes(inst + L"gone.pro"), "new three");
    EXPECT_EQ(ReadFileBytes(inst + L"sound.pro"), "old four");
}

// The first entry of a file is its state before the run; a last line cut off was never acted on.
TEST_F(UndoTest, FirstEntryOfAFileCountsAndACutLineIsNotActedOn) {
    Create(L"a.pro", "made by the run");
    WriteFileBytes(back + L"a.pro", "made by the run");
    ASSERT_EQ(JournalBeforeReplacing(inst + L"a.pro", back + L"a.pro"), 0u);
    WriteFileBytes(inst + L"b.pro", "there before");
    // The line the run was writing when the machine stopped.
    const std::string cut = JournalLine({JournalKind::Created, inst + L"b.pro", {}, 0, {}}, JournalKey());
    AppendFromOutside(cut.substr(0, cut.size() - 2));

    const UndoResult undo = UndoRunJournal();

    EXPECT_TRUE(undo.notRestored.empty());
    EXPECT_FALSE(FileExists(inst + L"a.pro"));
    EXPECT_EQ(ReadFileBytes(inst + L"b.pro"), "there before");
}

// The journal is made new and held: a name taken before the backup directory is made (a file of
// lines, a link to a file elsewhere) is never opened, and nothing else may write, rename or delete the
// journal while the run holds it.
TEST_F(UndoTest, JournalIsMadeNewAndHeldAgainstOtherWriters) {
    const std::wstring journal = back + L"UNDO.LST";
    HANDLE writer = CreateFileW(journal.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_FALSE(DeleteFileW(journal.c_str()));
    EXPECT_FALSE(MoveFileW(journal.c_str(), (back + L"moved.lst").c_str()));
    // Others may read it.
    Create(L"a.pro", "made by the run");
    EXPECT_EQ(Parsed(Journal()).entries.size(), 2u);

    const std::wstring victim = dir / L"outside\\victim.txt";
    WriteFileBytes(victim, "not the journal");
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a file of lines", [&] { WriteFileBytes(journal, JournalLine({JournalKind::Created, victim, {}, 0, {}}, JournalKey())); }},
        {"a link", [&] { ASSERT_EQ(MakeUnixSymlink(victim, journal), L""); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ForgetJournal();
        ASSERT_TRUE(DeleteFileW(journal.c_str()));
        k.plant();
        EXPECT_EQ(StartJournal(journal), static_cast<DWORD>(ERROR_FILE_EXISTS));
        EXPECT_NE(JournalBeforeCreating(inst + L"b.pro"), 0u);
        EXPECT_EQ(JournaledFileLines(), 0u);
        EXPECT_EQ(ReadFileBytes(victim), "not the journal");
        // Nothing is read back from a journal the run did not make.
        EXPECT_FALSE(UndoRunJournal().journalRead);
        EXPECT_TRUE(FileExists(victim));
    }
    ForgetJournal();
    DeleteFileW(journal.c_str());
}

// Lines another writer adds in the form of entries, however well made (a saved copy that matches,
// paths outside the installation, the user's own files), are not acted on and are counted; the run's
// own changes are all undone.
TEST_F(UndoTest, LinesNotWrittenByTheRunAreNotActedOn) {
    Replace(L"one.pro", "old one", "new one");
    const std::wstring outside = dir / L"outside\\";
    WriteFileBytes(outside + L"victim3.dll", "system file");
    WriteFileBytes(outside + L"victim4.dll", "system file");
    WriteFileBytes(inst + L"data\\user\\myloads.gpy", "the user's own loads");
    const std::string otherKey(32, '\x01');
    auto unbound = [](const JournalEntry& e) {
        std::string line = JournalLine(e, JournalKey());
        return line.substr(0, line.rfind('\t')) + "\r\n";
    };
    // The run's own line for another file, with one byte changed to name the user's.
    std::string changed = JournalLine({JournalKind::Created, inst + L"data\\user\\myloads.gpz", {}, 0, {}}, JournalKey());
    changed[changed.find(".gpz") + 3] = 'y';
    const std::string lines[] = {
        unbound({JournalKind::Created, outside + L"victim3.dll", {}, 0, {}}),
        unbound({JournalKind::Replaced, outside + L"victim4.dll", back + L"one.pro", 7, Sha("old one")}),
        JournalLine({JournalKind::Created, inst + L"data\\user\\myloads.gpy", {}, 0, {}}, otherKey),
        JournalLine({JournalKind::Replaced, inst + L"one.pro", back + L"one.pro", 7, Sha("old one")}, otherKey),
        changed,
    };
    std::string all;
    for (const std::string& line : lines) all += line;
    AppendFromOutside(all);

    const UndoResult undo = UndoRunJournal();

    EXPECT_TRUE(undo.journalRead);
    EXPECT_TRUE(undo.notRestored.empty());
    EXPECT_EQ(undo.foreign, std::size(lines));
    EXPECT_EQ(undo.fileLines, 1u);
    EXPECT_EQ(ReadFileBytes(inst + L"one.pro"), "old one");
    EXPECT_EQ(ReadFileBytes(outside + L"victim3.dll"), "system file");
    EXPECT_EQ(ReadFileBytes(outside + L"victim4.dll"), "system file");
    EXPECT_EQ(ReadFileBytes(inst + L"data\\user\\myloads.gpy"), "the user's own loads");
}

// The run's own lines too are acted on only inside the roots: an installed file outside the
// installation, a saved copy outside the backup, are left alone and listed.
TEST_F(UndoTest, OnlyPathsInsideTheRootsAreActedOn) {
    const std::wstring outside = dir / L"outside\\";
    WriteFileBytes(outside + L"victim.dll", "system file");
    WriteFileBytes(back + L"saved.pro", "old bytes");
    ASSERT_EQ(JournalBeforeReplacing(outside + L"victim.dll", back + L"saved.pro"), 0u);
    WriteFileBytes(outside + L"copy.pro", "old bytes");
    WriteFileBytes(inst + L"inside.pro", "new bytes");
    ASSERT_EQ(JournalBeforeReplacing(inst + L"inside.pro", outside + L"copy.pro", 9, Sha("old bytes")), 0u);
    ASSERT_EQ(JournalBeforeCreating(outside + L"made.dll"), 0u);
    WriteFileBytes(outside + L"made.dll", "made");

    const UndoResult undo = UndoRunJournal();

    EXPECT_EQ(undo.notRestored,
              (std::vector<std::wstring>{outside + L"victim.dll", inst + L"inside.pro", outside + L"made.dll"}));
    EXPECT_EQ(ReadFileBytes(outside + L"victim.dll"), "system file");
    EXPECT_EQ(ReadFileBytes(inst + L"inside.pro"), "new bytes");
    EXPECT_EQ(ReadFileBytes(outside + L"made.dll"), "made");
}

// A file the run made is deleted only while it is exactly what the run installed there.
TEST_F(UndoTest, CreatedFileIsDeletedOnlyWhileItIsWhatTheRunInstalled) {
    Create(L"sound.pro", "as installed");
    Create(L"changed.pro", "as installed");
    WriteFileBytes(inst + L"changed.pro", "the user's since");
    // The run stopped between the install and its line.
    ASSERT_EQ(JournalBeforeCreating(inst + L"unconfirmed.pro"), 0u);
    WriteFileBytes(inst + L"unconfirmed.pro", "whose?");
    Create(L"gone.pro", "as installed");
    DeleteFileW((inst + L"gone.pro").c_str());
    // A second install over a file of the run: its last INSTALLED line counts.
    Create(L"twice.pro", "first install");
    WriteFileBytes(back + L"twice.pro", "first install");
    ASSERT_EQ(JournalBeforeReplacing(inst + L"twice.pro", back + L"twice.pro"), 0u);
    WriteFileBytes(inst + L"twice.pro", "second install");
    ASSERT_EQ(JournalAfterCreating(inst + L"twice.pro"), 0u);
    // A file the run did not create gets no INSTALLED line.
    WriteFileBytes(inst + L"theirs.pro", "the user's");
    ASSERT_EQ(JournalAfterCreating(inst + L"theirs.pro"), 0u);

    const UndoResult undo = UndoRunJournal();

    EXPECT_EQ(undo.notRestored, (std::vector<std::wstring>{inst + L"changed.pro", inst + L"unconfirmed.pro"}));
    EXPECT_FALSE(FileExists(inst + L"sound.pro"));
    EXPECT_FALSE(FileExists(inst + L"twice.pro"));
    EXPECT_EQ(ReadFileBytes(inst + L"changed.pro"), "the user's since");
    EXPECT_EQ(ReadFileBytes(inst + L"unconfirmed.pro"), "whose?");
    EXPECT_EQ(ReadFileBytes(inst + L"theirs.pro"), "the user's");
    EXPECT_EQ(Parsed(Journal()).entries.size(), 11u);  // 6 CREATED or REPLACED, 5 INSTALLED
}

// A data directory moved aside and a link to elsewhere put in its place before the undo: nothing is
// written or deleted through it, also where the files there are copies of what the run had put back or
// installed, and its files are named as not put back.
TEST_F(UndoTest, DirectoryRepointedBeforeTheUndoIsNotActedThrough) {
    Replace(L"data\\powders\\p.pro", "old powder", "new powder");
    Create(L"data\\powders\\n.pro", "new file");
    Replace(L"data\\bullets\\b.bul", "old bullet", "new bullet");
    const std::wstring outside = dir / L"outside\\powders\\";
    WriteFileBytes(outside + L"p.pro", "new powder");
    WriteFileBytes(outside + L"n.pro", "new file");
    ASSERT_TRUE(MoveFileW((inst + L"data\\powders").c_str(), (dir / L"aside").c_str()));
    ASSERT_EQ(MakeUnixSymlink(outside, inst + L"data\\powders"), L"");

    const UndoResult undo = UndoRunJournal();

    EXPECT_EQ(undo.notRestored,
              (std::vector<std::wstring>{inst + L"data\\powders\\p.pro", inst + L"data\\powders\\n.pro"}));
    EXPECT_EQ(ReadFileBytes(outside + L"p.pro"), "new powder");
    EXPECT_EQ(ReadFileBytes(outside + L"n.pro"), "new file");
    EXPECT_EQ(ReadFileBytes(inst + L"data\\bullets\\b.bul"), "old bullet");
    EXPECT_EQ(ReadFileBytes(dir / L"aside\\p.pro"), "new powder");
    // The link itself, not what it leads to, is what the scratch folder's removal must meet.
    RunUnixShell("rm \"$1\"", inst + L"data\\powders");
}

// A file with a second name (a hard link to a file elsewhere) is not written over.
TEST_F(UndoTest, FileWithASecondNameIsNotOverwritten) {
    Replace(L"p.pro", "old powder", "new powder");
    const std::wstring outside = dir / L"outside\\victim.dll";
    WriteFileBytes(outside, "system file");
    ASSERT_TRUE(DeleteFileW((inst + L"p.pro").c_str()));
    ASSERT_TRUE(CreateHardLinkW((inst + L"p.pro").c_str(), outside.c_str(), nullptr));

    const UndoResult undo = UndoRunJournal();

    EXPECT_EQ(undo.notRestored, (std::vector<std::wstring>{inst + L"p.pro"}));
    EXPECT_EQ(ReadFileBytes(outside), "system file");
}

// The end of a run in the middle of the data update, through the whole path: the files saved and
// journaled by the update itself, the question at the end, the closing message.
class UnfinishedEndTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        PrepareRun(dir,
                   L"resASKEXIT=Quit the update?\r\n"
                   L"resINTERRUPTED=|1 was interrupted.\r\nresCANRUN=Run it again later.\r\n"
                   L"resERROR=|1 failed.\r\nresSUCCESS=|1 is up to date.\r\n"
                   L"resLOG_FILECOPIED=copied\r\nresLOG_FILEUPTODATE=up to date\r\n"
                   L"resUNDO=Changed so far: |1. Put it back?\r\n"
                   L"resUNDONE=Put back; the backup stays in |1.\r\n"
                   L"resUNDOINCOMPLETE=Not all put back; the backup stays in |1. Not put back:\r\n"
                   L"resUNDOFOREIGN=|1 lines were not the run's and were ignored.\r\n"
                   L"resNOTUPDATEDMORE=and |1 more.\r\n"
                   L"resPARTIAL=Already updated: |1.\r\n"
                   L"resUNDOLISTFAILED=No room in |1, so not replaced.\r\n"
                   L"resUNDOLEFT=Copy them back from there or run it again.\r\n"
                   L"resCANRUNAGAIN=Run |1 again whenever you like.\r\n"
                   L"resERRORENDED=|1 stopped on an error.\r\n"
                   L"resWARNIGNORE=Ignoring may harm the installation.\r\n"
                   L"resCANTWRITE=Cannot write\r\n",
                   L"Kestroval", L"Kestroval Setup", L"Kestroval");
        TestRun().progress.BytesExpected = 1000000;
        med = dir / L"med\\";
        inst = dir / L"inst\\";
        back = inst + L"BACKUP00\\";
        for (const std::wstring& d : {med, inst, back}) CreateDirectoryW(d.c_str(), nullptr);
        UseInstallation(inst, back);
        // Each case of a table is a run of its own, with a backup directory as new as a run's.
        ForgetJournal();
        DeleteFileW((back + L"UNDO.LST").c_str());
        DeleteFileW((back + L"UNDO.KEY").c_str());
        DeleteFileW((back + L"one.txt").c_str());
        // What a case before that was not undone left of its update.
        DeleteFileW((inst + L"two.txt").c_str());
        DeleteFileW((inst + L"drag\\three.drg").c_str());
        RemoveDirectoryW((inst + L"drag").c_str());
        ForgetSavedCopies();
        WriteFileBytes(med + L"one.txt", "new one");
        WriteFileBytes(med + L"two.txt", "new two");
        WriteFileBytes(med + L"drag\\three.drg", "new three");
        WriteFileBytes(inst + L"one.txt", "old one");
        WriteFileBytes(inst + L"mine.txt", "the user's");
    }

    void TearDown() override { ForgetJournal(); }

    // The update of two file types, the second into a directory the installation does not have yet.
    void Update(bool backup) {
        if (backup) {
            ASSERT_EQ(StartJournal(back + L"UNDO.LST"), 0u);
        }
        // Without a backup no type has a backup directory.
        const std::wstring backdir = backup ? back : std::wstring();
        collect_inSrc_andCopy_toDest(med, inst, backdir, L".txt", L".txt");
        collect_inSrc_andCopy_toDest(med + L"drag\\", inst + L"drag\\", backup ? back + L"drag\\" : std::wstring(), L".drg",
                                     L".drg");
        ASSERT_EQ(TestRun().progress.DataFilesChanged, 3);
        ASSERT_EQ(ReadFileBytes(inst + L"one.txt"), "new one");
        seam.asked.clear();
    }
    ExitReason End(ExitReason reason) {
        try {
            ExitUpdate(nullptr, reason);
        } catch (const ProgramEnded& e) {
            return static_cast<ExitReason>(e.reason);
        }
        return static_cast<ExitReason>(-1);
    }
    void ExpectAsBefore() {
        EXPECT_EQ(ReadFileBytes(inst + L"one.txt"), "old one");
        EXPECT_FALSE(FileExists(inst + L"two.txt"));
        EXPECT_FALSE(DirExists(inst + L"drag"));
        EXPECT_EQ(ReadFileBytes(inst + L"mine.txt"), "the user's");
        EXPECT_EQ(ReadFileBytes(back + L"one.txt"), "old one");
    }
    void ExpectUpdated() {
        EXPECT_EQ(ReadFileBytes(inst + L"one.txt"), "new one");
        EXPECT_EQ(ReadFileBytes(inst + L"two.txt"), "new two");
        EXPECT_EQ(ReadFileBytes(inst + L"drag\\three.drg"), "new three");
    }
    std::wstring Question() const { return L"Changed so far: 3. Put it back?"; }
    std::wstring Interrupted() const { return L"Kestroval was interrupted.\n\nRun it again later."; }
    // The undo that left `listed` out: in the result window, with what to do about them.
    // After a quit the undo answered Yes to, when everything was put back.
    std::wstring Undone(const std::wstring& between = L"") const {
        return L"Kestroval was interrupted.\n\nPut back; the backup stays in " + back + L"." + between +
               L"\n\nRun Kestroval again whenever you like.";
    }
    std::wstring Incomplete(const std::wstring& listed) const {
        return L"Kestroval was interrupted.\n\nNot all put back; the backup stays in " + back + L". Not put back:" +
               listed + L"\n\nCopy them back from there or run it again.";
    }

    std::wstring med, inst, back;
};

TEST_F(UnfinishedEndTest, EveryUnfinishedEndOffersTheUndoAndYesPutsTheInstallationBack) {
    struct Case {
        ExitReason reason;
        std::vector<int> answers;  // before the undo question
        std::wstring ended;
        int icon;
    };
    // After a complete undo nothing is left to complete: the closing box says how the run ended, that
    // the installation is as before, and that the update can be run again; the error icon only after
    // an error.
    const Case cases[] = {
        {ExitReason::AskToQuit, {kAnswerYes}, L"Kestroval was interrupted.", kIconInformation},
        {ExitReason::FailedAskToQuit, {kAnswerYes}, L"Kestroval was interrupted.", kIconInformation},
        {ExitReason::Failed, {}, L"Kestroval stopped on an error.", kIconStop},
        {ExitReason::UserChoseToQuit, {}, L"Kestroval was interrupted.", kIconInformation},
    };
    for (const Case& k : cases) {
        SetUp();
        Update(true);
        for (int a : k.answers) seam.Answer(a);
        seam.Answer(kAnswerYes);
        EXPECT_EQ(End(k.reason), k.reason);

        ASSERT_EQ(seam.asked.size(), k.answers.size() + 2) << static_cast<int>(k.reason);
        const AskedBox& question = seam.asked[k.answers.size()];
        EXPECT_EQ(question.text, Question()) << static_cast<int>(k.reason);
        EXPECT_EQ(question.style, kStyleYesNo + kIconQuestion) << static_cast<int>(k.reason);  // Yes is the default
        EXPECT_EQ(question.title, L"Kestroval Setup");
        EXPECT_EQ(seam.asked.back().text, k.ended + L"\n\nPut back; the backup stays in " + back +
                                              L".\n\nRun Kestroval again whenever you like.")
            << static_cast<int>(k.reason);
        EXPECT_EQ(seam.asked.back().style, k.icon) << static_cast<int>(k.reason);
        EXPECT_EQ(seam.asked.back().kind, BoxKind::Message) << static_cast<int>(k.reason);
        ExpectAsBefore();
        const JournalContents journal = Parsed(ReadFileBytes(back + L"UNDO.LST"));
        EXPECT_TRUE(journal.undone && !journal.finished && !journal.cut) << static_cast<int>(k.reason);
    }
}

TEST_F(UnfinishedEndTest, NoKeepsTheRunAsItEndedAndTheJournalUnfinished) {
    Update(true);
    seam.Answer(kAnswerYes);
    seam.Answer(kAnswerNo);
    End(ExitReason::AskToQuit);
    ASSERT_EQ(seam.asked.size(), 3u);
    EXPECT_EQ(seam.asked[1].text, Question());
    EXPECT_EQ(seam.asked[2].text, Interrupted());
    EXPECT_EQ(seam.asked[2].style, kIconInformation);
    ExpectUpdated();
    const JournalContents journal = Parsed(ReadFileBytes(back + L"UNDO.LST"));
    EXPECT_FALSE(journal.undone || journal.finished);
    // one.txt, two.txt and its INSTALLED line, the directory drag, three.drg and its INSTALLED line
    EXPECT_EQ(journal.entries.size(), 6u);
}

TEST_F(UnfinishedEndTest, WithoutBackupTheClosingMessageCountsTheChangedFiles) {
    Update(false);
    seam.Answer(kAnswerYes);
    End(ExitReason::AskToQuit);
    ASSERT_EQ(seam.asked.size(), 2u);
    // resPARTIAL says to run it again: said once.
    EXPECT_EQ(seam.asked[1].text, L"Kestroval was interrupted.\n\nAlready updated: 3.");
    EXPECT_EQ(seam.asked[1].style, kIconInformation);
    ExpectUpdated();
    EXPECT_FALSE(FileExists(back + L"UNDO.LST"));
}

TEST_F(UnfinishedEndTest, SuccessNeverAsksAndMarksTheJournalFinished) {
    Update(true);
    End(ExitReason::Succeeded);
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].text, L"Kestroval is up to date.");
    ExpectUpdated();
    EXPECT_TRUE(Parsed(ReadFileBytes(back + L"UNDO.LST")).finished);
}

// The journal made with the backup directory, still empty, is not left behind either.
TEST_F(UnfinishedEndTest, NothingChangedYetAsksNothing) {
    ASSERT_EQ(StartJournal(back + L"UNDO.LST"), 0u);
    seam.Answer(kAnswerYes);
    End(ExitReason::AskToQuit);
    ASSERT_EQ(seam.asked.size(), 2u);
    EXPECT_EQ(seam.asked[1].text, Interrupted());
    EXPECT_FALSE(FileExists(back + L"UNDO.LST"));
}

// A file that cannot be put back is named, and the journal is left unfinished: nothing is pretended.
TEST_F(UnfinishedEndTest, FileThatCannotBePutBackIsListed) {
    Update(true);
    WriteFileBytes(back + L"one.txt", "not the saved one");
    seam.Answer(kAnswerYes);
    seam.Answer(kAnswerYes);
    End(ExitReason::AskToQuit);
    EXPECT_EQ(seam.asked.back().kind, BoxKind::Result);
    EXPECT_EQ(seam.asked.back().text, Incomplete(L"\n" + inst + L"one.txt"));
    EXPECT_EQ(seam.asked.back().style, kIconExclamation);
    EXPECT_EQ(ReadFileBytes(inst + L"one.txt"), "new one");
    EXPECT_FALSE(FileExists(inst + L"two.txt"));
    const JournalContents journal = Parsed(ReadFileBytes(back + L"UNDO.LST"));
    EXPECT_FALSE(journal.undone || journal.finished);
}

// The run keeps no list of its changes, only their count: lines the journal on the disk no longer
// holds (cut short by another writer since they were written) make the undo incomplete and are counted,
// since their names went with them. A journal whose name was removed is still read whole through the
// handle the run holds.
TEST_F(UnfinishedEndTest, LinesTheJournalLostSinceAreCountedAsNotPutBack) {
    struct Case {
        const char* name;
        std::function<void(const std::wstring& journal)> damage;
        const wchar_t* listed;  // null: the undo is complete
    };
    const Case cases[] = {
        {"cut after its first line",
         [](const std::wstring& journal) {
             const std::string bytes = ReadFileBytes(journal);
             ASSERT_EQ(RunUnixShell("/usr/bin/truncate -s " + std::to_string(bytes.find('\n') + 1) + " \"$1\"", journal), L"");
         },
         L"\nand 3 more."},
        {"its name removed",
         [](const std::wstring& journal) { ASSERT_EQ(RunUnixShell("rm -f \"$1\"", journal), L""); }, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        Update(true);
        // Four file lines: one.txt, two.txt, three.drg, and one.txt again from a second medium file of
        // its base name, which the reader passes over.
        ASSERT_EQ(JournalBeforeReplacing(inst + L"one.txt", back + L"one.txt"), 0u);
        k.damage(back + L"UNDO.LST");
        seam.Answer(kAnswerYes);
        seam.Answer(kAnswerYes);
        End(ExitReason::AskToQuit);
        if (!k.listed) {
            EXPECT_EQ(seam.asked.back().text, Undone());
            ExpectAsBefore();
            continue;
        }
        EXPECT_EQ(seam.asked.back().kind, BoxKind::Result);
        EXPECT_EQ(seam.asked.back().text, Incomplete(k.listed));
        const JournalContents journal = Parsed(ReadFileBytes(back + L"UNDO.LST"));
        EXPECT_FALSE(journal.undone);
    }
}

// Lines another writer added are ignored and named in a line of their own after the undo's note; the
// run's own changes are all undone, and the journal is closed as undone.
TEST_F(UnfinishedEndTest, ForeignLinesAreNamedAfterTheUndo) {
    Update(true);
    const std::wstring victim = dir / L"outside\\victim3.dll";
    WriteFileBytes(victim, "system file");
    const std::wstring scratch = dir / L"lines.tmp";
    WriteFileBytes(scratch, "CREATED\t" + ToUtf8Bytes(victim) + "\r\nCREATED\t" + ToUtf8Bytes(inst + L"mine.txt") + "\t" +
                                std::string(64, 'a') + "\r\n");
    ASSERT_EQ(RunUnixShell("cat \"$2\" >> \"$1\"", back + L"UNDO.LST", scratch), L"");
    seam.Answer(kAnswerYes);
    seam.Answer(kAnswerYes);
    End(ExitReason::AskToQuit);
    EXPECT_EQ(seam.asked.back().text, Undone(L"\n2 lines were not the run's and were ignored."));
    ExpectAsBefore();
    EXPECT_EQ(ReadFileBytes(victim), "system file");
    const JournalContents journal = Parsed(ReadFileBytes(back + L"UNDO.LST"));
    EXPECT_TRUE(journal.undone);
    EXPECT_EQ(journal.foreign, 2u);
}

// Without its line in the journal a change could not be undone, so it is not made: the user is asked
// as about a backup copy that failed, and a skipped file stays as it is.
TEST_F(UnfinishedEndTest, ChangeTheJournalCannotTakeIsNotMade) {
    EXPECT_NE(StartJournal(dir / L"gone\\UNDO.LST"), 0u);
    seam.Answer(kAnswerIgnore);
    seam.Answer(kAnswerYes);
    collect_inSrc_andCopy_toDest(med, inst, back, L".txt", L".txt");

    EXPECT_EQ(ReadFileBytes(inst + L"one.txt"), "old one");
    EXPECT_FALSE(FileExists(inst + L"two.txt"));
    EXPECT_EQ(TestRun().progress.DataFilesChanged, 0);
    ASSERT_GE(seam.asked.size(), 2u);
    const std::wstring tail = L"\n\nNo room in " + TestRun().progress.UndoJournalPath + L", so not replaced.";
    const std::wstring& text = seam.asked[0].text;
    EXPECT_EQ(text.substr(0, inst.size() + 9), inst + L"one.txt\n\n");
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(seam.asked[0].style, kIconExclamation | kStyleAbortRetryIgnore | kDefaultButton2);
    EXPECT_EQ(TestRun().progress.NotUpdated, (std::vector<std::wstring>{inst + L"one.txt", inst + L"two.txt"}));
}


// ---- A start after a run that was cut off ----

// What a start makes of a journal it finds, from its last state and whether its lines are bound with
// the key beside it.
TEST(RecoveryTest, OnlyAnUnfinishedJournalWithItsOwnChangesIsOffered) {
    const std::string key = JournalKey();
    const std::string otherKey(kJournalKeyBytes, 'x');
    const JournalEntry change = kSample[1];
    auto line = [](JournalKind kind, const std::string& k) { return JournalLine({kind, {}, {}, 0, {}}, k); };
    struct Case {
        const char* name;
        std::string bytes;
        RecoveryVerdict verdict;
    };
    const Case cases[] = {
        {"finished", JournalLine(change, key) + line(JournalKind::Finished, key), RecoveryVerdict::Closed},
        {"undone", JournalLine(change, key) + line(JournalKind::Undone, key), RecoveryVerdict::Closed},
        {"declined", JournalLine(change, key) + line(JournalKind::Declined, key), RecoveryVerdict::Closed},
        {"unfinished with its own lines", SampleJournal(), RecoveryVerdict::Offer},
        {"unfinished, the last line cut", JournalLine(change, key) + "CREATED\tC:\\x", RecoveryVerdict::Offer},
        {"unfinished with foreign lines only", JournalLine(change, otherKey) + JournalLine(kSample[3], otherKey),
         RecoveryVerdict::Nothing},
        {"a foreign end does not close it", JournalLine(change, key) + line(JournalKind::Finished, otherKey),
         RecoveryVerdict::Offer},
        {"empty", "", RecoveryVerdict::Nothing},
    };
    for (const Case& k : cases) EXPECT_EQ(JudgeFoundJournal(ParseJournal(k.bytes, key)), k.verdict) << k.name;
}

TEST(RecoveryTest, TemporaryNamesAreOnlyThoseOfTheirKind) {
    EXPECT_TRUE(IsTemporaryName(L"kus1a2b.tmp", L"kus"));
    EXPECT_TRUE(IsTemporaryName(L"VER9.TMP", L"ver"));
    EXPECT_TRUE(IsTemporaryName(L"kub00ff.tmp", kSavingCopyPrefix));
    for (const wchar_t* name : {L"kus.tmp", L"kus12345.tmp", L"kusxyz1.tmp", L"kus1a2b.tmp.txt", L"verify.tmp",
                                L"kus1a2b.tm", L"my kus1a2b.tmp"})
        EXPECT_FALSE(IsTemporaryName(name, L"kus") || IsTemporaryName(name, L"ver")) << std::string(name, name + wcslen(name));
}

class RecoveryRunTest : public UnfinishedEndTest {
protected:
    // The run is cut off after its changes: nothing of it is held any more, its journal stays unfinished.
    void CutOff() {
        ForgetJournal();
        Roots().backups.clear();
        TestRun().progress.DataFilesChanged = 0;
        seam.asked.clear();
    }
    std::string Journal() const { return ReadFileBytes(back + L"UNDO.LST"); }
    bool EndsWith(const std::string& bytes, const char* kind) const {
        const size_t last = bytes.rfind('\n', bytes.size() - 2);
        return bytes.compare(last == std::string::npos ? 0 : last + 1, strlen(kind), kind) == 0;
    }
};

TEST_F(RecoveryRunTest, YesPutsBackTheCutOffRunAndItIsNeverOfferedAgain) {
    Update(true);
    EXPECT_TRUE(FileExists(back + L"UNDO.KEY"));
    EXPECT_EQ(ReadFileBytes(back + L"UNDO.KEY").size(), kJournalKeyBytes);
    CutOff();
    seam.Answer(kAnswerYes);
    RecoverUnfinishedUpdates(SettledPlaces());
    ASSERT_EQ(seam.asked.size(), 2u);
    EXPECT_NE(seam.asked[0].text.find(back), std::wstring::npos);
    EXPECT_EQ(seam.asked[0].style, kStyleYesNo | kIconQuestion);  // Yes the default
    EXPECT_EQ(seam.asked[1].text, L"Put back; the backup stays in " + back + L".");
    ExpectAsBefore();
    EXPECT_TRUE(EndsWith(Journal(), "UNDONE\t"));
    // The backup roots of the cut-off run were lent for its undo only.
    EXPECT_TRUE(Roots().backups.empty());

    seam.asked.clear();
    RecoverUnfinishedUpdates(SettledPlaces());
    EXPECT_TRUE(seam.asked.empty());
}

TEST_F(RecoveryRunTest, NoKeepsTheFilesAndMarksTheJournalDeclined) {
    Update(true);
    CutOff();
    seam.Answer(kAnswerNo);
    RecoverUnfinishedUpdates(SettledPlaces());
    ASSERT_EQ(seam.asked.size(), 1u);
    ExpectUpdated();
    EXPECT_TRUE(EndsWith(Journal(), "DECLINED\t"));
    seam.asked.clear();
    RecoverUnfinishedUpdates(SettledPlaces());
    EXPECT_TRUE(seam.asked.empty());
}

// The key must be one a run made: without it, or with it planted as a link, the journal's lines
// cannot be told from a stranger's, and nothing is offered or changed.
TEST_F(RecoveryRunTest, JournalWithoutATrustedKeyIsNotOffered) {
    struct Case {
        const char* name;
        std::function<void(const std::wstring& key)> damage;
    };
    const Case cases[] = {
        {"no key", [](const std::wstring& key) { ASSERT_TRUE(DeleteFileW(key.c_str())); }},
        {"a link to a key", [&](const std::wstring& key) {
             ASSERT_EQ(RunUnixShell("mv \"$1\" \"$2\"", key, dir / L"moved.key"), L"");
             ASSERT_EQ(MakeUnixSymlink(dir / L"moved.key", key), L"");
         }},
        {"a second name", [&](const std::wstring& key) { ASSERT_EQ(RunUnixShell("ln \"$1\" \"$2\"", key, dir / L"second.key"), L""); }},
        {"another key", [](const std::wstring& key) {
             ASSERT_TRUE(DeleteFileW(key.c_str()));
             WriteFileBytes(key, std::string(kJournalKeyBytes, 'k'));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A link under the key's name is removed as a link.
        ASSERT_EQ(RunUnixShell("rm -f \"$1\"", back + L"UNDO.KEY"), L"");
        SetUp();
        Update(true);
        CutOff();
        DeleteFileW((dir / L"moved.key").c_str());
        DeleteFileW((dir / L"second.key").c_str());
        k.damage(back + L"UNDO.KEY");
        RecoverUnfinishedUpdates(SettledPlaces());
        EXPECT_TRUE(seam.asked.empty());
        ExpectUpdated();
    }
    ASSERT_EQ(RunUnixShell("rm -f \"$1\"", back + L"UNDO.KEY"), L"");
    DeleteFileW((dir / L"moved.key").c_str());
    DeleteFileW((dir / L"second.key").c_str());
}

// What the cut-off run left and can be proven its own goes; a file of the same kind of name where the
// journal names no directory, or of a name of another kind, stays.
TEST_F(RecoveryRunTest, LeftoversGoOnlyWhereTheJournalNamesTheirDirectory) {
    Update(true);
    CutOff();
    CreateDirectoryW((inst + L"other").c_str(), nullptr);
    const std::wstring removed[] = {inst + L"kus1a2b.tmp", inst + L"kud0001.tmp", inst + L"ver3f.tmp",
                                    inst + L"drag\\kuu00aa.tmp", back + L"kub0c0d.tmp", back + L"drag\\kub0001.tmp"};
    const std::wstring kept[] = {inst + L"other\\kus1a2b.tmp", inst + L"verify.tmp", inst + L"kus1a2b.tmp.bak",
                                 back + L"kus0002.tmp", inst + L"kub0003.tmp"};
    for (const std::wstring& f : removed) WriteFileBytes(f, "left");
    for (const std::wstring& f : kept) WriteFileBytes(f, "mine");
    // A link of a leftover's name is never followed to what it names.
    WriteFileBytes(inst + L"other\\target.txt", "target");
    ASSERT_EQ(MakeUnixSymlink(inst + L"other\\target.txt", inst + L"kus0bad.tmp"), L"");
    seam.Answer(kAnswerNo);
    RecoverUnfinishedUpdates(SettledPlaces());
    for (const std::wstring& f : removed) EXPECT_FALSE(FileExists(f)) << std::string(f.begin(), f.end());
    for (const std::wstring& f : kept) EXPECT_EQ(ReadFileBytes(f), "mine") << std::string(f.begin(), f.end());
    EXPECT_EQ(ReadFileBytes(inst + L"other\\target.txt"), "target");
}

// A saved copy takes its name only when whole: the backup holds it under its real name and nothing of
// the temporary one, and a taken name is not written into.
TEST_F(RecoveryRunTest, SavedCopyIsWrittenUnderATemporaryNameFirst) {
    Update(true);
    EXPECT_EQ(ReadFileBytes(back + L"one.txt"), "old one");
    std::vector<std::wstring> temps;
    ForEachMatch(back, L"kub*", [&](const std::wstring& name) {
        temps.push_back(name);
        return true;
    });
    EXPECT_TRUE(temps.empty());
}

}  // namespace
