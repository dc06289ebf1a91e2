// Shell steps at the end of a run: the Programs folder from the registry, the Startup clean-up inside a
// Programs folder pointed at a scratch folder, and bringing the shell window to the front.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"
#include "platform/SupportLib.h"
#include "shell/Shell.h"

namespace {

const wchar_t kShellFolders[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, const wchar_t* value) : name_(name) { SetEnvironmentVariableW(name, value); }
    ~ScopedEnv() { SetEnvironmentVariableW(name_.c_str(), nullptr); }

private:
    std::wstring name_;
};

// The user's "Programs" shell folder value, replaced for one test and put back afterwards.
class ProgramsValue {
public:
    ProgramsValue() {
        RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
        DWORD size = 0;
        if (RegQueryValueExW(key_, L"Programs", nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
            data_.resize(size);
            present_ = RegQueryValueExW(key_, L"Programs", nullptr, &type_, data_.data(), &size) == ERROR_SUCCESS;
        }
    }
    ~ProgramsValue() {
        if (present_)
            RegSetValueExW(key_, L"Programs", 0, type_, data_.data(), static_cast<DWORD>(data_.size()));
        else
            RegDeleteValueW(key_, L"Programs");
        RegCloseKey(key_);
    }
    void Set(DWORD type, const std::wstring& text) {
        RegSetValueExW(key_, L"Programs", 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    std::wstring Original() const {
        if (!present_ || type_ != REG_SZ) return {};
        std::wstring text(reinterpret_cast<const wchar_t*>(data_.data()), data_.size() / sizeof(wchar_t));
        return text.substr(0, text.find(L'\0'));
    }

private:
    HKEY key_ = nullptr;
    bool present_ = false;
    DWORD type_ = 0;
    std::vector<BYTE> data_;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRunContext();
        supportlib::UseLibrary(L"");
    }
    void TearDown() override { ResetRunContext(); }
    ProgramsValue programs;
};

HWND MakeTopLevel(const std::wstring& caption) {
    return CreateWindowExW(0, L"STATIC", caption.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                           nullptr, nullptr, nullptr);
}

}  // namespace

TEST_F(ShellTest, ProgramsFolderFromTheRegistryWithBackslash) {
    std::wstring original = programs.Original();
    ASSERT_FALSE(original.empty()) << "the prefix has a Programs shell folder";
    std::wstring expected = original;
    if (expected.back() != L'\\') expected += L'\\';
    EXPECT_EQ(GetProgramsFolder(), expected);
    programs.Set(REG_SZ, L"C:\\Menu\\Programs\\");
    EXPECT_EQ(GetProgramsFolder(), L"C:\\Menu\\Programs\\");
}

TEST_F(ShellTest, ExpandableOrMissingValueGivesEmpty) {
    programs.Set(REG_EXPAND_SZ, L"%USERPROFILE%\\Start Menu\\Programs");
    EXPECT_EQ(GetProgramsFolder(), L"");
    programs.Set(REG_SZ, L"");
    EXPECT_EQ(GetProgramsFolder(), L"");
}

TEST_F(ShellTest, NoExplorerShellNoProgramsFolder) {
    ScopedEnv platform(L"KUSUPP_PLATFORM", L"NT");
    ScopedEnv noShell(L"KUSUPP_FAIL", L"fNTWithShell");
    EXPECT_EQ(GetProgramsFolder(), L"");
}

TEST_F(ShellTest, StartupLeftoverRemovedFromStartupFolderOnly) {
    ScratchDir menu;
    programs.Set(REG_SZ, menu.Path().substr(0, menu.Path().size() - 1));
    std::wstring startup = menu / L"Startup\\";
    WriteFileBytes(startup + L"ST5UNST UPDATE.LNK", "l");
    WriteFileBytes(startup + L"hidden st5unst u.lnk", "h");
    WriteFileBytes(startup + L"Kestroval ST5UNST Ux.pif", "r");
    WriteFileBytes(startup + L"Other program.lnk", "o");
    WriteFileBytes(startup + L"ST5UNSTU.lnk", "o");  // the blank is part of the mark
    WriteFileBytes(startup + L"ST5UNST U folder\\ST5UNST U.lnk", "d");
    SetFileAttributesW((startup + L"hidden st5unst u.lnk").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesW((startup + L"Kestroval ST5UNST Ux.pif").c_str(), FILE_ATTRIBUTE_READONLY);

    // A matching name in the current directory is no concern of the clean-up.
    ScratchDir elsewhere;
    WriteFileBytes(elsewhere / L"ST5UNST UPDATE.LNK", "c");
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    SetCurrentDirectoryW(elsewhere.Path().c_str());
    RemoveStartupLeftover();
    DWORD error = GetLastError();
    SetCurrentDirectoryW(before);

    EXPECT_FALSE(FileExists(startup + L"ST5UNST UPDATE.LNK"));
    EXPECT_FALSE(FileExists(startup + L"hidden st5unst u.lnk"));
    EXPECT_FALSE(FileExists(startup + L"Kestroval ST5UNST Ux.pif"));
    EXPECT_TRUE(FileExists(startup + L"Other program.lnk"));
    EXPECT_TRUE(FileExists(startup + L"ST5UNSTU.lnk"));
    EXPECT_TRUE(FileExists(startup + L"ST5UNST U folder\\ST5UNST U.lnk"));
    EXPECT_TRUE(FileExists(elsewhere / L"ST5UNST UPDATE.LNK"));
    EXPECT_EQ(error, 0u) << "every error is swallowed";
}

TEST_F(ShellTest, StartupCleanUpWithoutFoldersIsQuiet) {
    ScratchDir menu;
    programs.Set(REG_SZ, menu / L"missing");  // no such Programs folder
    RemoveStartupLeftover();
    programs.Set(REG_EXPAND_SZ, L"%TEMP%");  // no usable Programs folder at all
    RemoveStartupLeftover();
    EXPECT_EQ(GetLastError(), 0u);
}

class ProgramManagerTest : public ShellTest {
protected:
    void TearDown() override {
        for (HWND w : windows)
            if (IsWindow(w)) DestroyWindow(w);
        ShellTest::TearDown();
    }
    HWND Make(const std::wstring& caption) {
        HWND w = MakeTopLevel(caption);
        windows.push_back(w);
        return w;
    }
    void UseLanguage(const std::wstring& programManager) {
        WriteUtf16File(lang_ / L"kupdata.ger", L"[message]\r\nresPROGRAMMANAGER=" + programManager + L"\r\n");
        TestRun().settings.LanguageFilePath = lang_ / L"kupdata.ger";
    }
    std::vector<HWND> windows;
    ScratchDir lang_;
};

TEST_F(ProgramManagerTest, LocalisedCaptionFirstThenTheEnglishOne) {
    UseLanguage(L"Programm-Manager");
    HWND english = Make(L"Program Manager");
    HWND other = Make(L"Something else");
    HWND localised = Make(L"Programm-Manager");
    ASSERT_TRUE(english && other && localised);
    SetForegroundWindow(other);
    ActivateProgramManager();
    EXPECT_EQ(GetForegroundWindow(), localised);

    DestroyWindow(localised);
    SetForegroundWindow(other);
    ActivateProgramManager();
    EXPECT_EQ(GetForegroundWindow(), english);
}

TEST_F(ProgramManagerTest, CaptionThatBeginsWithTheTextCounts) {
    HWND other = Make(L"Something else");
    HWND shell = Make(L"Program Manager - Kestroval");
    ASSERT_TRUE(other && shell);
    SetForegroundWindow(other);
    ActivateProgramManager();  // no language file: only the English caption is looked for
    EXPECT_EQ(GetForegroundWindow(), shell);
}

TEST_F(ProgramManagerTest, NoSuchWindowChangesNothing) {
    UseLanguage(L"Programm-Manager");
    HWND other = Make(L"Something else");
    Make(L"Manager of Programs");  // the text must be at the start
    ASSERT_TRUE(other);
    SetForegroundWindow(other);
    ActivateProgramManager();
    EXPECT_EQ(GetForegroundWindow(), other);
    EXPECT_EQ(GetLastError(), 0u);
}
