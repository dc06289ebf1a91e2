#include "platform/StepTimes.h"

#ifdef KU_STEP_TIMES
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Sum {
    const char* name = nullptr;
    long long total = 0;  // ticks, the steps inside included
    long long self = 0;   // ticks, without them
    long long count = 0;
};

constexpr int kSlots = 64;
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
    std::fclose(out);
}
#endif
