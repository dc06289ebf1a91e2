#pragma once
// The version record of a file, from its resource or, for dependency files, from their text.
#include <windows.h>
#include <string>

bool ReadFileVersion(const std::wstring& file, VS_FIXEDFILEINFO& record);
void ParseVersionString(const std::wstring& text, VS_FIXEDFILEINFO& record);
