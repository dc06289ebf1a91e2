#include "Text.h"

#include <cstdarg>
#include <cwchar>
#include <cwctype>

namespace kud {

std::wstring Lower(std::wstring s) {
    if (!s.empty())
        CharLowerBuffW(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

bool IEquals(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

bool IStartsWith(const std::wstring& s, const std::wstring& prefix) {
    return s.size() >= prefix.size() && IEquals(s.substr(0, prefix.size()), prefix);
}

std::wstring Trim(const std::wstring& s, const wchar_t* blanks) {
    size_t first = s.find_first_not_of(blanks);
    if (first == std::wstring::npos)
        return L"";
    size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

std::wstring Quoted(const std::wstring& s) {
    std::wstring out = L"\"";
    for (wchar_t c : s) {
        switch (c) {
        case L'\r': out += L"\\r"; break;
        case L'\n': out += L"\\n"; break;
        case L'\t': out += L"\\t"; break;
        case L'\\': out += L"\\\\"; break;
        case L'"': out += L"\\\""; break;
        default:
            if (c < 0x20 || c == 0x7F)
                out += Printf(L"\\x%02X", static_cast<unsigned>(c));
            else
                out += c;
        }
    }
    return out + L"\"";
}

std::string ToUtf8(const std::wstring& s) {
    if (s.empty())
        return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring FromCodePage(const std::string& bytes, UINT codePage) {
    if (bytes.empty())
        return {};
    int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
    return out;
}

std::wstring FromUtf8(const std::string& s) { return FromCodePage(s, CP_UTF8); }

std::wstring ReplacePlaceholder(const std::wstring& text, const std::wstring& placeholder,
                                const std::wstring& value) {
    if (placeholder.empty())
        return text;
    const std::wstring lowPlaceholder = Lower(placeholder);
    std::wstring out;
    size_t pos = 0;
    const std::wstring lowText = Lower(text);
    for (;;) {
        size_t hit = lowText.find(lowPlaceholder, pos);
        if (hit == std::wstring::npos)
            break;
        out.append(text, pos, hit - pos);
        out += value;
        pos = hit + placeholder.size();
    }
    out.append(text, pos, std::wstring::npos);
    return out;
}

std::wstring Printf(const wchar_t* format, ...) {
    wchar_t buffer[4096];
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buffer, 4095, format, args);
    va_end(args);
    buffer[4095] = L'\0';
    if (n < 0)
        n = static_cast<int>(wcslen(buffer));
    return std::wstring(buffer, static_cast<size_t>(n));
}

std::vector<std::wstring> Split(const std::wstring& s, wchar_t separator) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        size_t hit = s.find(separator, start);
        parts.push_back(s.substr(start, hit == std::wstring::npos ? std::wstring::npos : hit - start));
        if (hit == std::wstring::npos)
            return parts;
        start = hit + 1;
    }
}

std::wstring Join(const std::vector<std::wstring>& parts, const std::wstring& separator) {
    std::wstring out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

std::wstring HexHandle(const void* handle) {
    return Printf(L"0x%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
}

}  // namespace kud
