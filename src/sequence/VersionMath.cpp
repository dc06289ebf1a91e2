#include "sequence/VersionMath.h"

#include <cmath>
#include <optional>
#include <cstdio>
#include <cwchar>

#include "platform/RunError.h"
#include "runstate/Progress.h"

InstalledVersionInfo ReadInstalledVersion(const VS_FIXEDFILEINFO& record) {
    InstalledVersionInfo v;
    v.major = static_cast<int16_t>(HIWORD(record.dwFileVersionMS));
    v.minor = static_cast<int16_t>(LOWORD(record.dwFileVersionMS));
    v.build = static_cast<int16_t>(LOWORD(record.dwFileVersionLS));
    v.value = static_cast<float>(v.major) + static_cast<float>(v.minor) / 10.0f;
    return v;
}

std::wstring FormatSingle(float value) {
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%.7g", static_cast<double>(value));
    std::wstring text = buf;
    if (text == L"-0") text = L"0";
    return value >= 0 || text == L"0" ? L" " + text : text;
}

std::wstring VersionCaption(const std::wstring& instToText, const InstalledVersionInfo& v) {
    return instToText + L" Kestroval" + FormatSingle(v.value) + L".0." + std::to_wstring(v.build);
}

int32_t ParseAddSizes(const std::wstring& text) {
    // A whole decimal number, blanks around it allowed; anything else is a type mismatch.
    size_t i = 0, n = text.size();
    while (i < n && text[i] == L' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    size_t digits = 0;
    long long value = 0;
    for (; i < n && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits) {
        value = value * 10 + (text[i] - L'0');
        if (value > 0x80000000LL) throw RunError(6, L"Overflow");
    }
    while (i < n && text[i] == L' ') ++i;
    if (digits == 0 || i != n) throw RunError(13, L"Type mismatch");
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) throw RunError(6, L"Overflow");
    return static_cast<int32_t>(value);
}

namespace {
int32_t CheckedAdd(int32_t a, int32_t b) {
    long long sum = static_cast<long long>(a) + b;
    if (sum > INT32_MAX || sum < INT32_MIN) throw RunError(6, L"Overflow");
    return static_cast<int32_t>(sum);
}
}  // namespace

void ComputeProgressBase(int32_t addSizes, bool skipBackup, bool oldAppVersion, int32_t& expected, int32_t& done) {
    expected = addSizes;
    if (skipBackup) {
        done = 1;
        return;
    }
    // Room on the bar for the backup copies the run is about to make.
    expected = CheckedAdd(expected, 20000000);
    expected = CheckedAdd(expected, oldAppVersion ? 20000000 : 30000000);
    done = 20000000;
}

float SequenceProgressFraction(int32_t done, int32_t expected) {
    std::optional<float> fraction = ProgressFraction(done, expected);
    // The sequence's own arithmetic stops on a zero total as the run's other arithmetic faults do;
    // the engine's progress keeps what the bar shows instead.
    if (!fraction) throw RunError(11, L"Division by zero");
    return *fraction;
}
