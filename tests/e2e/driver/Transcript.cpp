#include "Transcript.h"

#include "Text.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

namespace kud {

namespace {
// The watchdog thread writes the final lines while the scenario thread may still be logging.
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

Transcript& Log() {
    static Transcript t;
    return t;
}

bool Transcript::Open(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(LogMutex());
    startTick_ = GetTickCount();
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    file_ = h;
    return true;
}

void Transcript::Close() {
    std::lock_guard<std::mutex> lock(LogMutex());
    if (file_)
        CloseHandle(file_);
    file_ = nullptr;
}

void Transcript::Line(const std::wstring& text) {
    if (!startTick_)
        startTick_ = GetTickCount();
    DWORD ms = GetTickCount() - startTick_;
    Write(Printf(L"[%4lu.%03lu] ", ms / 1000, ms % 1000) + text);
}

void Transcript::Detail(const std::wstring& text) { Write(L"             " + text); }

void Transcript::Write(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(LogMutex());
    std::string bytes = ToUtf8(text) + "\n";
    if (file_) {
        DWORD written = 0;
        WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    fwrite(bytes.data(), 1, bytes.size(), stdout);
    fflush(stdout);
}

}  // namespace kud
