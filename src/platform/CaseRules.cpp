// Case-insensitive comparison and search, the rule for file names and keys throughout.
#include "platform/CaseRules.h"

#include <windows.h>

namespace {

// Upper or lower case by the invariant rules, so the result does not depend on the user's locale
// (no Turkish dotless i surprises) and still covers Cyrillic and accented Latin letters.
std::wstring MapCase(const std::wstring& text, DWORD flag) {
    if (text.empty()) return text;
    std::wstring out(text.size(), L'\0');
    int n = LCMapStringEx(LOCALE_NAME_INVARIANT, flag, text.c_str(), static_cast<int>(text.size()), out.data(),
                          static_cast<int>(out.size()), nullptr, nullptr, 0);
    if (n == static_cast<int>(text.size())) return out;
    out = text;
    if (flag == LCMAP_UPPERCASE)
        CharUpperBuffW(out.data(), static_cast<DWORD>(out.size()));
    else
        CharLowerBuffW(out.data(), static_cast<DWORD>(out.size()));
    return out;
}

}  // namespace

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool ContainsNoCase(const std::wstring& haystack, const std::wstring& needle) {
    return ToUpper(haystack).find(ToUpper(needle)) != std::wstring::npos;
}

std::wstring ToUpper(const std::wstring& text) { return MapCase(text, LCMAP_UPPERCASE); }
std::wstring ToLower(const std::wstring& text) { return MapCase(text, LCMAP_LOWERCASE); }
