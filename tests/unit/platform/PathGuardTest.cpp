// Where a path really leads: final paths through links, second names, files made new that must land
// inside, the copy through a checked handle, and the descriptor of the backup directories.
#include <gtest/gtest.h>
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "TestSupport.h"
#include "platform/PathGuard.h"
#include "platform/KeyFile.h"
#include "platform/ProtectedDirectory.h"
#include "core/Sha256.h"

namespace {

class PathGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir / L"root\\";
        outside = dir / L"outside\\";
        CreateDirectoryW(root.c_str(), nullptr);
        CreateDirectoryW(outside.c_str(), nullptr);
        CreateDirectoryW((root + L"real").c_str(), nullptr);
        WriteFileBytes(root + L"real\\inside.txt", "inside");
        WriteFileBytes(outside + L"secret.txt", "secret");
        rootFinal = FinalPathOf(root);
        ASSERT_FALSE(rootFinal.empty());
    }
    void Link(const std::wstring& target, const std::wstring& link) {
        const std::wstring why = MakeUnixSymlink(target, link);
        ASSERT_TRUE(why.empty()) << std::string(why.begin(), why.end());
    }

    // Names in real\ that no new file may take: a file (in any letter case), a link to a file outside,
    // and a second name of that file.
    void TakeNamesInReal() {
        WriteFileBytes(root + L"real\\Plain.txt", "plain");
        Link(outside + L"secret.txt", root + L"real\\linked.txt");
        ASSERT_TRUE(CreateHardLinkW((root + L"real\\second.txt").c_str(), (outside + L"secret.txt").c_str(), nullptr));
    }

    ScratchDir dir;
    std::wstring root, outside, rootFinal;
};

TEST(PathWithin, ComparesWholeElementsAndIgnoresCase) {
    struct Case {
        const wchar_t* path;
        const wchar_t* root;
        bool within;
    };
    const Case cases[] = {
        {L"C:\\Kestroval", L"C:\\Kestroval", true},
        {L"C:\\kestroval\\data\\a.pro", L"C:\\Kestroval\\", true},
        {L"C:\\Kestroval2\\a.pro", L"C:\\Kestroval", false},
        {L"C:\\Kestrova", L"C:\\Kestroval", false},
        {L"C:\\windows\\system32\\a.dll", L"C:\\Kestroval", false},
        {L"\\\\server\\share\\Kestroval\\x", L"\\\\SERVER\\share\\Kestroval", true},
        {L"C:\\anything", L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPathWithin(c.path, c.root), c.within) << c.path << L" in " << c.root;
}

// A path that stays inside is judged inside, whether it goes through a link or not; through a link to
// outside, or as a second name of a file outside, it leads out.
TEST_F(PathGuardTest, JudgesWhereAFileReallyIs) {
    Link(root + L"real", root + L"linked");
    Link(outside, root + L"away");
    Link(outside + L"secret.txt", root + L"secret-link.txt");
    ASSERT_TRUE(CreateHardLinkW((root + L"second.txt").c_str(), (outside + L"secret.txt").c_str(), nullptr));
    struct Case {
        const wchar_t* relative;
        PlaceVerdict verdict;
    };
    const Case cases[] = {
        {L"real\\inside.txt", PlaceVerdict::Inside},
        {L"linked\\inside.txt", PlaceVerdict::Inside},
        {L"away\\secret.txt", PlaceVerdict::LeadsOut},
        {L"secret-link.txt", PlaceVerdict::LeadsOut},
        {L"second.txt", PlaceVerdict::LeadsOut},
        {L"nothing.txt", PlaceVerdict::Missing},
        {L"away", PlaceVerdict::LeadsOut},
        {L"linked", PlaceVerdict::Inside},
    };
    for (const Case& c : cases) {
        OpenedObject o = OpenObject(root + c.relative, OpenFor::Inspecting);
        EXPECT_EQ(JudgeOpened(o, rootFinal), c.verdict) << c.relative;
    }
    EXPECT_TRUE(IsReparsePointAt(root + L"away"));
    EXPECT_FALSE(IsReparsePointAt(root + L"real"));
    EXPECT_FALSE(IsReparsePointAt(root + L"nothing"));
}

// A new file is never made over a name that is there (a link included), and one that lands outside
// the root through a re-pointed directory is removed again.
TEST_F(PathGuardTest, NewFileIsMadeOnlyWhereNothingWasAndOnlyInside) {
    Link(outside + L"secret.txt", root + L"planted.txt");
    Link(outside, root + L"away");
    DWORD error = 0;
    EXPECT_FALSE(CreateNewFileWithin(root + L"planted.txt", rootFinal, error).Valid());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_FALSE(CreateNewFileWithin(root + L"away\\new.txt", rootFinal, error).Valid());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_BAD_PATHNAME));
    EXPECT_FALSE(FileExists(outside + L"new.txt"));
    EXPECT_EQ(ReadFileBytes(outside + L"secret.txt"), "secret");
    ScopedFile made = CreateNewFileWithin(root + L"real\\new.txt", rootFinal, error);
    EXPECT_TRUE(made.Valid());
    EXPECT_EQ(error, 0u);
}

// The saved copy asks nobody first whether its name is free: the rename into place must refuse every
// name that is taken (in another letter case too, a link, a second name of a file outside) as a taken
// name, and a directory that is not there as such, leaving what is under the name as it was.
TEST_F(PathGuardTest, RenameIntoPlaceNeverTakesATakenName) {
    ASSERT_NO_FATAL_FAILURE(TakeNamesInReal());
    struct Case {
        const wchar_t* target;
        DWORD error;
    };
    const Case cases[] = {
        {L"real\\Plain.txt", ERROR_FILE_EXISTS},
        {L"real\\PLAIN.TXT", ERROR_FILE_EXISTS},
        {L"real\\linked.txt", ERROR_FILE_EXISTS},
        {L"real\\second.txt", ERROR_FILE_EXISTS},
        {L"real\\inside.txt", ERROR_FILE_EXISTS},
        {L"gone\\new.txt", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        DWORD error = 0;
        ScopedFile made = CreateNewFileWithin(root + L"kub0001.tmp", rootFinal, error);
        ASSERT_TRUE(made.Valid()) << c.target;
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(made.Get(), "copy", 4, &written, nullptr));
        EXPECT_EQ(RenameNewWithin(made.Get(), root + c.target, rootFinal), c.error) << c.target;
        DeleteThroughHandle(made.Get());
    }
    EXPECT_EQ(ReadFileBytes(root + L"real\\Plain.txt"), "plain");
    EXPECT_EQ(ReadFileBytes(root + L"real\\inside.txt"), "inside");
    EXPECT_EQ(ReadFileBytes(outside + L"secret.txt"), "secret");
    // The link is still a link to the file outside.
    EXPECT_TRUE(IsPathWithin(FinalPathOf(root + L"real\\linked.txt"), FinalPathOf(outside)));
    DWORD error = 0;
    ScopedFile made = CreateNewFileWithin(root + L"kub0002.tmp", rootFinal, error);
    ASSERT_TRUE(made.Valid());
    EXPECT_EQ(RenameNewWithin(made.Get(), root + L"real\\free.txt", rootFinal), 0u);
    made.Close();
    EXPECT_TRUE(FileExists(root + L"real\\free.txt"));
}
// A saved copy made straight under its name in a held directory: never over what is there (another letter
// case, a link, a second name of a file outside), never anywhere but in that directory, and gone with
// its handle unless it was kept, so a run cut off in the middle of a copy leaves nothing under the name.
TEST_F(PathGuardTest, PendingFileIsMadeOnlyUnderAFreeNameAndStaysOnlyWhenKept) {
    ASSERT_NO_FATAL_FAILURE(TakeNamesInReal());
    const OpenedObject held = OpenObject(root + L"real", OpenFor::Directory);
    ASSERT_TRUE(held.Valid());
    struct Case {
        const wchar_t* name;
        DWORD error;
    };
    const Case refused[] = {
        {L"Plain.txt", ERROR_FILE_EXISTS},   {L"PLAIN.TXT", ERROR_FILE_EXISTS},   {L"linked.txt", ERROR_FILE_EXISTS},
        {L"second.txt", ERROR_FILE_EXISTS},   {L"..\\up.txt", ERROR_INVALID_NAME},
        {L"a:stream", ERROR_INVALID_NAME},    {L"..", ERROR_INVALID_NAME},        {L"", ERROR_INVALID_NAME},
    };
    for (const Case& c : refused) {
        DWORD error = 0;
        EXPECT_FALSE(CreatePendingFileIn(held.handle.Get(), c.name, error).Valid()) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    EXPECT_EQ(ReadFileBytes(root + L"real\\Plain.txt"), "plain");
    EXPECT_EQ(ReadFileBytes(outside + L"secret.txt"), "secret");
    EXPECT_FALSE(FileExists(root + L"up.txt"));
    EXPECT_TRUE(IsPathWithin(FinalPathOf(root + L"real\\linked.txt"), FinalPathOf(outside)));

    for (const bool kept : {false, true}) {
        DWORD error = 0;
        const std::wstring name = kept ? L"kept.txt" : L"cut off.txt";
        {
            ScopedFile made = CreatePendingFileIn(held.handle.Get(), name, error);
            ASSERT_TRUE(made.Valid()) << name;
            EXPECT_EQ(error, 0u);
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(made.Get(), "half", 4, &written, nullptr));
            EXPECT_EQ(FinalPathOfHandle(made.Get()), rootFinal + L"\\real\\" + name);
            if (kept) {
                EXPECT_EQ(KeepNewFile(made.Get()), 0u);
            }
        }
        EXPECT_EQ(FileExists(root + L"real\\" + name), kept) << name;
    }
    EXPECT_EQ(ReadFileBytes(root + L"real\\kept.txt"), "half");
}

// The copy is what was read through the handle, with its digest, attributes and time of last write.
TEST_F(PathGuardTest, CopyThroughTheHandleKeepsContentTimeAndAttributes) {
    std::string content;
    for (int i = 0; i < 5000; ++i) content += "line " + std::to_string(i) + "\r\n";  // more than one block
    WriteFileBytes(root + L"real\\big.txt", content);
    SetFileAttributesW((root + L"real\\big.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    OpenedObject from = OpenObject(root + L"real\\big.txt", OpenFor::Reading);
    ASSERT_TRUE(from.Valid());
    DWORD error = 0;
    {
        ScopedFile to = CreateNewFileWithin(root + L"copy.txt", rootFinal, error);
        ASSERT_TRUE(to.Valid());
        uint64_t length = 0;
        std::string sha;
        EXPECT_EQ(CopyHandleContents(from.handle.Get(), to.Get(), length, sha), 0u);
        EXPECT_EQ(length, content.size());
        EXPECT_EQ(sha, HashBytesSha256(content.data(), content.size()));
    }
    EXPECT_EQ(ReadFileBytes(root + L"copy.txt"), content);
    WIN32_FILE_ATTRIBUTE_DATA a{}, b{};
    ASSERT_TRUE(GetFileAttributesExW((root + L"real\\big.txt").c_str(), GetFileExInfoStandard, &a));
    ASSERT_TRUE(GetFileAttributesExW((root + L"copy.txt").c_str(), GetFileExInfoStandard, &b));
    EXPECT_EQ(CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime), 0);
    EXPECT_TRUE(b.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW((root + L"real\\big.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW((root + L"copy.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// While a file is held for reading, nobody can write, rename or delete it.
TEST_F(PathGuardTest, FileHeldForReadingCannotBeChangedOrSwapped) {
    OpenedObject held = OpenObject(root + L"real\\inside.txt", OpenFor::Reading);
    ASSERT_TRUE(held.Valid());
    EXPECT_FALSE(DeleteFileW((root + L"real\\inside.txt").c_str()));
    EXPECT_FALSE(MoveFileW((root + L"real\\inside.txt").c_str(), (root + L"moved.txt").c_str()));
    HANDLE w = CreateFileW((root + L"real\\inside.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(w, INVALID_HANDLE_VALUE);
    if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
}

// The DACL of the descriptor an SDDL text makes, as the program's own descriptors are checked (Wine keeps
// none on the files and directories themselves). Fails the test when the text is no descriptor or its
// DACL is not protected.
struct DaclEntry {
    std::vector<unsigned char> sid;
    ACCESS_MASK mask;
    BYTE type, flags;
};
std::vector<DaclEntry> ProtectedDaclOf(const std::wstring& sddl) {
    std::vector<DaclEntry> entries;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr)) {
        ADD_FAILURE() << "no descriptor";
        return entries;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    EXPECT_TRUE(GetSecurityDescriptorControl(sd, &control, &revision) && (control & SE_DACL_PROTECTED));
    if (GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) && present && dacl) {
        for (DWORD i = 0; i < dacl->AceCount; ++i) {
            void* ace = nullptr;
            if (!GetAce(dacl, i, &ace)) continue;
            auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
            auto* sid = reinterpret_cast<unsigned char*>(&allowed->SidStart);
            entries.push_back({std::vector<unsigned char>(sid, sid + GetLengthSid(sid)), allowed->Mask,
                               allowed->Header.AceType, allowed->Header.AceFlags});
        }
    }
    LocalFree(sd);
    return entries;
}

// The descriptor of a backup directory, read back from the descriptor the program builds (Wine keeps
// none of its own on the directory): protected, administrators and SYSTEM full control, the user read
// and execute only, each inherited by what is made inside.
TEST(BackupDirectoryDescriptor, GivesTheUserReadOnlyAndInheritsNothingFromAbove) {
    const std::wstring sddl = BackupDirectorySddl();
    ASSERT_FALSE(sddl.empty());
    const std::vector<DaclEntry> dacl = ProtectedDaclOf(sddl);
    ASSERT_EQ(dacl.size(), 3u);

    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    unsigned char userBuffer[256];
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, userBuffer, sizeof userBuffer, &size));
    CloseHandle(token);
    PSID user = reinterpret_cast<TOKEN_USER*>(userBuffer)->User.Sid;
    unsigned char adminsBuffer[SECURITY_MAX_SID_SIZE], systemBuffer[SECURITY_MAX_SID_SIZE];
    DWORD adminsSize = sizeof adminsBuffer, systemSize = sizeof systemBuffer;
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, adminsBuffer, &adminsSize));
    ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, systemBuffer, &systemSize));

    struct Expected {
        PSID sid;
        ACCESS_MASK mask;
    };
    const Expected expected[] = {{adminsBuffer, FILE_ALL_ACCESS}, {systemBuffer, FILE_ALL_ACCESS},
                                 {user, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE}};
    for (size_t i = 0; i < dacl.size(); ++i) {
        EXPECT_EQ(dacl[i].type, ACCESS_ALLOWED_ACE_TYPE) << i;
        EXPECT_EQ(dacl[i].flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE), OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)
            << i;
        EXPECT_TRUE(EqualSid(const_cast<unsigned char*>(dacl[i].sid.data()), expected[i].sid)) << i;
        EXPECT_EQ(dacl[i].mask, expected[i].mask) << i;
    }

    // The directory is made with it, and only where nothing was.
    ScratchDir dir;
    DWORD error = 0;
    EXPECT_TRUE(CreateDirectoryWithSddl(dir / L"BACKUP00", sddl, error));
    EXPECT_FALSE(CreateDirectoryWithSddl(dir / L"BACKUP00", sddl, error));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryWithSddl(dir / L"BACKUP01", L"not a descriptor", error));
}


// The key file's descriptor (Wine keeps none, so the one the program builds is checked): protected,
// the administrators and SYSTEM full control, no entry for the user or anyone else.
TEST(KeyFileDescriptor, GivesOnlyAdministratorsAndSystemAnyAccess) {
    const std::vector<DaclEntry> dacl = ProtectedDaclOf(KeyFileSddl());
    ASSERT_EQ(dacl.size(), 2u);
    const WELL_KNOWN_SID_TYPE expected[] = {WinBuiltinAdministratorsSid, WinLocalSystemSid};
    for (size_t i = 0; i < dacl.size(); ++i) {
        EXPECT_EQ(dacl[i].type, ACCESS_ALLOWED_ACE_TYPE) << i;
        EXPECT_TRUE(IsWellKnownSid(const_cast<unsigned char*>(dacl[i].sid.data()), expected[i])) << i;
        EXPECT_EQ(dacl[i].mask, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS)) << i;
    }
}

// Made new only, read back only from a plain file of one name inside the root.
TEST(KeyFile, MadeNewAndReadBackOnlyFromTheFileARunMade) {
    ScratchDir dir;
    const std::wstring back = dir / L"BACKUP00";
    ASSERT_TRUE(CreateDirectoryW(back.c_str(), nullptr));
    const std::wstring root = FinalPathOf(back);
    const std::wstring key = back + L"\\UNDO.KEY";
    const std::string bytes(32, '\x5a');
    {
        ScopedFile held;
        ASSERT_EQ(WriteNewKeyFile(key, root, bytes, held), 0u);
        ScopedFile again;
        EXPECT_EQ(WriteNewKeyFile(key, root, bytes, again), static_cast<DWORD>(ERROR_FILE_EXISTS));
    }
    std::string read;
    ASSERT_EQ(ReadKeyFile(key, root, 32, read), 0u);
    EXPECT_EQ(read, bytes);
    EXPECT_NE(ReadKeyFile(key, root, 16, read), 0u);  // longer than a key
    // Outside the root it is asked for.
    const std::wstring other = dir / L"other";
    ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));
    EXPECT_EQ(ReadKeyFile(key, FinalPathOf(other), 32, read), static_cast<DWORD>(ERROR_BAD_PATHNAME));
    // A second name.
    ASSERT_EQ(RunUnixShell("ln \"$1\" \"$2\"", key, other + L"\\copy.key"), L"");
    EXPECT_EQ(ReadKeyFile(key, root, 32, read), static_cast<DWORD>(ERROR_BAD_PATHNAME));
    EXPECT_TRUE(read.empty());
    // A link to a key file elsewhere.
    ASSERT_TRUE(DeleteFileW(key.c_str()));
    ASSERT_EQ(MakeUnixSymlink(other + L"\\copy.key", key), L"");
    EXPECT_EQ(ReadKeyFile(key, root, 32, read), static_cast<DWORD>(ERROR_BAD_PATHNAME));
}

}  // namespace
