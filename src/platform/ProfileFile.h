#pragma once
// The whole text of an INI-form file, decoded the way the platform's profile-string service decodes it.
#include <cstddef>
#include <string>

// The largest file of this form the run reads (a language file, the setup list): some fifty times the
// largest language file a medium holds. The service reads a file whole and keeps several times its size in memory, so
// a file of hundreds of megabytes a user put on the medium would hold the program for minutes.
constexpr size_t kMaxProfileFileBytes = 1048576;

// UTF-8 after its byte order mark, UTF-16 (either byte order) after its mark, the ANSI code page
// otherwise. False when the file cannot be opened or read, is no file on a disk, or is larger than
// kMaxProfileFileBytes (then known from its size, before anything is read).
bool ReadProfileFileText(const std::wstring& path, std::wstring& text);
// The profile-string service's answer for section and key of the file, given a buffer of bufferChars
// characters (the NUL included): the characters it reports, as it wrote them. Empty when it reports none,
// and, without asking the service, for a file that is no file on a disk or is larger than
// kMaxProfileFileBytes.
std::wstring ReadProfileString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                               size_t bufferChars);
// The decoding rule on bytes already read.
std::wstring DecodeProfileBytes(const std::string& bytes);
