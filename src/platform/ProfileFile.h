#pragma once
// The whole text of an INI-form file, decoded the way the platform's profile-string service decodes it.
#include <string>

// UTF-8 after its byte order mark, UTF-16 (either byte order) after its mark, the ANSI code page
// otherwise. False when the file cannot be opened or read.
bool ReadProfileFileText(const std::wstring& path, std::wstring& text);
// The profile-string service's answer for section and key of the file, given a buffer of bufferChars
// characters (the NUL included): the characters it reports, as it wrote them. Empty when it reports none.
std::wstring ReadProfileString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                               size_t bufferChars);
// The decoding rule on bytes already read.
std::wstring DecodeProfileBytes(const std::string& bytes);
