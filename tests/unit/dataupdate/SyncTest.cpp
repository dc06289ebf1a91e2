#include "DataFixture.h"

#include <functional>
#include <memory>

#include "actions/Actions.h"
#include "install/VersionInstall.h"

namespace {

class HandleHolder {
public:
    explicit HandleHolder(HANDLE h) : h_(h) {}
    ~HandleHolder() { Close(); }
    HandleHolder(const HandleHolder&) = delete;
    HandleHolder& operator=(const HandleHolder&) = delete;
    void Close() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

struct Tree {
    std::wstring med, inst, back;
};

class SyncTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        t.med = dir / L"med\\";
        t.inst = dir / L"inst\\";
        t.back = dir / L"inst\\BACKUP00\\";
        CreateDirectoryW(t.med.c_str(), nullptr);
        CreateDirectoryW(t.inst.c_str(), nullptr);
        CreateDirectoryW(t.back.c_str(), nullptr);
        UseInstallation(t.inst, t.back);
    }
    void TearDown() override { EXPECT_FALSE(IsWithinLogAction()); }

    Tree t;
};

TEST_F(SyncTest, InstallsEveryMediumFileAfterSavingTheOneItReplaces) {
    WriteFileBytes(t.med + L"one.txt", "new one");
    WriteFileBytes(t.med + L"two.txt", "new two!");
    WriteFileBytes(t.med + L"other.htm", "not this type");
    WriteFileBytes(t.inst + L"one.txt", "old");
    WriteFileBytes(t.inst + L"mine.txt", "the user's");
    TestRun().progress.BytesDone = 100;

    collect_inSrc_andCopy_toDest(t.med, t.inst, t.back, L".txt", L".txt");

    EXPECT_EQ(ReadFileBytes(t.inst + L"one.txt"), "new one");
    EXPECT_EQ(ReadFileBytes(t.inst + L"two.txt"), "new two!");
    EXPECT_EQ(ReadFileBytes(t.back + L"one.txt"), "old");
    EXPECT_FALSE(FileExists(t.back + L"two.txt"));  // nothing installed yet, nothing to save
    EXPECT_EQ(ReadFileBytes(t.inst + L"mine.txt"), "the user's");
    EXPECT_FALSE(FileExists(t.back + L"mine.txt"));
    EXPECT_FALSE(FileExists(t.inst + L"other.htm"));
    EXPECT_EQ(TestRun().progress.BytesDone, 100 + 7 + 8);  // the installed lengths
    EXPECT_TRUE(seam.asked.empty());
}

TEST_F(SyncTest, SkipBackupInstallsWithoutSavingAnything) {
    WriteFileBytes(t.med + L"one.txt", "new one");
    WriteFileBytes(t.inst + L"one.txt", "old");
    // Without a backup the type has no backup directory.
    collect_inSrc_andCopy_toDest(t.med, t.inst, L"", L".txt", L".txt");

    EXPECT_EQ(ReadFileBytes(t.inst + L"one.txt"), "new one");
    EXPECT_FALSE(FileExists(t.back + L"one.txt"));
    EXPECT_TRUE(seam.asked.empty());
}

TEST_F(SyncTest, NoFileOfTheTypeDoesNothing) {
    WriteFileBytes(t.med + L"one.txt", "x");
    TestRun().progress.BytesDone = 5;

    collect_inSrc_andCopy_toDest(t.med, t.inst, t.back, L".pro", L".pr_");

    EXPECT_TRUE(seam.asked.empty());
    EXPECT_EQ(TestRun().progress.BytesDone, 5);
    EXPECT_FALSE(FileExists(t.inst + L"one.txt"));
    EXPECT_FALSE(FileExists(t.inst + L"one.pro"));
}

// The user asked for a backup and the replaced file cannot be saved: it is not replaced, nothing half
// saved stays, and it is listed for the end message. After Ignore and Yes to the warning, later files
// that fail are skipped without a question or a report of their own.
TEST_F(SyncTest, FileThatCannotBeSavedIsNotReplaced) {
    struct Fault {
        const char* name;
        std::wstring reason;  // "" for the platform's own text
        std::function<void(const std::wstring& saved)> make;
    };
    std::unique_ptr<HandleHolder> holder;
    const Fault faults[] = {
        // A name taken in the backup is never written over, whatever holds it: the platform says so.
        {"locked target", L"",
         [&](const std::wstring& saved) {
             WriteFileBytes(saved, "another program's");
             holder = std::make_unique<HandleHolder>(
                 CreateFileW(saved.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
         }},
        {"directory in the target's place", L"",
         [](const std::wstring& saved) { CreateDirectoryW(saved.c_str(), nullptr); }},
        {"directory blocked by a file", L"",
         [&](const std::wstring&) { WriteFileBytes(t.back + L"sub", "a file where the directory belongs"); }},
    };
    int n = 0;
    for (const Fault& f : faults) {
        // Each fault in a run and a tree of its own.
        DataFixture::SetUp();
        const std::wstring root = dir / (L"fault" + std::to_wstring(++n) + L"\\");
        t = {root + L"med\\", root + L"inst\\", root + L"inst\\BACKUP00\\"};
        for (const std::wstring& d : {root, t.med, t.inst, t.back}) CreateDirectoryW(d.c_str(), nullptr);
        UseInstallation(t.inst, t.back);
        const std::wstring back = std::string(f.name) == "directory blocked by a file" ? t.back + L"sub\\" : t.back;
        WriteFileBytes(t.med + L"one.txt", "new one");
        WriteFileBytes(t.med + L"two.txt", "new two");
        WriteFileBytes(t.inst + L"one.txt", "old one");
        f.make(back + L"one.txt");
        const std::string targetBefore = ReadFileBytes(back + L"one.txt");
        seam.asked.clear();
        seam.Answer(kAnswerIgnore);
        seam.Answer(kAnswerYes);

        collect_inSrc_andCopy_toDest(t.med, t.inst, back, L".txt", L".txt");

        EXPECT_EQ(ReadFileBytes(t.inst + L"one.txt"), "old one") << f.name;
        EXPECT_EQ(ReadFileBytes(back + L"one.txt"), targetBefore) << f.name;
        EXPECT_EQ(ReadFileBytes(t.inst + L"two.txt"), "new two") << f.name;  // nothing to save: installed
        EXPECT_EQ(TestRun().progress.NotUpdated, std::vector<std::wstring>{t.inst + L"one.txt"}) << f.name;
        ASSERT_EQ(seam.asked.size(), 2u) << f.name;  // the question and the warning; no report after them
        const std::wstring& text = seam.asked[0].text;
        const std::wstring tail = L"\n\nNot saved as " + back + L"one.txt, so not replaced.";
        EXPECT_EQ(text.substr(0, t.inst.size() + 9), t.inst + L"one.txt\n\n") << f.name;
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << f.name;
        if (!f.reason.empty()) {
            EXPECT_EQ(text, t.inst + L"one.txt\n\n" + f.reason + tail) << f.name;
        }
        EXPECT_EQ(seam.asked[0].style, kExclamationAbortRetryIgnore) << f.name;

        // Later failures go into the list without a word.
        seam.asked.clear();
        WriteFileBytes(t.med + L"three.txt", "new three");
        WriteFileBytes(t.inst + L"three.txt", "old three");
        f.make(back + L"three.txt");
        DeleteFileW((t.med + L"one.txt").c_str());
        DeleteFileW((t.med + L"two.txt").c_str());
        collect_inSrc_andCopy_toDest(t.med, t.inst, back, L".txt", L".txt");
        EXPECT_TRUE(seam.asked.empty()) << f.name;
        EXPECT_EQ(ReadFileBytes(t.inst + L"three.txt"), "old three") << f.name;
        EXPECT_EQ(TestRun().progress.NotUpdated, (std::vector<std::wstring>{t.inst + L"one.txt", t.inst + L"three.txt"})) << f.name;
        holder.reset();
    }
}

// The name of the backup copy is taken by another program's file, which is never overwritten; once it is
// gone, Retry saves and replaces.
TEST_F(SyncTest, RetryAfterTheBackupNameIsFreeSavesAndReplaces) {
    WriteFileBytes(t.med + L"one.txt", "new one");
    WriteFileBytes(t.inst + L"one.txt", "old one");
    WriteFileBytes(t.back + L"one.txt", "another program's");
    HandleHolder holder(CreateFileW((t.back + L"one.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // The other program lets go of its file and removes it while the question is up.
    struct ReleasingSeam : ScriptedSeam {
        HandleHolder* holder = nullptr;
        std::wstring file;
        int Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) override {
            holder->Close();
            DeleteFileW(file.c_str());
            return ScriptedSeam::Ask(kind, text, style, title);
        }
    } releasing;
    releasing.holder = &holder;
    releasing.file = t.back + L"one.txt";
    releasing.Answer(kAnswerRetry);

    collect_inSrc_andCopy_toDest(t.med, t.inst, t.back, L".txt", L".txt");

    ASSERT_EQ(releasing.asked.size(), 1u);
    EXPECT_EQ(releasing.asked[0].text.substr(0, t.inst.size() + 9), t.inst + L"one.txt\n\n");
    EXPECT_EQ(ReadFileBytes(t.back + L"one.txt"), "old one");
    EXPECT_EQ(ReadFileBytes(t.inst + L"one.txt"), "new one");
    EXPECT_TRUE(TestRun().progress.NotUpdated.empty());
}

// Two medium files of one base name install the same file twice; the backup keeps the original.
TEST_F(SyncTest, SecondFileOfTheSameBaseNameKeepsTheFirstBackup) {
    WriteFileBytes(t.med + L"one.txt", "new one");
    WriteFileBytes(t.med + L"one.b.txt", "not read: base one");
    WriteFileBytes(t.inst + L"one.txt", "old one");

    collect_inSrc_andCopy_toDest(t.med, t.inst, t.back, L".txt", L".txt");

    EXPECT_EQ(ReadFileBytes(t.inst + L"one.txt"), "new one");
    EXPECT_EQ(ReadFileBytes(t.back + L"one.txt"), "old one");
    EXPECT_TRUE(seam.asked.empty());
}

// Every file of a batch saved ahead of its install is put back from its saved copy if the install
// loses it: the guard takes that copy and makes no copy of its own beside the installed file (one more
// copy and two new names in a directory of thousands for every file).
TEST_F(SyncTest, EveryFileOfABatchIsGuardedByItsOwnSavedCopy) {
    // The platform's install, which looks for a copy the guard made beside the file before it replaces it.
    struct CopyingInstaller : VersionInstaller {
        std::vector<std::wstring> guardCopies;
        DWORD Install(DWORD, const std::wstring& srcName, const std::wstring& destName, const std::wstring& srcDir,
                      const std::wstring& destDir, std::wstring&, UINT&) override {
            std::wstring dest = destDir;
            if (dest.back() != L'\\') dest += L'\\';
            WIN32_FIND_DATAW found;
            HANDLE find = FindFirstFileW((dest + L"kus*.tmp").c_str(), &found);
            if (find != INVALID_HANDLE_VALUE) {
                guardCopies.push_back(destName);
                FindClose(find);
            }
            std::wstring src = srcDir;
            if (src.back() != L'\\') src += L'\\';
            return CopyFileW((src + srcName).c_str(), (dest + destName).c_str(), FALSE) ? 0 : VIF_CANNOTCREATE;
        }
    } platform;
    GuardedVersionInstaller guarded(platform);
    SetVersionInstaller(&guarded);
    const wchar_t* names[] = {L"a.txt", L"b.txt", L"c.txt", L"d.txt"};
    for (const wchar_t* n : names) {
        WriteFileBytes(t.med + n, "new");
        WriteFileBytes(t.inst + n, "old");
    }

    collect_inSrc_andCopy_toDest(t.med, t.inst, t.back, L".txt", L".txt");
    SetVersionInstaller(nullptr);

    for (const wchar_t* n : names) {
        EXPECT_EQ(ReadFileBytes(t.inst + n), "new");
        EXPECT_EQ(ReadFileBytes(t.back + n), "old");
    }
    EXPECT_TRUE(platform.guardCopies.empty()) << platform.guardCopies.size() << " files copied aside by the guard";
    EXPECT_TRUE(seam.asked.empty());
}

TEST_F(SyncTest, MissingBackupDirectoryIsMadeAgain) {
    WriteFileBytes(t.med + L"one.txt", "new one");
    WriteFileBytes(t.inst + L"one.txt", "old one");
    const std::wstring back = t.back + L"data\\powders\\";

    collect_inSrc_andCopy_toDest(t.med, t.inst, back, L".txt", L".txt");

    EXPECT_EQ(ReadFileBytes(back + L"one.txt"), "old one");
    EXPECT_EQ(ReadFileBytes(t.inst + L"one.txt"), "new one");
    EXPECT_TRUE(seam.asked.empty());
}

// a.b.pr_ belongs to base a: the installer looks for a.pr_, which is not there, and the user skips it.
struct FailedFileCase {
    const wchar_t* mediumName;
    const wchar_t* installedName;
    const char* installedBytes;  // nullptr: not installed yet
    int progress;
};

void PrintTo(const FailedFileCase& c, std::ostream* os) { *os << std::string(c.installedName, c.installedName + wcslen(c.installedName)); }

class FailedFileTest : public SyncTest, public ::testing::WithParamInterface<FailedFileCase> {};

TEST_P(FailedFileTest, IsReportedUnderItsBaseNameAndStillAdvancesTheProgress) {
    const FailedFileCase& p = GetParam();
    WriteFileBytes(t.med + p.mediumName, "never read");
    if (p.installedBytes) WriteFileBytes(t.inst + p.installedName, p.installedBytes);
    TestRun().progress.BytesDone = 1000;
    seam.Answer(kAnswerIgnore);  // the source file a.pr_ is missing
    seam.Answer(kAnswerOK);

    collect_inSrc_andCopy_toDest(t.med, t.inst, t.back, L".pro", L".pr_");

    ASSERT_EQ(seam.asked.size(), 2u);
    EXPECT_NE(seam.asked[0].text.find(t.med + std::wstring(p.installedName).substr(0, 1) + L".pr_"),
              std::wstring::npos)
        << seam.asked[0].text;
    EXPECT_EQ(TestRun().progress.NotUpdated, std::vector<std::wstring>{t.inst + p.installedName});
    const AskedBox& box = seam.asked[1];
    EXPECT_EQ(box.kind, BoxKind::Plain);
    EXPECT_EQ(box.text, std::wstring(L"Cannot write ") + p.installedName);
    EXPECT_EQ(box.style, kIconExclamation);
    EXPECT_EQ(box.title, L"KUPDATE");
    EXPECT_EQ(TestRun().progress.BytesDone, 1000 + p.progress);
    if (p.installedBytes) {
        EXPECT_EQ(ReadFileBytes(t.back + p.installedName), p.installedBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedFileTest,
                         ::testing::Values(FailedFileCase{L"a.b.pr_", L"a.pro", nullptr, -1},
                                           FailedFileCase{L"c.d.pr_", L"c.pro", "12345", 5}));

}  // namespace

// An installed file that leads elsewhere (a link planted in its place, a second name of a file outside
// the installation, a directory above it re-pointed during the update) is neither read into the backup,
// nor replaced, nor deleted: the user is told, the file is listed, the others are updated.
TEST_F(SyncTest, FileThatLeadsOutsideTheInstallationIsNotTouched) {
    struct Case {
        const char* name;
        std::function<std::wstring(const std::wstring& outside)> plant;  // "" when planted
        std::wstring installed;                                          // relative to the installation
    };
    const Case cases[] = {
        {"link to a file outside", [&](const std::wstring& outside) {
             return MakeUnixSymlink(outside + L"secret.txt", t.inst + L"one.txt");
         }, L"one.txt"},
        {"second name of a file outside", [&](const std::wstring& outside) {
             return CreateHardLinkW((t.inst + L"one.txt").c_str(), (outside + L"secret.txt").c_str(), nullptr)
                        ? std::wstring() : L"no hard link";
         }, L"one.txt"},
        {"directory re-pointed outside", [&](const std::wstring& outside) {
             WriteFileBytes(outside + L"one.txt", "outside's one");
             return MakeUnixSymlink(outside, t.inst + L"sub");
         }, L"sub\\one.txt"},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DataFixture::SetUp();
        const std::wstring root = dir / (L"case" + std::to_wstring(++n) + L"\\");
        const std::wstring outside = root + L"outside\\";
        t = {root + L"med\\", root + L"inst\\", root + L"inst\\BACKUP00\\"};
        for (const std::wstring& d : {root, outside, t.med, t.inst, t.back}) CreateDirectoryW(d.c_str(), nullptr);
        UseInstallation(t.inst, t.back);
        WriteFileBytes(outside + L"secret.txt", "not the installation's");
        const std::wstring installed = t.inst + k.installed;
        const std::wstring medDir = t.med + k.installed.substr(0, k.installed.find_last_of(L'\\') + 1);
        const std::wstring instDir = installed.substr(0, installed.find_last_of(L'\\') + 1);
        const std::wstring backDir = t.back + k.installed.substr(0, k.installed.find_last_of(L'\\') + 1);
        CreateDirectoryW(backDir.c_str(), nullptr);
        WriteFileBytes(medDir + L"one.txt", "new one");
        WriteFileBytes(medDir + L"two.txt", "new two");
        const std::wstring why = k.plant(outside);
        ASSERT_TRUE(why.empty()) << std::string(why.begin(), why.end());
        const std::string before = ReadFileBytes(installed);
        seam.asked.clear();

        collect_inSrc_andCopy_toDest(medDir, instDir, backDir, L".txt", L".txt");

        EXPECT_EQ(ReadFileBytes(installed), before);
        EXPECT_EQ(ReadFileBytes(outside + L"secret.txt"), "not the installation's");
        EXPECT_FALSE(FileExists(backDir + L"one.txt")) << "read into the backup";
        const bool wholeDirectory = std::string(k.name) == "directory re-pointed outside";
        // A directory that leads elsewhere is named once and none of its files is touched.
        const std::vector<std::wstring> listed =
            wholeDirectory ? std::vector<std::wstring>{installed, instDir + L"two.txt"} : std::vector<std::wstring>{installed};
        EXPECT_EQ(TestRun().progress.NotUpdated, listed);
        ASSERT_EQ(seam.asked.size(), 1u);
        const std::wstring named = wholeDirectory ? instDir.substr(0, instDir.size() - 1) : installed;
        EXPECT_EQ(seam.asked[0].text, named + L" leads elsewhere.");
        EXPECT_EQ(seam.asked[0].style, kStyleOK + kIconExclamation);
        if (!wholeDirectory)
            EXPECT_EQ(ReadFileBytes(instDir + L"two.txt"), "new two");
        else
            EXPECT_FALSE(FileExists(outside + L"two.txt")) << "written through the re-pointed directory";
    }
}

// A link planted where a backup copy goes is never written through: the copy is asked about like any
// name that is taken, and the file it points to stays as it is.
TEST_F(SyncTest, LinkPlantedInTheBackupIsNotWrittenThrough) {
    const std::wstring outside = dir / L"outside\\";
    CreateDirectoryW(outside.c_str(), nullptr);
    WriteFileBytes(outside + L"victim.dll", "system file");
    WriteFileBytes(t.med + L"one.txt", "new one");
    WriteFileBytes(t.inst + L"one.txt", "old one");
    const std::wstring why = MakeUnixSymlink(outside + L"victim.dll", t.back + L"one.txt");
    ASSERT_TRUE(why.empty()) << std::string(why.begin(), why.end());
    seam.Answer(kAnswerIgnore);
    seam.Answer(kAnswerYes);

    collect_inSrc_andCopy_toDest(t.med, t.inst, t.back, L".txt", L".txt");

    EXPECT_EQ(ReadFileBytes(outside + L"victim.dll"), "system file");
    EXPECT_EQ(ReadFileBytes(t.inst + L"one.txt"), "old one");
    EXPECT_EQ(TestRun().progress.NotUpdated, std::vector<std::wstring>{t.inst + L"one.txt"});
    ASSERT_FALSE(seam.asked.empty());
    EXPECT_EQ(seam.asked[0].style, kExclamationAbortRetryIgnore);
}
