#pragma once
#include <string>

// One key of one section of an INI-form file, trailing blanks removed; empty when missing.
std::wstring ReadSetupValue(const std::wstring& fileName, const std::wstring& section, const std::wstring& key);
