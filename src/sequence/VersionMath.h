#pragma once
// The arithmetic of the update sequence, kept free of the platform so it can be checked directly.
#include <windows.h>
#include <cstdint>
#include <string>

struct InstalledVersionInfo {
    int16_t major = 0, minor = 0, build = 0;
    float value = 0.0f;  // major + minor / 10, in single precision as the version checks use it
};
InstalledVersionInfo ReadInstalledVersion(const VS_FIXEDFILEINFO& record);

// " 3.6", " 4", " 0", "-1.5": a blank before a number that is not negative, then the shortest form with
// at most 7 significant digits.
std::wstring FormatSingle(float value);

// The caption addition: resINSTTO text + " Kestroval" + version + ".0." + build.
std::wstring VersionCaption(const std::wstring& instToText, const InstalledVersionInfo& v);

// AddSizes as a signed 32-bit whole number; throws RunError (type mismatch, overflow) otherwise.
int32_t ParseAddSizes(const std::wstring& text);

// The byte total and the starting count of the progress bar; throws RunError on 32-bit overflow.
void ComputeProgressBase(int32_t addSizes, bool skipBackup, bool oldAppVersion, int32_t& expected, int32_t& done);

// BytesDone / BytesExpected as the bar shows it (ProgressFraction); throws RunError (division by zero)
// for a zero total.
float SequenceProgressFraction(int32_t done, int32_t expected);
