#include "platform/VersionService.h"

#include <winver.h>

bool ToExactAnsi(const std::wstring& text, std::string& ansi) {
    if (text.empty()) {
        ansi.clear();
        return true;
    }
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, &usedDefault);
    if (n <= 0 || usedDefault) return false;
    ansi.assign(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), ansi.data(), n,
                        nullptr, &usedDefault);
    return !usedDefault;
}

DWORD InstallFileVersionChecked(DWORD flags, const std::string& srcName, const std::string& destName,
                                const std::string& srcDir, const std::string& destDir, char* tempBuffer,
                                UINT* tempLength) {
    // The service's declaration takes the names as writable; it only reads them.
    return VerInstallFileA(flags, const_cast<char*>(srcName.c_str()), const_cast<char*>(destName.c_str()),
                           const_cast<char*>(srcDir.c_str()), const_cast<char*>(destDir.c_str()), nullptr, tempBuffer,
                           tempLength);
}
