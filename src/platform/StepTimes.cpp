#include "platform/StepTimes.h"

#ifdef KU_STEP_TIMES
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

namespace {

struct Sum {
    const char* name = nullptr;
    long long total = 0;  // ticks, the steps inside included
    long long self = 0;   // ticks, without them
    long long count = 0;
};

struct Mark {
    const char* name = nullptr;
    long long count = 0;
    SIZE_T highest = 0;
    SIZE_T last = 0;
};

constexpr int kSlots = 64;
Mark g_marks[kSlots];
Sum g_sums[kSlots];
StepTime* g_current = nullptr;

long long Ticks() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int SlotOf(const char* name) {
    for (int i = 0; i < kSlots; ++i) {
        if (g_sums[i].name == name) return i;
        if (!g_sums[i].name) {
            g_sums[i].name = name;
            return i;
        }
    }
    return kSlots - 1;
}

}  // namespace

StepTime::StepTime(const char* name) : slot_(SlotOf(name)), start_(Ticks()), outer_(g_current) { g_current = this; }

StepTime::~StepTime() {
    const long long spent = Ticks() - start_;
    Sum& sum = g_sums[slot_];
    sum.total += spent;
    sum.self += spent - inner_;
    ++sum.count;
    if (outer_) outer_->inner_ += spent;
    g_current = outer_;
}

void MarkMemory(const char* name) {
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc)) return;
    const SIZE_T now = pmc.PagefileUsage > pmc.PrivateUsage ? pmc.PagefileUsage : pmc.PrivateUsage;
    for (Mark& m : g_marks) {
        if (m.name && m.name != name) continue;
        m.name = name;
        ++m.count;
        if (now > m.highest) m.highest = now;
        m.last = now;
        return;
    }
}

void WriteStepTimes() {
    wchar_t dir[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH, dir);
    if (n == 0 || n > MAX_PATH) return;
    FILE* out = _wfopen((std::wstring(dir) + L"kupdate-steps.txt").c_str(), L"w");
    if (!out) return;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double ms = 1000.0 / static_cast<double>(frequency.QuadPart);
    std::fprintf(out, "step\tcount\ttotal_ms\tself_ms\n");
    for (const Sum& s : g_sums)
        if (s.name) std::fprintf(out, "%s\t%lld\t%.3f\t%.3f\n", s.name, s.count, s.total * ms, s.self * ms);
    std::fprintf(out, "memory mark\tcount\thighest_kb\tlast_kb\n");
    for (const Mark& m : g_marks)
        if (m.name)
            std::fprintf(out, "%s\t%lld\t%llu\t%llu\n", m.name, m.count, static_cast<unsigned long long>(m.highest / 1024),
                         static_cast<unsigned long long>(m.last / 1024));
    std::fclose(out);
}
#endif
