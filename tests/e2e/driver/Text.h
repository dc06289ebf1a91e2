#pragma once
// Wide-string helpers shared by the driver: comparisons, readable quoting for the transcript, and the
// placeholder substitution the program under test applies to its language texts.
#include <windows.h>

#include <string>
#include <vector>

namespace kud {

std::wstring Lower(std::wstring s);
bool IEquals(const std::wstring& a, const std::wstring& b);
bool IStartsWith(const std::wstring& s, const std::wstring& prefix);
std::wstring Trim(const std::wstring& s, const wchar_t* blanks = L" \t");

// The text in double quotes with CR, LF, tab and other control characters spelt out, so that a message
// that differs only in its line breaks shows the difference in a failure report.
std::wstring Quoted(const std::wstring& s);

std::string ToUtf8(const std::wstring& s);
std::wstring FromUtf8(const std::string& s);
std::wstring FromCodePage(const std::string& bytes, UINT codePage);

// Every occurrence of the placeholder replaced, letter case ignored. Text inserted for the placeholder is
// not searched again, so a value that itself holds the placeholder is inserted as it is.
std::wstring ReplacePlaceholder(const std::wstring& text, const std::wstring& placeholder,
                                const std::wstring& value);

std::wstring Printf(const wchar_t* format, ...);
std::vector<std::wstring> Split(const std::wstring& s, wchar_t separator);
std::wstring Join(const std::vector<std::wstring>& parts, const std::wstring& separator);
std::wstring HexHandle(const void* handle);

}  // namespace kud
