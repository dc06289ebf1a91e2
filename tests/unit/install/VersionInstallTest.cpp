// The compressed-source check, the flag table, the guard around the version-install service, and
// the real service with stub programs of known versions.
#include <gtest/gtest.h>

#include <algorithm>

#include "InstallTestKit.h"
#include "runstate/RunContext.h"
#include "install/VersionInstall.h"
#include "core/SzddExpander.h"

namespace {

using kit::InstallFixture;

std::string Pseudorandom(size_t size, uint32_t seed) {
    std::string s(size, '\0');
    for (char& ch : s) {
        seed = seed * 1664525u + 1013904223u;
        ch = static_cast<char>(seed >> 24);
    }
    return s;
}

std::string Repetitive(size_t size) {
    std::string s;
    while (s.size() < size) s += "Powder N140, charge 2.65 g, bullet 10.9 g; ";
    s.resize(size);
    return s;
}

void SetLength(std::string& compressed, uint32_t length) {
    for (int i = 0; i < 4; ++i) compressed[10 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The expander on a whole file in memory: true when the header is sound and the stream expands whole.
bool ExpandInMemory(const std::string& file, std::vector<uint8_t>* out) {
    szdd::Header header;
    if (szdd::ReadHeader(Bytes(file), file.size(), &header) != szdd::HeaderForm::Sound) return false;
    szdd::Expander expander(header.expandedLength, out);
    expander.Feed(Bytes(file) + szdd::kHeaderSize, file.size() - szdd::kHeaderSize);
    return expander.Finish() == szdd::Expander::End::Whole;
}

// The guard's verdict on bytes fed in pieces of `piece` bytes (the guard reads 64 KiB at a time after the
// header, the medium check a megabyte): a back reference or the header split between two reads must not
// change it.
SourceCheck CheckInPieces(const std::string& file, size_t piece, bool compressedName = true) {
    SourceChecker checker(compressedName);
    for (size_t at = 0; at < file.size(); at += piece) checker.Feed(file.data() + at, std::min(piece, file.size() - at));
    return checker.Verdict();
}

const size_t kPieces[] = {1, 2, 13, 14, 15, 4097, 1 << 20};

TEST(CompressedSource, SoundFilesExpandToTheirContent) {
    const std::string samples[] = {"", "A", Repetitive(10000), Pseudorandom(20000, 7), Repetitive(70000)};
    ScratchDir dir;
    for (const std::string& data : samples) {
        std::string compressed = kit::Compress(data, 'a');
        std::vector<uint8_t> expanded;
        EXPECT_TRUE(ExpandInMemory(compressed, &expanded)) << data.size();
        EXPECT_TRUE(kit::SameBytes(std::string(expanded.begin(), expanded.end()), data));
        for (size_t piece : kPieces) EXPECT_EQ(CheckInPieces(compressed, piece), SourceCheck::Compressed) << piece;
        WriteFileBytes(dir / L"file.da_", compressed);
        EXPECT_EQ(CheckInstallSource(dir / L"file.da_"), SourceCheck::Compressed) << data.size();
    }
    WriteFileBytes(dir / L"plain.dat", Repetitive(100));
    EXPECT_EQ(CheckInstallSource(dir / L"plain.dat"), SourceCheck::Plain);
    WriteFileBytes(dir / L"tiny.dat", "SZ");
    EXPECT_EQ(CheckInstallSource(dir / L"tiny.dat"), SourceCheck::Plain);
    WriteFileBytes(dir / L"empty.dat", "");
    EXPECT_EQ(CheckInstallSource(dir / L"empty.dat"), SourceCheck::Plain);
    EXPECT_EQ(CheckInstallSource(dir / L"missing.da_"), SourceCheck::Unreadable);
}

TEST(CompressedSource, DamagedFilesAreRecognised) {
    const std::string sound = kit::Compress(Repetitive(5000) + Pseudorandom(3000, 3));
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"cut by one byte", sound.substr(0, sound.size() - 1)},
        {"cut in the middle", sound.substr(0, sound.size() / 2)},
        {"header only", sound.substr(0, 14)},
        {"header cut short", sound.substr(0, 10)},
        {"trailing bytes", sound + "xyz"},
        {"empty, under a compressed name", ""},
    };
    std::string longer = sound, shorter = sound, huge = sound, otherMethod = sound, flags = sound;
    SetLength(longer, 8001);
    SetLength(shorter, 7999);
    SetLength(huge, 0xFFFFFFFFu);
    otherMethod[8] = 'B';
    flags[14] = 0;  // the first eight tokens read as back references instead of literals
    cases.push_back({"length one more", longer});
    cases.push_back({"length one less", shorter});
    cases.push_back({"length of 4 GiB", huge});
    cases.push_back({"other method", otherMethod});
    cases.push_back({"flag byte changed", flags});

    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> expanded;
        EXPECT_FALSE(ExpandInMemory(c.bytes, &expanded));
        // Whatever the length field says, no more is kept than the stream gives.
        EXPECT_LE(expanded.size(), 8003u);
        for (size_t piece : kPieces) EXPECT_EQ(CheckInPieces(c.bytes, piece), SourceCheck::Damaged) << piece;
        WriteFileBytes(dir / L"file.da_", c.bytes);
        EXPECT_EQ(CheckInstallSource(dir / L"file.da_"), SourceCheck::Damaged);
    }
}

TEST(FlagTable, RowsInTheirOrder) {
    struct Case {
        DWORD flags;
        FlagAction action;
        bool force;
        const wchar_t* key;
        bool drive;
    };
    const Case cases[] = {
        {0, FlagAction::Installed, false, nullptr, false},
        {VIF_SRCOLD | VIF_MISMATCH | VIF_TEMPFILE, FlagAction::KeepInstalled, false, nullptr, false},
        {VIF_SRCOLD | VIF_DIFFLANG, FlagAction::KeepInstalled, false, nullptr, false},
        {VIF_DIFFLANG | VIF_MISMATCH | VIF_TEMPFILE, FlagAction::RetryForced, true, nullptr, false},
        {VIF_DIFFCODEPG, FlagAction::RetryForced, true, nullptr, false},
        {VIF_DIFFTYPE | VIF_MISMATCH | VIF_TEMPFILE, FlagAction::RetryForced, true, nullptr, false},
        {VIF_DIFFLANG | VIF_WRITEPROT, FlagAction::RetryForced, true, nullptr, false},
        {VIF_WRITEPROT, FlagAction::Ask, true, L"resWRITEPROT", false},
        {VIF_FILEINUSE | VIF_CANNOTDELETE, FlagAction::Ask, true, L"resINUSE", false},
        {VIF_OUTOFSPACE, FlagAction::Ask, false, L"resOUTOFSPACE", true},
        {VIF_ACCESSVIOLATION, FlagAction::Ask, false, L"resACCESSVIOLATION", false},
        {VIF_SHARINGVIOLATION | VIF_CANNOTDELETE, FlagAction::Ask, false, L"resSHARINGVIOLATION", false},
        {VIF_OUTOFMEMORY | VIF_CANNOTCREATE, FlagAction::Ask, false, L"resOUTOFMEMORY", false},
        {VIF_CANNOTCREATE, FlagAction::Fatal, false, L"resCANNOTCREATE", false},
        {VIF_CANNOTDELETE | VIF_CANNOTRENAME, FlagAction::Fatal, false, L"resCANNOTDELETE", false},
        {VIF_CANNOTRENAME, FlagAction::Fatal, false, L"resCANNOTRENAME", false},
        {VIF_CANNOTREADSRC, FlagAction::Fatal, false, L"resCANNOTREADSRC", false},
        {VIF_CANNOTREADDST, FlagAction::Fatal, false, L"resCANNOTREADDST", false},
        {VIF_BUFFTOOSMALL | VIF_TEMPFILE | VIF_MISMATCH, FlagAction::Fatal, false, L"resBUFFTOOSMALL", false},
        {VIF_TEMPFILE | VIF_MISMATCH, FlagAction::Fatal, false, nullptr, false},
        {VIF_CANNOTDELETECUR, FlagAction::Fatal, false, nullptr, false},
    };
    for (const Case& c : cases) {
        FlagTreatment t = TreatInstallFlags(c.flags);
        EXPECT_EQ(t.action, c.action) << std::hex << c.flags;
        EXPECT_EQ(t.force, c.force) << std::hex << c.flags;
        EXPECT_EQ(std::wstring(t.key ? t.key : L""), std::wstring(c.key ? c.key : L"")) << std::hex << c.flags;
        EXPECT_EQ(t.appendDrive, c.drive) << std::hex << c.flags;
    }
}

// ---- The guard, around an installer that misbehaves on purpose ----

class GuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFileBytes(src / L"data.dat", "new content");
        WriteFileBytes(dest / L"data.dat", "old content");
    }
    DWORD Run(DWORD flags) {
        GuardedVersionInstaller guard(inner);
        std::wstring temp(255, L'\0');
        UINT length = 255;
        return guard.Install(flags, L"data.dat", L"data.dat", src.Path(), dest.Path(), temp, length);
    }
    std::wstring Dest() const { return dest / L"data.dat"; }
    // Nothing of the guard's own may stay behind.
    void ExpectOnlyTheFile() {
        EXPECT_EQ(kit::NamesIn(dest.Path()), std::vector<std::wstring>{L"data.dat"});
    }

    ScratchDir src, dest;
    kit::ScriptedInstaller inner{false};
};

TEST_F(GuardTest, PutsBackAFileTheServiceDeletedWithoutReplacing) {
    struct Case {
        DWORD result, reported;
        bool deleteIt;
    };
    const Case cases[] = {
        {VIF_CANNOTRENAME, VIF_CANNOTRENAME, true},
        {VIF_CANNOTRENAME, VIF_CANNOTRENAME, false},
        {VIF_CANNOTCREATE, VIF_CANNOTCREATE, true},
        {0, VIF_CANNOTRENAME, true},
    };
    for (const Case& c : cases) {
        SetFileAttributesW(Dest().c_str(), FILE_ATTRIBUTE_READONLY);
        inner.results = {c.result};
        inner.beforeCall = [&](const kit::InstallCall&) {
            if (!c.deleteIt) return;
            SetFileAttributesW(Dest().c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(Dest().c_str());
        };
        EXPECT_EQ(Run(0), c.reported) << std::hex << c.result;
        EXPECT_EQ(ReadFileBytes(Dest()), "old content") << std::hex << c.result;
        EXPECT_TRUE(kit::IsReadOnly(Dest()));
        ExpectOnlyTheFile();
        SetFileAttributesW(Dest().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// The data update's backup copy of the file stands in for the guard's own: nothing is written beside
// the file, and putting back leaves the backup where it is. A stale or foreign offer is not taken.
TEST_F(GuardTest, TakesTheBackupJustMadeAsItsCopy) {
    ScratchDir backup;
    const std::wstring saved = backup / L"data.dat";
    CopyFileW(Dest().c_str(), saved.c_str(), FALSE);
    std::vector<std::wstring> namesDuringCall;
    inner.beforeCall = [&](const kit::InstallCall&) {
        namesDuringCall = kit::NamesIn(dest.Path());
        DeleteFileW(Dest().c_str());
    };

    inner.results = {VIF_CANNOTRENAME};
    OfferSavedCopy(Dest(), saved);
    EXPECT_EQ(Run(0), static_cast<DWORD>(VIF_CANNOTRENAME));
    EXPECT_EQ(namesDuringCall, std::vector<std::wstring>{L"data.dat"});
    EXPECT_EQ(ReadFileBytes(Dest()), "old content");
    EXPECT_EQ(ReadFileBytes(saved), "old content");
    ExpectOnlyTheFile();

    struct Case {
        const char* what;
        std::function<void()> offer;
    };
    const Case cases[] = {
        {"saved copy of other content", [&] {
             WriteFileBytes(saved, "older content, longer");
             OfferSavedCopy(Dest(), saved);
         }},
        {"offer for another file", [&] {
             CopyFileW(Dest().c_str(), saved.c_str(), FALSE);
             OfferSavedCopy(dest / L"other.dat", saved);
         }},
        {"offer used up by the install before", [] {}},
        {"saved copy gone", [&] {
             OfferSavedCopy(Dest(), saved);
             DeleteFileW(saved.c_str());
         }},
    };
    for (const Case& c : cases) {
        c.offer();
        inner.results = {VIF_CANNOTRENAME};
        EXPECT_EQ(Run(0), static_cast<DWORD>(VIF_CANNOTRENAME)) << c.what;
        EXPECT_EQ(namesDuringCall.size(), 2u) << c.what << ": the guard must make its own copy";
        EXPECT_EQ(ReadFileBytes(Dest()), "old content") << c.what;
        ExpectOnlyTheFile();
    }
}

TEST_F(GuardTest, ForcingClearsReadOnlyAndAFailureRestoresIt) {
    SetFileAttributesW(Dest().c_str(), FILE_ATTRIBUTE_READONLY);
    bool readOnlyDuringCall = false;
    inner.beforeCall = [&](const kit::InstallCall&) { readOnlyDuringCall = kit::IsReadOnly(Dest()); };

    inner.results = {VIF_WRITEPROT};
    EXPECT_EQ(Run(0), static_cast<DWORD>(VIF_WRITEPROT));
    EXPECT_TRUE(readOnlyDuringCall) << "an unforced attempt must see the file as it is";

    inner.results = {VIF_SHARINGVIOLATION | VIF_CANNOTDELETE};
    EXPECT_EQ(Run(VIFF_FORCEINSTALL), static_cast<DWORD>(VIF_SHARINGVIOLATION | VIF_CANNOTDELETE));
    EXPECT_FALSE(readOnlyDuringCall);
    EXPECT_TRUE(kit::IsReadOnly(Dest()));
    EXPECT_EQ(ReadFileBytes(Dest()), "old content");

    inner.results = {0};
    inner.beforeCall = [&](const kit::InstallCall&) { WriteFileBytes(Dest(), "new content"); };
    EXPECT_EQ(Run(VIFF_FORCEINSTALL), 0u);
    EXPECT_EQ(ReadFileBytes(Dest()), "new content");
    ExpectOnlyTheFile();
}

TEST_F(GuardTest, RemovesTemporaryCopiesTheServiceLeftUnnamed) {
    WriteFileBytes(dest / L"ver0001.tmp", "someone else's");
    inner.beforeCall = [&](const kit::InstallCall&) { WriteFileBytes(dest / L"ver1a2b.tmp", "part of a copy"); };

    inner.results = {VIF_OUTOFSPACE};
    EXPECT_EQ(Run(0), static_cast<DWORD>(VIF_OUTOFSPACE));
    EXPECT_FALSE(FileExists(dest / L"ver1a2b.tmp"));
    EXPECT_TRUE(FileExists(dest / L"ver0001.tmp"));

    // A copy handed over with its name is the caller's to use or delete.
    inner.results = {VIF_TEMPFILE | VIF_MISMATCH | VIF_SRCOLD};
    inner.tempToReturn = L"\\ver1a2b.tmp";
    Run(0);
    EXPECT_TRUE(FileExists(dest / L"ver1a2b.tmp"));
    EXPECT_EQ(ReadFileBytes(Dest()), "old content");
}

TEST_F(GuardTest, DoesNotCallTheServiceWhenTheSourceIsDamagedOrGone) {
    std::string compressed = kit::Compress(Repetitive(4000));
    WriteFileBytes(src / L"data.dat", compressed.substr(0, compressed.size() - 5));
    EXPECT_EQ(Run(0), static_cast<DWORD>(VIF_CANNOTREADSRC));
    DeleteFileW((src / L"data.dat").c_str());
    EXPECT_EQ(Run(VIFF_FORCEINSTALL), static_cast<DWORD>(VIF_CANNOTREADSRC));
    EXPECT_TRUE(inner.calls.empty());
    EXPECT_EQ(ReadFileBytes(Dest()), "old content");
    ExpectOnlyTheFile();
}

TEST_F(GuardTest, DoesNotCallTheServiceWhenTheFileCannotBeCopiedAside) {
    // Held without read sharing: the service could still delete it (delete sharing) and lose it.
    for (DWORD share : {DWORD{0}, DWORD{FILE_SHARE_DELETE}}) {
        kit::FileHolder holder(Dest(), share);
        ASSERT_TRUE(holder.Held());
        EXPECT_EQ(Run(0), static_cast<DWORD>(VIF_SHARINGVIOLATION | VIF_CANNOTDELETE)) << share;
    }
    EXPECT_TRUE(inner.calls.empty());
    EXPECT_EQ(ReadFileBytes(Dest()), "old content");
    ExpectOnlyTheFile();
}

// ---- The real service with stub programs of known versions ----

class RealServiceTest : public InstallFixture {};

TEST_F(RealServiceTest, VersionsDecideWhatStays) {
    struct Case {
        const wchar_t* installed;  // null: nothing installed yet
        const wchar_t* medium;
        bool compressed;
        const wchar_t* expected;  // content afterwards
        const char* note;
    };
    const Case cases[] = {
        {L"v1.exe", L"v2.exe", false, L"v2.exe", "resLOG_FILECOPIED"},
        {L"v1.exe", L"v2.exe", true, L"v2.exe", "resLOG_FILECOPIED"},
        {nullptr, L"v2.exe", true, L"v2.exe", "resLOG_FILECOPIED"},
        {L"v3.exe", L"v2.exe", false, L"v3.exe", "resLOG_FILEUPTODATE"},
        {L"v3.exe", L"v2.exe", true, L"v3.exe", "resLOG_FILEUPTODATE"},
        // Same version, other language: the language check of this platform never objects.
        {L"v2ger.exe", L"v2.exe", false, L"v2.exe", "resLOG_FILECOPIED"},
        // Same version, other file type: replaced on the forced second attempt, without a question.
        {L"v2dll.exe", L"v2.exe", false, L"v2.exe", "resLOG_FILECOPIED"},
    };
    int n = 0;
    for (const Case& c : cases) {
        ScratchDir medium, install;
        std::wstring srcName = c.compressed ? L"kstrv.ex_" : L"kstrv.exe";
        std::string mediumBytes = kit::FixtureBytes(c.medium);
        WriteFileBytes(medium / srcName, c.compressed ? kit::Compress(mediumBytes, 'e') : mediumBytes);
        if (c.installed) WriteFileBytes(install / L"kstrv.exe", kit::FixtureBytes(c.installed));
        seam.asked.clear();

        EXPECT_TRUE(Install(medium.Path(), install.Path(), srcName, L"kstrv.exe")) << ++n;
        EXPECT_TRUE(seam.asked.empty()) << n;
        EXPECT_TRUE(kit::SameBytes(ReadFileBytes(install / L"kstrv.exe"), kit::FixtureBytes(c.expected))) << n;
        // The service's temporary copies are gone, whether used or refused.
        EXPECT_EQ(kit::NamesIn(install.Path()), std::vector<std::wstring>{L"kstrv.exe"}) << n;
        std::string note = std::string("AddActionNote ") +
                           (std::string(c.note) == "resLOG_FILECOPIED" ? "File copied." : "File up to date.");
        EXPECT_EQ(kit::ClosingCalls(), (std::vector<std::string>{note, "CommitAction"})) << n;
    }
}

TEST_F(RealServiceTest, NamesOutsideTheAnsiCodePage) {
    ScratchDir medium, install;
    const std::wstring name = L"\u041f\u043e\u0440\u043e\u0445 N140.dat";  // "Порох N140.dat"
    WriteFileBytes(medium / name, kit::Compress(Repetitive(3000)));
    WriteFileBytes(install / name, "old");

    EXPECT_TRUE(Install(medium.Path(), install.Path(), name, name));
    EXPECT_TRUE(seam.asked.empty());
    EXPECT_TRUE(kit::SameBytes(ReadFileBytes(install / name), Repetitive(3000)));
    EXPECT_EQ(kit::NamesIn(install.Path()), std::vector<std::wstring>{name});
}

}  // namespace
