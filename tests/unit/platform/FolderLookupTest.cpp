// Special folders and the App Paths lookup, against the real registry and shell of the prefix. The
// shell folders are pointed at scratch folders for each test and put back afterwards.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "platform/FolderLookup.h"

namespace {

const wchar_t kUserShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const wchar_t kAppPaths[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// Remembers one registry value (or its absence) and restores it on destruction.
class SavedValue {
public:
    SavedValue(HKEY root, const std::wstring& key, const std::wstring& name) : root_(root), key_(key), name_(name) {
        HKEY k = nullptr;
        if (RegOpenKeyExW(root_, key_.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return;
        DWORD size = 0;
        if (RegQueryValueExW(k, name_.c_str(), nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
            data_.resize(size);
            present_ = RegQueryValueExW(k, name_.c_str(), nullptr, &type_, data_.data(), &size) == ERROR_SUCCESS;
        }
        RegCloseKey(k);
    }
    ~SavedValue() {
        HKEY k = nullptr;
        if (RegCreateKeyExW(root_, key_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
            return;
        if (present_)
            RegSetValueExW(k, name_.c_str(), 0, type_, data_.data(), static_cast<DWORD>(data_.size()));
        else
            RegDeleteValueW(k, name_.c_str());
        RegCloseKey(k);
    }
    SavedValue(const SavedValue&) = delete;
    SavedValue& operator=(const SavedValue&) = delete;

private:
    HKEY root_;
    std::wstring key_, name_;
    bool present_ = false;
    DWORD type_ = 0;
    std::vector<BYTE> data_;
};

void SetValue(HKEY root, const std::wstring& key, const std::wstring& name, DWORD type, const void* data,
              DWORD bytes) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, name.c_str(), 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
    RegCloseKey(k);
}

void SetText(HKEY root, const std::wstring& key, const std::wstring& name, DWORD type, const std::wstring& text) {
    SetValue(root, key, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::wstring NoSlash(const std::wstring& dir) { return dir.substr(0, dir.size() - 1); }

// The user's and the common folder of one kind, each a fresh scratch folder for the test.
class RedirectedFolders {
public:
    RedirectedFolders(const wchar_t* userValue, const wchar_t* commonValue)
        : userSaved_(HKEY_CURRENT_USER, kUserShellFolders, userValue),
          userCache_(HKEY_CURRENT_USER, kShellFolders, userValue),
          commonSaved_(HKEY_LOCAL_MACHINE, kUserShellFolders, commonValue),
          commonCache_(HKEY_LOCAL_MACHINE, kShellFolders, commonValue) {
        SetText(HKEY_CURRENT_USER, kUserShellFolders, userValue, REG_EXPAND_SZ, NoSlash(user.Path()));
        SetText(HKEY_LOCAL_MACHINE, kUserShellFolders, commonValue, REG_EXPAND_SZ, NoSlash(common.Path()));
    }
    ~RedirectedFolders() {
        // Visible again before the scratch folders are removed.
        SetFileAttributesW(user.Path().c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesW(common.Path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    ScratchDir user, common;

private:
    SavedValue userSaved_, userCache_, commonSaved_, commonCache_;
};

bool SameFolder(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

TEST(SpecFolderPath, GivesThePlatformsPathWithoutBackslash) {
    RedirectedFolders docs(L"Personal", L"Common Documents");
    std::wstring path = SpecFolderPath(nullptr, CSIDL_PERSONAL, SHGFP_TYPE_CURRENT);
    EXPECT_TRUE(SameFolder(path, NoSlash(docs.user.Path()))) << std::string(path.begin(), path.end());
    EXPECT_TRUE(SameFolder(SpecFolderPath(nullptr, CSIDL_COMMON_DOCUMENTS, 0), NoSlash(docs.common.Path())));
    EXPECT_EQ(SpecFolderPath(nullptr, 0x7F7F, 0), L"");  // no such folder
}

TEST(GetShellFolderPath, SameFolderAsTheShellReports) {
    RedirectedFolders docs(L"Personal", L"Common Documents");
    for (const auto& folder : {std::make_pair(CSIDL_PERSONAL, NoSlash(docs.user.Path())),
                               std::make_pair(CSIDL_COMMON_DOCUMENTS, NoSlash(docs.common.Path()))}) {
        std::wstring path = GetShellFolderPath(nullptr, folder.first);
        EXPECT_TRUE(SameFolder(path, folder.second)) << folder.first << ": " << std::string(path.begin(), path.end());
    }
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetShellFolderPath(nullptr, 0x7F7F), L"");  // unknown to the shell and to the folder library
    EXPECT_EQ(GetLastError(), 0u);
}

TEST(LocateInDocuments, UserFolderWinsOverCommon) {
    RedirectedFolders docs(L"Personal", L"Common Documents");
    WriteFileBytes(docs.user / L"Kestroval\\kstrvfw.set", "u");
    WriteFileBytes(docs.common / L"Kestroval\\kstrvfw.set", "c");
    EXPECT_TRUE(SameFolder(LocateInDocuments(nullptr, L"Kestroval\\kstrvfw.set"), docs.user.Path()));
}

TEST(LocateInDocuments, OnlyInCommonFolder) {
    RedirectedFolders docs(L"Personal", L"Common Documents");
    WriteFileBytes(docs.common / L"Kestroval\\kstrvfw.set", "c");
    std::wstring found = LocateInDocuments(nullptr, L"Kestroval\\kstrvfw.set");
    EXPECT_TRUE(SameFolder(found, docs.common.Path()));
    EXPECT_EQ(found.back(), L'\\');
}

TEST(LocateInDocuments, NowhereGivesEmpty) {
    RedirectedFolders docs(L"Personal", L"Common Documents");
    EXPECT_EQ(LocateInDocuments(nullptr, L"Kestroval\\kstrvfw.set"), L"");
}

TEST(LocateInDocuments, DirectoryCountsAsFound) {
    RedirectedFolders docs(L"Personal", L"Common Documents");
    CreateDirectoryW((docs.user / L"Kestroval").c_str(), nullptr);
    EXPECT_TRUE(SameFolder(LocateInDocuments(nullptr, L"Kestroval"), docs.user.Path()));
}

TEST(LocateInDocuments, HiddenOrSystemEntryIsPassedOver) {
    RedirectedFolders docs(L"Personal", L"Common Documents");
    for (DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
        WriteFileBytes(docs.user / L"Kestroval\\kstrvfw.set", "u");
        WriteFileBytes(docs.common / L"Kestroval\\kstrvfw.set", "c");
        ASSERT_TRUE(SetFileAttributesW((docs.user / L"Kestroval\\kstrvfw.set").c_str(), attribute));
        EXPECT_TRUE(SameFolder(LocateInDocuments(nullptr, L"Kestroval\\kstrvfw.set"), docs.common.Path()));
        SetFileAttributesW((docs.user / L"Kestroval\\kstrvfw.set").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(LocateInDocuments, HiddenUserFolderIsMadeVisible) {
    RedirectedFolders docs(L"Personal", L"Common Documents");
    ASSERT_TRUE(SetFileAttributesW(docs.user.Path().c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_EQ(GetFileAttributesW(docs.user.Path().c_str()), static_cast<DWORD>(18));
    EXPECT_EQ(LocateInDocuments(nullptr, L"Kestroval\\kstrvfw.set"), L"");  // not found, made visible all the same
    EXPECT_EQ(GetFileAttributesW(docs.user.Path().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

    // Hidden together with anything else is somebody's deliberate choice and stays.
    ASSERT_TRUE(SetFileAttributesW(docs.user.Path().c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_EQ(GetFileAttributesW(docs.user.Path().c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY));
    LocateInDocuments(nullptr, L"Kestroval\\kstrvfw.set");
    EXPECT_NE(GetFileAttributesW(docs.user.Path().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(LocateInAppData, SameRulesWithApplicationDataFolders) {
    RedirectedFolders data(L"AppData", L"Common AppData");
    WriteFileBytes(data.common / L"Kestroval\\kstrvfw.set", "c");
    ASSERT_TRUE(SetFileAttributesW(data.user.Path().c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(SameFolder(LocateInAppData(nullptr, L"Kestroval\\kstrvfw.set"), data.common.Path()));
    EXPECT_EQ(GetFileAttributesW(data.user.Path().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    WriteFileBytes(data.user / L"Kestroval\\kstrvfw.set", "u");
    EXPECT_TRUE(SameFolder(LocateInAppData(nullptr, L"Kestroval\\kstrvfw.set"), data.user.Path()));
}

// ---- App Paths ----

class AppPathTest : public ::testing::Test {
protected:
    void TearDown() override {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(kAppPaths) + exe_).c_str());
    }
    std::wstring Key() const { return std::wstring(kAppPaths) + exe_; }
    std::wstring exe_ = L"KUTEST" + std::to_wstring(GetCurrentProcessId()) + L".EXE";
};

TEST_F(AppPathTest, DefaultValueOfTheEntry) {
    SetText(HKEY_LOCAL_MACHINE, Key(), L"", REG_SZ, L"C:\\Apps\\Kestroval\\KSTRVFW.EXE");
    EXPECT_EQ(LookupAppPath(exe_), L"C:\\Apps\\Kestroval\\KSTRVFW.EXE");
}

TEST_F(AppPathTest, MissingEmptyOrExpandableGivesEmpty) {
    EXPECT_EQ(LookupAppPath(exe_), L"");  // no entry
    SetText(HKEY_LOCAL_MACHINE, Key(), L"Path", REG_SZ, L"C:\\Apps\\Kestroval");
    EXPECT_EQ(LookupAppPath(exe_), L"") << "entry without a default value";
    SetText(HKEY_LOCAL_MACHINE, Key(), L"", REG_SZ, L"");
    EXPECT_EQ(LookupAppPath(exe_), L"");
    SetText(HKEY_LOCAL_MACHINE, Key(), L"", REG_EXPAND_SZ, L"%ProgramFiles%\\Kestroval\\KSTRVFW.EXE");
    EXPECT_EQ(LookupAppPath(exe_), L"");
}

TEST_F(AppPathTest, ReadRegStringForms) {
    SetText(HKEY_LOCAL_MACHINE, Key(), L"named", REG_SZ, L"Пуля & Kugel");
    const wchar_t unterminated[] = {L'a', L'b', L'c'};
    SetValue(HKEY_LOCAL_MACHINE, Key(), L"unterminated", REG_SZ, unterminated, sizeof unterminated);
    SetValue(HKEY_LOCAL_MACHINE, Key(), L"onebyte", REG_SZ, "x", 1);
    DWORD number = 5;
    SetValue(HKEY_LOCAL_MACHINE, Key(), L"number", REG_DWORD, &number, sizeof number);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, Key().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(ReadRegString(key, L"named"), L"Пуля & Kugel");
    EXPECT_EQ(ReadRegString(key, L"unterminated"), L"abc");
    EXPECT_EQ(ReadRegString(key, L"onebyte"), L"");
    EXPECT_EQ(ReadRegString(key, L"number"), L"");
    EXPECT_EQ(ReadRegString(key, L"absent"), L"");
    RegCloseKey(key);
}
