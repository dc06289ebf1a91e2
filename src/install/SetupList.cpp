#include "install/SetupList.h"

#include "platform/CaseRules.h"
#include "core/MediumNames.h"
#include "platform/ProfileFile.h"

namespace {
// The longest value a caller ever gets, whatever the file holds.
constexpr size_t kMaxValueLength = 254;
}  // namespace

std::wstring ReadSetupValue(const std::wstring& fileName, const std::wstring& section, const std::wstring& key) {
    // A buffer of 255 characters holds 254 and the NUL. The service is told about one slot more:
    // Wine drops the last character of a quoted value that exactly fills the buffer it was given,
    // so the extra slot keeps a 254-character quoted value whole; the cut below restores the limit.
    std::wstring value = ReadProfileString(fileName, section, key, kMaxValueLength + 2);
    size_t nul = value.find(L'\0');
    if (nul != std::wstring::npos) value.resize(nul);
    if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
    size_t last = value.find_last_not_of(L' ');
    value.resize(last == std::wstring::npos ? 0 : last + 1);
    return value;
}

namespace {
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
}  // namespace

bool IsValidAddSizes(const std::wstring& value) {
    if (value.empty()) return false;
    long long number = 0;
    for (wchar_t c : value) {
        if (!IsDigit(c)) return false;
        number = number * 10 + (c - L'0');
        if (number > kMaxAddSizes) return false;
    }
    return number >= 1;
}

bool IsValidAppExe(const std::wstring& value) {
    static const std::wstring kExtension = L".exe";
    if (value.size() <= kExtension.size() || !EqualsNoCase(value.substr(value.size() - kExtension.size()), kExtension))
        return false;
    if (value.find_first_of(L"\\/:") != std::wstring::npos || value.find(L"..") != std::wstring::npos) return false;
    return MediumNameProblem(value) == NameProblem::None;
}
