// Where the data update's time goes: a build configured with -DKU_STEP_TIMES=ON adds up the time
// spent in each named step, with and without the steps inside it, and writes the sums to
// %TEMP%\kupdate-steps.txt after each file type (bench/run.sh --steps), with the private memory
// at the marks placed along the way. In every other build a step or a mark compiles to nothing.
#pragma once

#ifdef KU_STEP_TIMES
class StepTime {
public:
    // `name` must be a string literal: the steps are told apart by its address.
    explicit StepTime(const char* name);
    ~StepTime();
    StepTime(const StepTime&) = delete;
    StepTime& operator=(const StepTime&) = delete;

private:
    int slot_;
    long long start_;
    long long inner_ = 0;
    StepTime* outer_;
};
void WriteStepTimes();
// The process's private memory now (under Wine its anonymous resident pages), kept as the highest seen
// at the mark `name` (a string literal) and written with the step times.
void MarkMemory(const char* name);
#define KU_STEP_JOIN2(a, b) a##b
#define KU_STEP_JOIN(a, b) KU_STEP_JOIN2(a, b)
#define KU_STEP(name) const StepTime KU_STEP_JOIN(kuStep, __LINE__)(name)
#define KU_WRITE_STEP_TIMES() WriteStepTimes()
#define KU_MEMORY_MARK(name) MarkMemory(name)
#else
#define KU_STEP(name) ((void)0)
#define KU_WRITE_STEP_TIMES() ((void)0)
#define KU_MEMORY_MARK(name) ((void)0)
#endif
