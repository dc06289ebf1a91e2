#include "install/SetupList.h"

#include <windows.h>

#include <algorithm>

namespace {
// The longest value a caller ever gets, whatever the file holds.
constexpr size_t kMaxValueLength = 254;
}  // namespace

std::wstring ReadSetupValue(const std::wstring& fileName, const std::wstring& section, const std::wstring& key) {
    // A buffer of 255 characters holds 254 and the NUL. The service is told about one slot more:
    // Wine drops the last character of a quoted value that exactly fills the buffer it was given,
    // so the extra slot keeps a 254-character quoted value whole; the cut below restores the limit.
    wchar_t buffer[kMaxValueLength + 2];
    for (wchar_t& c : buffer) c = L' ';
    DWORD count = GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer,
                                           static_cast<DWORD>(kMaxValueLength + 2), fileName.c_str());
    if (static_cast<int>(count) <= 0) return std::wstring();
    std::wstring value(buffer, std::min<size_t>(count, kMaxValueLength + 1));
    size_t nul = value.find(L'\0');
    if (nul != std::wstring::npos) value.resize(nul);
    if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
    size_t last = value.find_last_not_of(L' ');
    value.resize(last == std::wstring::npos ? 0 : last + 1);
    return value;
}
