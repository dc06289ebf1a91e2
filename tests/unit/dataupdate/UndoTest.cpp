// The journal of the data update and the undo of a run that did not finish: the lines as written and
// read back (also cut off), the installation put back from a journal, and the end of a run that offers it.
#include "DataFixture.h"

#include <functional>

#include "actions/Actions.h"
#include "dataupdate/Undo.h"
#include "dataupdate/UndoJournal.h"
#include "install/Exit.h"
#include "platform/FileHash.h"

namespace {

std::string Sha(const std::string& bytes) { return HashBytesSha256(bytes.data(), bytes.size()); }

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
};

std::string SampleJournal() {
    std::string bytes;
    for (const JournalEntry& e : kSample) bytes += JournalLine(e);
    return bytes;
}

TEST(UndoJournalTest, EveryKindOfLineReadsBackAsWritten) {
    std::string bytes = SampleJournal() + JournalLine({JournalKind::Finished, {}, {}, 0, {}});
    EXPECT_NE(bytes.find("REPLACED\tC:\\Programme\\Kestroval\\data\\powders\\Pulver-\xC3\xA4 1.pro\t"), std::string::npos);
    EXPECT_NE(bytes.find("\t0\t-\r\n"), std::string::npos);  // no hash service: "-"
    const JournalContents read = ParseJournal(bytes);
    EXPECT_FALSE(read.cut);
    EXPECT_TRUE(read.finished);
    EXPECT_FALSE(read.undone);
    ASSERT_EQ(read.entries.size(), std::size(kSample));
    for (size_t i = 0; i < std::size(kSample); ++i) EXPECT_TRUE(SameEntry(read.entries[i], kSample[i])) << i;

    EXPECT_TRUE(ParseJournal(bytes + JournalLine({JournalKind::Undone, {}, {}, 0, {}})).undone);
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
        const JournalContents read = ParseJournal(bytes.substr(0, cut));
        ASSERT_EQ(read.entries.size(), whole) << "cut at " << cut;
        for (size_t i = 0; i < whole; ++i) EXPECT_TRUE(SameEntry(read.entries[i], kSample[i])) << cut;
        const bool atLineEnd = cut == 0 || (whole > 0 && lineEnds[whole - 1] == cut);
        EXPECT_EQ(read.cut, !atLineEnd) << "cut at " << cut;
    }
}

// What a power cut or a damaged disk leaves: reading stops at the first line that is not an entry.
TEST(UndoJournalTest, LineThatIsNoEntryEndsTheReading) {
    const std::string first = JournalLine(kSample[0]);
    const std::string last = JournalLine(kSample[3]);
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
        const JournalContents read = ParseJournal(first + line + last);
        EXPECT_TRUE(read.cut) << line;
        ASSERT_EQ(read.entries.size(), 1u) << line;
        EXPECT_TRUE(SameEntry(read.entries[0], kSample[0]));
    }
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
        Ctx().UndoJournalPath = back + L"UNDO.LST";
        ForgetJournal();
    }
    std::string Journal() const { return ReadFileBytes(Ctx().UndoJournalPath); }

    // An installed file saved into the backup and journaled, then changed as the update would.
    void Replace(const std::wstring& rel, const std::string& before, const std::string& after) {
        WriteFileBytes(inst + rel, before);
        WriteFileBytes(back + rel, before);
        ASSERT_EQ(JournalBeforeReplacing(inst + rel, back + rel), 0u);
        WriteFileBytes(inst + rel, after);
    }
    void Create(const std::wstring& rel, const std::string& content) {
        ASSERT_EQ(JournalBeforeCreating(inst + rel), 0u);
        WriteFileBytes(inst + rel, content);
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

    const JournalContents read = ParseJournal(Journal());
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
    Ctx().UndoJournalPath.clear();
    EXPECT_EQ(JournalBeforeCreating(inst + L"three.drg"), 0u);
    EXPECT_EQ(JournaledFileLines(), 0u);
}

TEST_F(UndoTest, WriterRefusesWhatItCannotRecord) {
    // The saved copy is not there to be measured.
    EXPECT_NE(JournalBeforeReplacing(inst + L"one.pro", back + L"one.pro"), 0u);
    // A length given for the saved copy is held against the copy as it is read, never written as told.
    WriteFileBytes(back + L"one.pro", "old one");
    for (int64_t wrong : {6, 8}) EXPECT_NE(JournalBeforeReplacing(inst + L"one.pro", back + L"one.pro", wrong), 0u) << wrong;
    EXPECT_EQ(Journal(), "");
    ASSERT_EQ(JournalBeforeReplacing(inst + L"one.pro", back + L"one.pro", 7), 0u);
    ASSERT_EQ(ParseJournal(Journal()).entries.size(), 1u);
    EXPECT_TRUE(SameEntry(ParseJournal(Journal()).entries[0],
                          {JournalKind::Replaced, inst + L"one.pro", back + L"one.pro", 7, Sha("old one")}));
    ForgetJournal();
    DeleteFileW(Ctx().UndoJournalPath.c_str());
    // The journal's directory is gone.
    Ctx().UndoJournalPath = dir / L"gone\\UNDO.LST";
    EXPECT_NE(JournalBeforeCreating(inst + L"two.pro"), 0u);
    EXPECT_EQ(JournaledFileLines(), 0u);

    // Paths its lines would not give back as they are: an undo could not find the file again.
    Ctx().UndoJournalPath = back + L"UNDO.LST";
    WriteFileBytes(back + L"one.pro", "old one");
    const std::wstring unpaired = inst + L"half \xD800 pair.pro";
    const std::wstring reversed = inst + L"\xDC00\xD800.pro";
    const std::wstring tab = inst + L"tab\t.pro";
    for (const std::wstring& path : {unpaired, reversed, tab}) {
        EXPECT_EQ(JournalBeforeCreating(path), static_cast<DWORD>(ERROR_INVALID_NAME));
        EXPECT_EQ(JournalBeforeReplacing(path, back + L"one.pro"), static_cast<DWORD>(ERROR_INVALID_NAME));
    }
    EXPECT_EQ(JournalBeforeCreatingDirectory(inst + L"\xD800\\"), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_FALSE(FileExists(back + L"UNDO.LST"));
    EXPECT_EQ(JournaledFileLines(), 0u);
    // A pair is a character like any other.
    EXPECT_EQ(JournalBeforeCreating(inst + L"\xD83D\xDE00.pro"), 0u);
    EXPECT_EQ(ParseJournal(Journal()).entries.back().path, inst + L"\xD83D\xDE00.pro");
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

    const UndoResult undo = UndoFromJournal(Ctx().UndoJournalPath);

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

    const UndoResult undo = UndoFromJournal(Ctx().UndoJournalPath);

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
    std::string bytes = Journal() +
                        JournalLine({JournalKind::Replaced, inst + L"a.pro", back + L"a.pro", 15, Sha("made by the run")});
    WriteFileBytes(inst + L"b.pro", "there before");
    const std::string cut = JournalLine({JournalKind::Created, inst + L"b.pro", {}, 0, {}});
    WriteFileBytes(Ctx().UndoJournalPath, bytes + cut.substr(0, cut.size() - 2));

    const UndoResult undo = UndoFromJournal(Ctx().UndoJournalPath);

    EXPECT_TRUE(undo.notRestored.empty());
    EXPECT_FALSE(FileExists(inst + L"a.pro"));
    EXPECT_EQ(ReadFileBytes(inst + L"b.pro"), "there before");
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
                   L"resNOTUPDATEDMORE=and |1 more.\r\n"
                   L"resPARTIAL=Already updated: |1.\r\n"
                   L"resUNDOLISTFAILED=No room in |1, so not replaced.\r\n"
                   L"resUNDOLEFT=Copy them back from there or run it again.\r\n"
                   L"resCANRUNAGAIN=Run |1 again whenever you like.\r\n"
                   L"resERRORENDED=|1 stopped on an error.\r\n"
                   L"resWARNIGNORE=Ignoring may harm the installation.\r\n"
                   L"resCANTWRITE=Cannot write\r\n",
                   L"Kestroval", L"Kestroval Setup", L"Kestroval");
        Ctx().BytesExpected = 1000000;
        med = dir / L"med\\";
        inst = dir / L"inst\\";
        back = inst + L"BACKUP00\\";
        for (const std::wstring& d : {med, inst, back}) CreateDirectoryW(d.c_str(), nullptr);
        UseInstallation(inst, back);
        // Each case of a table is a run of its own, with a backup directory as new as a run's.
        DeleteFileW((back + L"UNDO.LST").c_str());
        DeleteFileW((back + L"one.txt").c_str());
        ForgetJournal();
        ForgetSavedCopies();
        WriteFileBytes(med + L"one.txt", "new one");
        WriteFileBytes(med + L"two.txt", "new two");
        WriteFileBytes(med + L"drag\\three.drg", "new three");
        WriteFileBytes(inst + L"one.txt", "old one");
        WriteFileBytes(inst + L"mine.txt", "the user's");
    }

    // The update of two file types, the second into a directory the installation does not have yet.
    void Update(bool backup) {
        Ctx().SkipBackup = !backup;
        if (backup) Ctx().UndoJournalPath = back + L"UNDO.LST";
        collect_inSrc_andCopy_toDest(med, inst, back, L".txt", L".txt");
        collect_inSrc_andCopy_toDest(med + L"drag\\", inst + L"drag\\", back + L"drag\\", L".drg", L".drg");
        ASSERT_EQ(Ctx().DataFilesChanged, 3);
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
        const JournalContents journal = ParseJournal(ReadFileBytes(back + L"UNDO.LST"));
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
    const JournalContents journal = ParseJournal(ReadFileBytes(back + L"UNDO.LST"));
    EXPECT_FALSE(journal.undone || journal.finished);
    EXPECT_EQ(journal.entries.size(), 4u);  // one.txt, two.txt, the directory drag, three.drg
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
    EXPECT_TRUE(ParseJournal(ReadFileBytes(back + L"UNDO.LST")).finished);
}

TEST_F(UnfinishedEndTest, NothingChangedYetAsksNothing) {
    Ctx().UndoJournalPath = back + L"UNDO.LST";
    seam.Answer(kAnswerYes);
    End(ExitReason::AskToQuit);
    ASSERT_EQ(seam.asked.size(), 2u);
    EXPECT_EQ(seam.asked[1].text, Interrupted());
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
    const JournalContents journal = ParseJournal(ReadFileBytes(back + L"UNDO.LST"));
    EXPECT_FALSE(journal.undone || journal.finished);
}

// The run keeps no list of its changes, only their count: lines the journal on the disk no longer
// holds (cut short or gone since they were written) make the undo incomplete and are counted, since
// their names went with them.
TEST_F(UnfinishedEndTest, LinesTheJournalLostSinceAreCountedAsNotPutBack) {
    struct Case {
        const char* name;
        std::function<void(const std::wstring& journal)> damage;
        std::wstring listed;
    };
    const Case cases[] = {
        {"cut after its first line",
         [](const std::wstring& journal) {
             const std::string bytes = ReadFileBytes(journal);
             WriteFileBytes(journal, bytes.substr(0, bytes.find('\n') + 1));
         },
         L"\nand 3 more."},
        {"gone", [](const std::wstring& journal) { DeleteFileW(journal.c_str()); }, L"\nand 4 more."},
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
        EXPECT_EQ(seam.asked.back().kind, BoxKind::Result);
        EXPECT_EQ(seam.asked.back().text, Incomplete(k.listed));
        const JournalContents journal = ParseJournal(ReadFileBytes(back + L"UNDO.LST"));
        EXPECT_FALSE(journal.undone);
    }
}

// Without its line in the journal a change could not be undone, so it is not made: the user is asked
// as about a backup copy that failed, and a skipped file stays as it is.
TEST_F(UnfinishedEndTest, ChangeTheJournalCannotTakeIsNotMade) {
    Ctx().SkipBackup = false;
    Ctx().UndoJournalPath = dir / L"gone\\UNDO.LST";
    seam.Answer(kAnswerIgnore);
    seam.Answer(kAnswerYes);
    collect_inSrc_andCopy_toDest(med, inst, back, L".txt", L".txt");

    EXPECT_EQ(ReadFileBytes(inst + L"one.txt"), "old one");
    EXPECT_FALSE(FileExists(inst + L"two.txt"));
    EXPECT_EQ(Ctx().DataFilesChanged, 0);
    ASSERT_GE(seam.asked.size(), 2u);
    const std::wstring tail = L"\n\nNo room in " + Ctx().UndoJournalPath + L", so not replaced.";
    const std::wstring& text = seam.asked[0].text;
    EXPECT_EQ(text.substr(0, inst.size() + 9), inst + L"one.txt\n\n");
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(seam.asked[0].style, kIconExclamation | kStyleAbortRetryIgnore | kDefaultButton2);
    EXPECT_EQ(Ctx().NotUpdated, (std::vector<std::wstring>{inst + L"one.txt", inst + L"two.txt"}));
}

}  // namespace
