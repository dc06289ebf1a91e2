#pragma once
#include <string>

bool CheckDriveReadable(const std::wstring& path, const std::wstring& title);
std::wstring ValidateDirectory(const std::wstring& typed);
bool CheckNotInSourceDir(const std::wstring& dir);
bool EnsureDestDirectory(const std::wstring& dir);
std::wstring DirectoryOfPath(const std::wstring& path);
std::wstring LastPathElement(const std::wstring& path);
std::wstring FileNameOfPath(const std::wstring& path);
