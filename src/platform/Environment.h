#pragma once
// The process's environment variables.
#include <string>

// The value of the variable; empty when it is not set.
std::wstring EnvironmentValue(const wchar_t* name);
