#include "core/MediumNames.h"

#include <cstdint>

namespace {

wchar_t AsciiUpper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool IsPortDigit(wchar_t c) {
    return (c >= L'0' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3';
}

}  // namespace

bool IsReservedDeviceName(const std::wstring& element) {
    // Windows looks only at the part before the first dot, with the blanks at its end dropped.
    std::wstring base = element.substr(0, element.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    for (wchar_t& c : base) c = AsciiUpper(c);
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL" || base == L"CONIN$" ||
        base == L"CONOUT$")
        return true;
    return base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
           IsPortDigit(base[3]);
}

NameProblem MediumNameProblem(const std::wstring& element) {
    if (element.empty()) return NameProblem::Empty;
    if (element.find(L':') != std::wstring::npos) return NameProblem::Colon;
    for (wchar_t c : element)
        if (c < 0x20 || std::wstring(L"\\/*?\"<>|").find(c) != std::wstring::npos) return NameProblem::BadCharacter;
    if (element.back() == L'.' || element.back() == L' ') return NameProblem::TrailingDotOrBlank;
    if (IsReservedDeviceName(element)) return NameProblem::ReservedDevice;
    return NameProblem::None;
}

NameProblem MediumPathProblem(const std::wstring& path, std::wstring* element) {
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(L'\\', start);
        const std::wstring part = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        const NameProblem problem = MediumNameProblem(part);
        if (problem != NameProblem::None) {
            if (element) *element = part;
            return problem;
        }
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    if (element) element->clear();
    return Utf16Length(path) > kMaxListedPathChars ? NameProblem::PathTooLong : NameProblem::None;
}

std::size_t Utf16Length(const std::wstring& text) {
    // Where wchar_t is UTF-16 already, a letter outside the basic plane is its two surrogates and
    // nothing is above 16 bits.
    std::size_t units = 0;
    for (wchar_t c : text) units += (static_cast<std::uint32_t>(c) >> 16) != 0 ? 2 : 1;
    return units;
}

const char* NameProblemText(NameProblem problem) {
    switch (problem) {
    case NameProblem::None: return "no problem";
    case NameProblem::Empty: return "an empty name";
    case NameProblem::ReservedDevice: return "a reserved device name of Windows";
    case NameProblem::TrailingDotOrBlank: return "a name that ends in a dot or a blank, which Windows drops";
    case NameProblem::Colon: return "a name with a colon";
    case NameProblem::BadCharacter: return "a name with a character Windows does not allow in names";
    case NameProblem::PathTooLong: return "a path longer than the list may name";
    }
    return "an unknown problem";
}
