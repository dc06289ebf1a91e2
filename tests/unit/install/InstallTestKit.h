#pragma once
// What the install tests share: a support library that records the action calls, a scripted
// version installer, the medium builder's compressor for medium files, digests of installed trees, the stub
// programs with version resources, and a fixture with a language file holding every key.
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "install/VersionInstall.h"

namespace kit {

// The test program exports the support library's functions itself and the loader is pointed at
// it, so every action call of the code under test lands here. GetWinPlatform answers `platform`
// (1 NT family, 2 Windows 95 family).
struct SupportRecord {
    std::vector<std::string> calls;  // "NewAction <key> <data>", "AddActionNote <note>", "CommitAction", ...
    std::vector<std::string> open;   // data texts of the open actions, innermost last
    long platform = 1;
};
SupportRecord& Support();
void UseRecordingSupportLibrary();
void RestoreSupportLibrary();
// The calls after the test's own NewAction, the way CopyInstallFile closed the action.
std::vector<std::string> ClosingCalls();

// The single-file compressed form with method 'A': the medium builder's own compressor.
std::string Compress(const std::string& data, char missingChar = 0);

// Path relative to the tree -> attributes and a hash of the content; leftovers show up as new paths.
using TreeDigest = std::map<std::wstring, std::string>;
TreeDigest DigestTree(const std::wstring& dir);

// Compares file contents without printing them whole: sizes and the first differing offset.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected);

// The stub programs built beside the tests (bin\install_fixtures\).
std::wstring FixturePath(const std::wstring& name);
std::string FixtureBytes(const std::wstring& name);

// Files the tests read and write through the platform, so names outside the ANSI code page work.
DWORD Attributes(const std::wstring& path);
bool IsReadOnly(const std::wstring& path);
std::vector<std::wstring> NamesIn(const std::wstring& dir, const std::wstring& pattern = L"*");

// A handle on a file as another program would hold it, with the sharing it chose; let go at the
// end at the latest, so a failing test does not leave the file held.
class FileHolder {
public:
    FileHolder(const std::wstring& path, DWORD share)
        : h_(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~FileHolder() { Release(); }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    bool Held() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return h_; }
    void Release() {
        if (Held()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

// A seam that can act while a box is up (insert the medium, let go of a file).
class ActingSeam : public ScriptedSeam {
public:
    std::function<void(const AskedBox&)> onAsk;
    int Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) override;
};

struct InstallCall {
    DWORD flags;
    std::wstring srcName, destName, srcDir, destDir, tempIn;
    UINT lengthIn;
};

// Returns scripted results (writing `tempToReturn` into the buffer with VIF_TEMPFILE); when the
// script runs out it hands the call to `inner`, or answers 0 without one. Unless made as a mere
// inner part, it is the file copy's installer while alive.
class ScriptedInstaller : public VersionInstaller {
public:
    explicit ScriptedInstaller(bool forTheFileCopy = true) : active_(forTheFileCopy) {
        if (active_) SetVersionInstaller(this);
    }
    ~ScriptedInstaller() override {
        if (active_) SetVersionInstaller(nullptr);
    }
    DWORD Install(DWORD flags, const std::wstring& srcName, const std::wstring& destName, const std::wstring& srcDir,
                  const std::wstring& destDir, std::wstring& tempName, UINT& tempLength) override;

    std::deque<DWORD> results;
    std::wstring tempToReturn;
    VersionInstaller* inner = nullptr;
    std::function<void(const InstallCall&)> beforeCall;
    std::function<void(DWORD result)> afterCall;
    std::vector<InstallCall> calls;

private:
    bool active_;
};

// One run's context, titles and line breaks, a language file with every key the install uses, the
// recording support library, scripted answers and a throwing end of program.
class InstallFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh run: context, titles, line breaks, the language file and no recorded calls.
    void StartRun();
    // Opens the caller's action the way the data update does, then installs.
    bool Install(const std::wstring& srcDir, const std::wstring& destDir, const std::wstring& srcName,
                 const std::wstring& destName);
    // The reason the program ended with inside `f`, or -1 when it did not end.
    static int EndReason(const std::function<void()>& f);

    ScratchDir dir;
    ActingSeam seam;
    CatchProgramEnd catcher;
};

}  // namespace kit
