#include "InstallTestKit.h"

#include "SzddCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "actions/Actions.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"
#include "install/CopyInstall.h"
#include "platform/Paths.h"
#include "platform/SupportLib.h"

// The exported names are the library's, not the platform's macro.
#undef GetLongPathName

// ---- The recording support library, exported from the test program ----

extern "C" {

__declspec(dllexport) long WINAPI NewAction(const char* key, const char* data) {
    kit::Support().calls.push_back(std::string("NewAction ") + key + " " + data);
    kit::Support().open.push_back(data);
    return 0;
}

__declspec(dllexport) long WINAPI AddActionNote(const char* note) {
    kit::Support().calls.push_back(std::string("AddActionNote ") + note);
    return kit::Support().open.empty() ? 1 : 0;
}

__declspec(dllexport) long WINAPI CommitAction() {
    kit::Support().calls.push_back("CommitAction");
    if (kit::Support().open.empty()) return 1;
    kit::Support().open.pop_back();
    return 0;
}

__declspec(dllexport) long WINAPI AbortAction() {
    kit::Support().calls.push_back("AbortAction");
    if (kit::Support().open.empty()) return 1;
    kit::Support().open.pop_back();
    return 0;
}

__declspec(dllexport) long WINAPI fWithinAction() { return kit::Support().open.empty() ? 0 : 1; }

__declspec(dllexport) long WINAPI DisableLogging() {
    kit::Support().calls.push_back("DisableLogging");
    return 0;
}

__declspec(dllexport) long WINAPI DISKSPACEFREE() { return 1 << 30; }

__declspec(dllexport) long WINAPI GetWinPlatform() { return kit::Support().platform; }

__declspec(dllexport) long WINAPI fNTWithShell() { return 1; }

__declspec(dllexport) long WINAPI GetLongPathName(const char* path, char* buffer, long size) {
    DWORD n = GetLongPathNameA(path, buffer, static_cast<DWORD>(size));
    return n != 0 && n < static_cast<DWORD>(size) ? 1 : 0;
}

__declspec(dllexport) void WINAPI lmemcpy(void* dest, const void* src, long count) {
    if (dest && src && count > 0) memmove(dest, src, static_cast<size_t>(count));
}

}  // extern "C"

namespace kit {

namespace {

std::wstring ProgramDirectory() {
    wchar_t exe[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe, n);
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

uint64_t Fnv1a(const std::string& bytes) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    return hash;
}

void DigestInto(const std::wstring& root, const std::wstring& rel, TreeDigest& digest) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((root + rel + L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            digest[rel + name + L"\\"] = "dir";
            DigestInto(root, rel + name + L"\\", digest);
            continue;
        }
        std::string content = ReadFileBytes(root + rel + name);
        char value[64];
        snprintf(value, sizeof value, "%s:%zu:%016llx",
                 (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? "ro" : "rw", content.size(),
                 static_cast<unsigned long long>(Fnv1a(content)));
        digest[rel + name] = value;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

const wchar_t kLanguage[] =
    L"[message]\r\n"
    L"resCANTOPEN=Cannot open the file.\r\n"
    L"resCANTCOPYPATHTOOLONG=The path is too long.\r\n"
    L"resCHOOSENEWDEST=Choose another destination.\r\n"
    L"resWRITEPROT=The file is write-protected.\r\n"
    L"resINUSE=The file is in use.\r\n"
    L"resOUTOFSPACE=Out of space on drive:\r\n"
    L"resACCESSVIOLATION=Access violation.\r\n"
    L"resSHARINGVIOLATION=Sharing violation.\r\n"
    L"resOUTOFMEMORY=Out of memory.\r\n"
    L"resCANNOTCREATE=Cannot create the file.\r\n"
    L"resCANNOTDELETE=Cannot delete the old file.\r\n"
    L"resCANNOTRENAME=Cannot rename the new file.\r\n"
    L"resCANNOTREADSRC=Cannot read the source.\r\n"
    L"resCANNOTREADDST=Cannot read the destination.\r\n"
    L"resBUFFTOOSMALL=Buffer too small.\r\n"
    L"resNOINSTALL=It was not installed.\r\n"
    L"resWARNIGNORE=Skipping files may leave the product unusable.\r\n"
    L"resUNEXPECTED=Unexpected error.\r\n"
    L"resLOG_FILECOPIED=File copied.\r\n"
    L"resLOG_FILEUPTODATE=File up to date.\r\n"
    L"resINCOMPLETE=The update is incomplete.\r\n"
    L"resQUITNOW=Quit now?\r\n"
    L"resQUITSETUP=Quit the update.\r\n"
    L"resINTERRUPTED=|1 was interrupted.\r\n"
    L"resCANRUN=Run |1 again later.\r\n"
    L"resERROR=|1 failed.\r\n"
    L"resDRVREAD=Cannot read the drive of:\r\n"
    L"resDRVCHK=Check the drive.\r\n"
    L"resCANTREADUNC=Cannot read the share of |1.\r\n"
    L"resCHECKUNC=Check the network.\r\n"
    L"resDIRINVNAME=Invalid directory\r\n"
    L"resDIRSPECIFIED=The directory\r\n"
    L"resDIRINVALID=is not valid.\r\n"
    L"resSAMEASSRC=lies on the update medium.\r\n";

}  // namespace

SupportRecord& Support() {
    static SupportRecord record;
    return record;
}

void UseRecordingSupportLibrary() {
    Support() = SupportRecord{};
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    supportlib::UseLibrary(exe);
}

void RestoreSupportLibrary() { supportlib::UseLibrary(L""); }

std::vector<std::string> ClosingCalls() {
    const auto& calls = Support().calls;
    size_t start = 0;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rfind("NewAction ", 0) == 0) start = i + 1;
    return std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(start), calls.end());
}

std::string Compress(const std::string& data, char missingChar) {
    const mkmedium::Bytes packed =
        mkmedium::CompressSzdd(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), missingChar);
    return std::string(packed.begin(), packed.end());
}

TreeDigest DigestTree(const std::wstring& dir) {
    TreeDigest digest;
    std::wstring root = dir;
    if (!root.empty() && root.back() != L'\\') root += L'\\';
    DigestInto(root, L"", digest);
    return digest;
}

::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                         << " were expected, first difference at offset " << at;
}

std::wstring FixturePath(const std::wstring& name) { return ProgramDirectory() + L"install_fixtures\\" + name; }

std::string FixtureBytes(const std::wstring& name) {
    std::string bytes = ReadFileBytes(FixturePath(name));
    EXPECT_FALSE(bytes.empty()) << "stub program missing: build the fixtures of fixtures.cmake ("
                                << std::string(name.begin(), name.end()) << ")";
    return bytes;
}

DWORD Attributes(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

bool IsReadOnly(const std::wstring& path) {
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

std::vector<std::wstring> NamesIn(const std::wstring& dir, const std::wstring& pattern) {
    std::vector<std::wstring> names;
    std::wstring root = dir;
    if (!root.empty() && root.back() != L'\\') root += L'\\';
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((root + pattern).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

int ActingSeam::Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) {
    int answer = ScriptedSeam::Ask(kind, text, style, title);
    if (onAsk) onAsk(asked.back());
    return answer;
}

DWORD ScriptedInstaller::Install(DWORD flags, const std::wstring& srcName, const std::wstring& destName,
                                 const std::wstring& srcDir, const std::wstring& destDir, std::wstring& tempName,
                                 UINT& tempLength) {
    InstallCall call{flags, srcName, destName, srcDir, destDir, StripAtNul(tempName), tempLength};
    calls.push_back(call);
    if (beforeCall) beforeCall(call);
    DWORD result = 0;
    if (!results.empty()) {
        result = results.front();
        results.pop_front();
        if ((result & VIF_TEMPFILE) && !tempToReturn.empty()) {
            std::wstring buffer = tempToReturn;
            buffer.resize(std::max(tempName.size(), buffer.size()), L'\0');
            tempName = buffer;
        }
    } else if (inner) {
        result = inner->Install(flags, srcName, destName, srcDir, destDir, tempName, tempLength);
    }
    if (afterCall) afterCall(result);
    return result;
}

void InstallFixture::SetUp() {
    UseRecordingSupportLibrary();
    StartRun();
}

void InstallFixture::StartRun() {
    ResetRunContext();
    Support().calls.clear();
    RunContext& c = TestRun();
    c.settings.LF = L"\n";
    c.settings.LFLF = L"\n\n";
    c.settings.CRLF = L"\r\n";
    c.settings.AppTitle = L"Kestroval 4";
    c.settings.SetupTitle = L"Kestroval 4 Update";
    c.settings.MessageTitle = L"Update message";
    c.settings.LanguageFilePath = dir / L"kupdata.eng";
    WriteUtf16File(c.settings.LanguageFilePath, kLanguage);
}

void InstallFixture::TearDown() { RestoreSupportLibrary(); }

bool InstallFixture::Install(const std::wstring& srcDir, const std::wstring& destDir, const std::wstring& srcName,
                             const std::wstring& destName) {
    BeginLogAction(L"PrivateFile", L"\"" + destDir + destName + L"\"");
    return CopyInstallFile(srcDir, destDir, srcName, destName);
}

int InstallFixture::EndReason(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramEnded& e) {
        return e.reason;
    }
    return -1;
}

}  // namespace kit
