#pragma once
// Case-insensitive comparison and search, the rule for file names and keys throughout.
#include <string>

bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
bool ContainsNoCase(const std::wstring& haystack, const std::wstring& needle);
std::wstring ToUpper(const std::wstring& text);
std::wstring ToLower(const std::wstring& text);
