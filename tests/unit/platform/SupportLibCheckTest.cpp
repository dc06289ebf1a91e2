// The checked load of the support library: only a copy with the built-in digest, made into a fresh
// directory only administrators can write, is loaded; anything else never runs a line of its code.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "TestSupport.h"
#include "platform/AdminOnlyCopy.h"
#include "platform/RunError.h"
#include "core/Sha256.h"
#include "platform/SupportLib.h"

namespace {

using Outcome = supportlib::CheckedLoad::Outcome;

struct Digest {
    uint8_t bytes[32];
};

Digest DigestOf(const std::string& bytes) {
    Digest d{};
    Sha256 hash;
    hash.Add(bytes.data(), bytes.size());
    hash.Finish(d.bytes);
    return d;
}

std::wstring TempDir() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, n);
}

// The copy directories in the temporary folder, by name.
std::set<std::wstring> CopyDirs() {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((TempDir() + L"KU*.tmp").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names.insert(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

bool IsDirectory(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring ParentOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\') + 1); }

std::wstring BesideTests(const wchar_t* name) { return ParentOf(supportlib::LibraryBesideProgram()) + name; }

class CheckedLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        supportlib::ExpectDigest(nullptr);
        supportlib::UseLibrary(L"");
        genuine = ReadFileBytes(supportlib::LibraryBesideProgram());
        ASSERT_FALSE(genuine.empty()) << "no KUSUPP.DLL beside the tests";
    }
    void TearDown() override {
        supportlib::ExpectDigest(nullptr);
        supportlib::UseLibrary(L"");
    }
    std::string genuine;
    ScratchDir dir;
};

}  // namespace

TEST_F(CheckedLoadTest, OnlyTheBytesOfTheExpectedDigestAreLoaded) {
    const Digest expected = DigestOf(genuine);
    const struct {
        const char* what;
        std::function<void(std::string&)> change;  // null: no file at all
        Outcome outcome;
    } cases[] = {
        {"the library as built", [](std::string&) {}, Outcome::Loaded},
        {"one byte changed", [](std::string& b) { b[b.size() / 2] ^= 0x01; }, Outcome::Differs},
        {"the last byte changed", [](std::string& b) { b.back() ^= 0x80; }, Outcome::Differs},
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }, Outcome::Differs},
        {"one byte longer", [](std::string& b) { b += '\0'; }, Outcome::Differs},
        {"empty", [](std::string& b) { b.clear(); }, Outcome::Differs},
        {"missing", nullptr, Outcome::Unreadable},
    };
    const std::wstring source = dir / L"KUSUPP.DLL";
    for (const auto& c : cases) {
        DeleteFileW(source.c_str());
        std::string bytes = genuine;
        if (c.change) {
            c.change(bytes);
            WriteFileBytes(source, bytes);
        }
        const std::set<std::wstring> before = CopyDirs();
        supportlib::CheckedLoad result = supportlib::LoadCheckedLibrary(source, expected.bytes);
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        if (c.outcome == Outcome::Loaded) {
            // Loaded from the copy, not from where it lay; the calls go to it.
            const std::wstring loaded = supportlib::LoadedLibraryPath();
            const std::wstring copyDir = ParentOf(loaded);
            EXPECT_EQ(ParentOf(copyDir.substr(0, copyDir.size() - 1)), TempDir()) << c.what;
            EXPECT_EQ(loaded.substr(loaded.size() - 11), L"\\KUSUPP.DLL");
            EXPECT_EQ(ReadFileBytes(loaded), genuine);
            EXPECT_EQ(supportlib::fWithinAction(), 0) << c.what;
            EXPECT_EQ(CopyDirs().size(), before.size() + 1) << c.what;
            // The end of the run takes the copy and its directory away.
            supportlib::UseLibrary(L"");
            EXPECT_FALSE(FileExists(loaded)) << c.what;
            EXPECT_FALSE(IsDirectory(ParentOf(loaded))) << c.what;
        } else {
            EXPECT_TRUE(supportlib::LoadedLibraryPath().empty()) << c.what;
            EXPECT_EQ(CopyDirs(), before) << c.what << ": a refused copy leaves nothing behind";
        }
        EXPECT_EQ(CopyDirs().size(), before.size()) << c.what;
    }
}

TEST_F(CheckedLoadTest, RefusedLibraryNeverRuns) {
    // The marker library leaves a file in KU_MARKER_DIR from its DllMain whenever it is loaded.
    const std::wstring marker = BesideTests(L"kumarker.dll");
    const std::string markerBytes = ReadFileBytes(marker);
    ASSERT_FALSE(markerBytes.empty()) << "no kumarker.dll beside the tests";
    ASSERT_TRUE(SetEnvironmentVariableW(L"KU_MARKER_DIR", dir.Path().substr(0, dir.Path().size() - 1).c_str()));
    auto markers = [&] {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((dir / L"*.loaded").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return 0;
        int n = 0;
        do ++n;
        while (FindNextFileW(find, &data));
        FindClose(find);
        return n;
    };

    const Digest ours = DigestOf(genuine);
    EXPECT_EQ(supportlib::LoadCheckedLibrary(marker, ours.bytes).outcome, Outcome::Differs);
    EXPECT_EQ(markers(), 0) << "the library's code ran although it was refused";
    EXPECT_EQ(GetModuleHandleW(L"kumarker.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleW(L"KUSUPP.DLL"), nullptr);

    // The same library with its own digest: the marker shows when it does run.
    const Digest its = DigestOf(markerBytes);
    EXPECT_EQ(supportlib::LoadCheckedLibrary(marker, its.bytes).outcome, Outcome::Loaded);
    EXPECT_EQ(markers(), 1);
    supportlib::UseLibrary(L"");
    SetEnvironmentVariableW(L"KU_MARKER_DIR", nullptr);
}

TEST_F(CheckedLoadTest, TheRunsLibraryIsCheckedAgainstTheBuiltInDigest) {
    // The digest the build wrote is the one of the library beside the program.
    EXPECT_EQ(supportlib::LoadCheckedLibrary().outcome, Outcome::Loaded);
    EXPECT_NE(supportlib::LoadedLibraryPath(), supportlib::LibraryBesideProgram());
    EXPECT_EQ(supportlib::fWithinAction(), 0);

    // Another expected digest: the first call of the library fails naming it, and nothing is loaded.
    const Digest other{};
    supportlib::ExpectDigest(other.bytes);
    EXPECT_EQ(supportlib::LoadCheckedLibrary().outcome, Outcome::Differs);
    try {
        supportlib::fWithinAction();
        ADD_FAILURE() << "a library of another digest was used";
    } catch (const RunError& e) {
        EXPECT_NE(e.text.find(supportlib::LibraryBesideProgram()), std::wstring::npos);
    }
    EXPECT_TRUE(supportlib::LoadedLibraryPath().empty());

    // A test's own library is loaded as it is.
    supportlib::UseLibrary(supportlib::LibraryBesideProgram());
    EXPECT_EQ(supportlib::LoadCheckedLibrary().outcome, Outcome::Loaded);
    EXPECT_EQ(supportlib::fWithinAction(), 0);
    EXPECT_EQ(supportlib::LoadedLibraryPath(), supportlib::LibraryBesideProgram());
}

// ---- The directory of the copy ----

namespace {

struct WellKnown {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    explicit WellKnown(WELL_KNOWN_SID_TYPE type) {
        DWORD size = sizeof sid;
        EXPECT_TRUE(CreateWellKnownSid(type, nullptr, sid, &size));
    }
};

}  // namespace

TEST(AdminOnlyDir, DescriptorAdmitsOnlyAdministratorsAndSystemAndInheritsNothing) {
    SddlDescriptor descriptor(kAdminOnlySddl);
    ASSERT_NE(descriptor.Get(), nullptr) << descriptor.Error();

    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor.Get(), &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PRESENT);
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "the temporary folder's entries would be inherited";

    BOOL present = FALSE, defaulted = TRUE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.Get(), &present, &dacl, &defaulted));
    ASSERT_TRUE(present);
    ASSERT_NE(dacl, nullptr) << "a null DACL admits everyone";
    EXPECT_FALSE(defaulted);

    WellKnown admins(WinBuiltinAdministratorsSid), system(WinLocalSystemSid);
    const PSID expected[] = {admins.sid, system.sid};
    ASSERT_EQ(dacl->AceCount, 2);
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* raw = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &raw));
        auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << i;
        EXPECT_EQ(ace->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) << i;
        EXPECT_EQ(ace->Mask, static_cast<DWORD>(FILE_ALL_ACCESS)) << i;
        EXPECT_TRUE(EqualSid(&ace->SidStart, expected[i])) << i;
    }

    // No owner, group or audit list of its own: the system gives the creator's.
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE;
    ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor.Get(), &owner, &ownerDefaulted));
    EXPECT_EQ(owner, nullptr);
    EXPECT_FALSE(control & SE_SACL_PRESENT);
}

TEST(AdminOnlyDir, FreshHeldAndRemoved) {
    AdminOnlyDir first, second;
    DWORD error = 0;
    ASSERT_TRUE(first.Create(error)) << error;
    ASSERT_TRUE(second.Create(error)) << error;
    EXPECT_NE(first.Path(), second.Path());
    EXPECT_EQ(ParentOf(first.Path().substr(0, first.Path().size() - 1)), TempDir());
    EXPECT_TRUE(IsDirectory(first.Path()));
    // Held without delete sharing: nobody removes or renames it under the run.
    const std::wstring bare = first.Path().substr(0, first.Path().size() - 1);
    EXPECT_FALSE(RemoveDirectoryW(bare.c_str()));
    EXPECT_FALSE(MoveFileW(bare.c_str(), (bare + L"x").c_str()));
    EXPECT_TRUE(IsDirectory(first.Path()));

    first.Remove();
    EXPECT_FALSE(IsDirectory(bare));
    EXPECT_TRUE(first.Path().empty());
    const std::wstring kept = second.Path();
    { AdminOnlyDir moved; }  // an empty one removes nothing
    EXPECT_TRUE(IsDirectory(kept));
}

TEST(AdminOnlyDir, DescriptorThatCannotBeMadeMakesNoDirectory) {
    const std::set<std::wstring> before = CopyDirs();
    AdminOnlyDir dir;
    DWORD error = 0;
    EXPECT_FALSE(dir.Create(error, L"D:P(not an entry)"));
    EXPECT_NE(error, 0u);
    EXPECT_TRUE(dir.Path().empty());
    EXPECT_EQ(CopyDirs(), before);
}

TEST(AdminOnlyDir, CopyIsNewAndHeldAgainstWriters) {
    ScratchDir scratch;
    const std::string bytes = "library bytes";
    WriteFileBytes(scratch / L"lib.dll", bytes);
    const Digest digest = DigestOf(bytes);
    AdminOnlyDir dir;
    DWORD error = 0;
    ASSERT_TRUE(dir.Create(error)) << error;

    {
        CheckedCopy copy = CopyChecked(scratch / L"lib.dll", dir, L"lib.dll", digest.bytes);
        ASSERT_EQ(copy.outcome, CheckedCopy::Outcome::Matches);
        ASSERT_TRUE(copy.held.Valid());
        EXPECT_EQ(copy.path, dir.Path() + L"lib.dll");
        // Readers (the loader) are let in; nobody may write it or delete it while it is held.
        HANDLE reader = CreateFileW(copy.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE);
        CloseHandle(reader);
        HANDLE writer = CreateFileW(copy.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        EXPECT_FALSE(DeleteFileW(copy.path.c_str()));
    }
    // A file already there is never written over, whatever its content.
    EXPECT_TRUE(FileExists(dir.Path() + L"lib.dll"));
    WriteFileBytes(dir.Path() + L"other.dll", "planted");
    CheckedCopy onto = CopyChecked(scratch / L"lib.dll", dir, L"other.dll", digest.bytes);
    EXPECT_EQ(onto.outcome, CheckedCopy::Outcome::CopyFailed);
    EXPECT_EQ(ReadFileBytes(dir.Path() + L"other.dll"), "planted");
    DeleteFileW((dir.Path() + L"other.dll").c_str());

    // One that does not match is not left in the directory.
    const Digest other{};
    CheckedCopy refused = CopyChecked(scratch / L"lib.dll", dir, L"refused.dll", other.bytes);
    EXPECT_EQ(refused.outcome, CheckedCopy::Outcome::Differs);
    EXPECT_FALSE(refused.held.Valid());
    EXPECT_FALSE(FileExists(dir.Path() + L"refused.dll"));
    dir.Remove(L"lib.dll");
}
