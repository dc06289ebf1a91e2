#pragma once
#include <string>

// Installs one file with the version check; closes the log action the caller opened for it.
bool CopyInstallFile(const std::wstring& srcDir, const std::wstring& destDir, const std::wstring& srcName,
                     const std::wstring& destName);
bool WaitForSourceFile(const std::wstring& path);
