#pragma once
#include <string>

// One key of one section of an INI-form file, trailing blanks removed; empty when missing.
std::wstring ReadSetupValue(const std::wstring& fileName, const std::wstring& section, const std::wstring& key);

// The byte total a setup list may give: a whole number above 0 that still fits the progress count
// (a signed 32-bit number) once the room for the backup is added to it.
constexpr long long kMaxAddSizes = 2147483647LL - 50000000LL;
// AddSizes as the run uses it: decimal digits only, from 1 to kMaxAddSizes.
bool IsValidAddSizes(const std::wstring& value);
// AppExe as the run uses it: the bare file name of the application's program, ending in .exe (letter
// case ignored), which names the App Paths entry that decides the application directory. A path, a
// separator, "..", an empty name or a device name would let a changed setup list aim the run at
// another program's directory.
bool IsValidAppExe(const std::wstring& value);
