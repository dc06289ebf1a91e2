#pragma once
// The transcript: one line per thing the driver saw or did, with the time since start, so that a failed
// run can be followed step by step without rerunning it. Lines go to the log file and to stdout.
#include <string>

namespace kud {

class Transcript {
public:
    bool Open(const std::wstring& path);
    void Line(const std::wstring& text);
    // Continuation lines (a window's controls, a message's text) are indented under the line they belong to.
    void Detail(const std::wstring& text);
    void Close();

private:
    void Write(const std::wstring& text);
    void* file_ = nullptr;
    unsigned long startTick_ = 0;
};

Transcript& Log();

}  // namespace kud
