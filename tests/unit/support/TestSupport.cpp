#include "TestSupport.h"

#include <shellapi.h>

#include <algorithm>
#include <functional>

#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"
#include "sequence/Driver.h"

namespace {
// The runs of every test program end through the real exit, and the engine shows its progress and
// results in the real windows, as the sequence hands them over.
const bool kRunWindowsConnected = (ConnectRunWindows(), true);
void ThrowOnEnd(int reason) { throw ProgramEnded{reason}; }
int g_scratchCounter = 0;

void CreateParents(const std::wstring& path) {
    for (size_t i = 3; i < path.size(); ++i)
        if (path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
}
}  // namespace

ScriptedSeam::ScriptedSeam() { SetMessageSeam(this); }
ScriptedSeam::~ScriptedSeam() { SetMessageSeam(nullptr); }

int ScriptedSeam::Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) {
    asked.push_back({kind, text, style, title});
    if (!answers_.empty()) {
        int a = answers_.front();
        answers_.pop_front();
        return a;
    }
    ranOutOfAnswers = true;
    switch (style & 0xF) {
    case 2: return 3;  // Abort
    case 3: case 4: return 6;  // Yes
    case 5: return 4;  // Retry
    default: return 1;
    }
}

CatchProgramEnd::CatchProgramEnd() { SetEndProgramHook(&ThrowOnEnd); }
CatchProgramEnd::~CatchProgramEnd() { SetEndProgramHook(nullptr); }

ScratchDir::ScratchDir() {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // Wine hands out the same process IDs again and again, and a test that crashed leaves its
    // folder behind: only a folder this call created itself is a fresh one.
    for (;;) {
        path_ = std::wstring(tmp) + L"kut" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(GetTickCount64()) + L"_" + std::to_wstring(++g_scratchCounter) + L"\\";
        if (CreateDirectoryW(path_.c_str(), nullptr) || GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
}

ScratchDir::~ScratchDir() {
    std::wstring from = path_.substr(0, path_.size() - 1);
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    CreateParents(path);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

void WriteUtf16File(const std::wstring& path, const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    WriteFileBytes(path, bytes);
}

std::string ReadFileBytes(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::string out;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
    CloseHandle(h);
    return out;
}

bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

void PrepareRun(const ScratchDir& dir, const std::wstring& messageLines, const std::wstring& appTitle,
                const std::wstring& setupTitle, const std::wstring& messageTitle) {
    ResetRunContext();
    RunContext& c = TestRun();
    c.settings.LF = L"\n";
    c.settings.LFLF = L"\n\n";
    c.settings.CRLF = L"\r\n";
    c.settings.AppTitle = appTitle;
    c.settings.SetupTitle = setupTitle;
    c.settings.MessageTitle = messageTitle;
    c.settings.LanguageFilePath = dir / L"kupdata.eng";
    WriteUtf16File(c.settings.LanguageFilePath, L"[message]\r\n" + messageLines);
}

std::wstring FillDriveLeaving(const std::wstring& root, const std::wstring& filler, uint64_t leave,
                              uint64_t roomNeeded) {
    ULARGE_INTEGER available{}, total{}, free{};
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free)) return L"cannot read the free space of " + root;
    if (available.QuadPart <= leave + roomNeeded) return L"the drive is too small for this test";
    HANDLE h = CreateFileW(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return L"cannot create " + filler;
    std::string block(64 * 1024, 'F');
    uint64_t toWrite = available.QuadPart - leave;
    while (toWrite > 0) {
        DWORD chunk = static_cast<DWORD>(std::min<uint64_t>(toWrite, block.size())), written = 0;
        if (!WriteFile(h, block.data(), chunk, &written, nullptr) || written == 0) break;
        toWrite -= written;
    }
    // As full as it gets: whatever the blocks left over, a byte at a time.
    DWORD written = 1;
    while (leave == 0 && WriteFile(h, "F", 1, &written, nullptr) && written == 1) {
    }
    CloseHandle(h);
    return {};
}

namespace {

// The Unix path Wine maps a Windows path to ("" when there is none).
std::string UnixPathOf(const std::wstring& path) {
    using UnixName = char*(__cdecl*)(const wchar_t*);
    auto get = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!get) return {};
    char* name = get(path.c_str());
    if (!name) return {};
    std::string unix = name;
    HeapFree(GetProcessHeap(), 0, name);
    return unix;
}

std::wstring Quoted(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return L"\"" + wide + L"\"";
}

// Starts a Unix program through Wine; "" when started, else why not.
std::wstring StartUnixProgram(const wchar_t* exe, std::wstring command) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return L"cannot start " + std::wstring(exe) + L" (error " + std::to_wstring(GetLastError()) + L")";
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return {};
}

// Wine neither waits for a Unix process nor gives its exit code: what the program leaves tells when it
// is done. True once `done` holds, false after ten seconds.
bool WaitUntil(const std::function<bool()>& done) {
    for (int waited = 0; waited < 10000; waited += 20) {
        if (done()) return true;
        Sleep(20);
    }
    return false;
}

}  // namespace

std::wstring MakeUnixSymlink(const std::wstring& target, const std::wstring& link) {
    std::wstring t = target, l = link;
    while (t.size() > 3 && t.back() == L'\\') t.pop_back();
    while (l.size() > 3 && l.back() == L'\\') l.pop_back();
    const std::string unixTarget = UnixPathOf(t), unixLink = UnixPathOf(l);
    if (unixTarget.empty() || unixLink.empty()) return L"no Unix path for the target or the link";
    if (std::wstring why = StartUnixProgram(L"Z:\\bin\\ln", L"ln -s " + Quoted(unixTarget) + L" " + Quoted(unixLink));
        !why.empty())
        return why;
    // A link to nothing is listed under its name all the same.
    if (WaitUntil([&] {
            WIN32_FIND_DATAW found;
            HANDLE h = FindFirstFileW(l.c_str(), &found);
            if (h == INVALID_HANDLE_VALUE) return false;
            FindClose(h);
            return true;
        }))
        return {};
    return L"ln made no link at " + l;
}

std::wstring RunUnixShell(const std::string& script, const std::wstring& path, const std::wstring& other) {
    const std::string unixPath = UnixPathOf(path);
    const std::string unixOther = other.empty() ? std::string() : UnixPathOf(other);
    if (unixPath.empty() || (!other.empty() && unixOther.empty())) return L"no Unix path for the file";
    const std::wstring mark = path + L".ran";
    DeleteFileW(mark.c_str());
    const std::string unixMark = UnixPathOf(mark);
    // Quotes inside an argument are escaped by the rules Wine splits a command line by.
    std::string escaped;
    for (char ch : script + " && : > \"$3\"") {
        if (ch == '"') escaped += '\\';
        escaped += ch;
    }
    std::wstring command = L"sh -c " + Quoted(escaped) + L" sh " + Quoted(unixPath) + L" " + Quoted(unixOther) + L" " +
                           Quoted(unixMark);
    if (std::wstring why = StartUnixProgram(L"Z:\\bin\\sh", command); !why.empty()) return why;
    // The script leaves its mark at its end.
    if (WaitUntil([&] { return GetFileAttributesW(mark.c_str()) != INVALID_FILE_ATTRIBUTES; })) {
        DeleteFileW(mark.c_str());
        return {};
    }
    return L"the shell did not finish: " + command;
}
