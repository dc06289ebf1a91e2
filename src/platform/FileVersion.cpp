// The version record of a file, from its resource or, for dependency files, from their text.
#include "platform/FileVersion.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CaseRules.h"
#include "platform/FileHash.h"
#include "platform/Paths.h"
#include "platform/SupportLib.h"

namespace {

// One dot-separated part of a version text: the number at its start, blanks anywhere ignored.
// False when it does not fit a signed 16-bit number.
bool ParseVersionPart(const std::wstring& part, int16_t& value) {
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < part.size() && (part[i] == L' ' || part[i] == L'\t')) ++i;
    };
    skipBlanks();
    bool negative = false;
    if (i < part.size() && (part[i] == L'-' || part[i] == L'+')) {
        negative = part[i] == L'-';
        ++i;
    }
    long magnitude = 0;
    for (;; ++i) {
        skipBlanks();
        if (i >= part.size() || part[i] < L'0' || part[i] > L'9') break;
        magnitude = magnitude * 10 + (part[i] - L'0');
        if (magnitude > 32768) return false;
    }
    long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > 32767 || signedValue < -32768) return false;
    value = static_cast<int16_t>(signedValue);
    return true;
}

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Dependency files of the setup toolkit carry their version as a "Version=" line instead of a resource.
bool ReadDependencyFileVersion(const std::wstring& file, VS_FIXEDFILEINFO& record) {
    record.dwFileVersionMS = (record.dwFileVersionMS & 0xFFFFu) | (32767u << 16);
    std::string bytes;
    if (ReadWholeFile(file, bytes, OthersMay::ReadWrite) != WholeFileRead::Read) return false;
    for (const std::string& raw : SplitLines(bytes)) {
        std::wstring line = FromAnsi(raw);
        if (line.size() >= 8 && EqualsNoCase(line.substr(0, 8), L"Version=")) {
            ParseVersionString(line.substr(8), record);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ReadFileVersion(const std::wstring& file, VS_FIXEDFILEINFO& record) {
    DWORD unused = 0;
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &unused);
    if (size > 0) {
        std::vector<unsigned char> info(size);
        void* fixed = nullptr;
        UINT fixedLength = 0;
        if (GetFileVersionInfoW(file.c_str(), 0, size, info.data()) &&
            VerQueryValueW(info.data(), L"\\", &fixed, &fixedLength) && fixed && fixedLength > 0) {
            UINT count = fixedLength < sizeof record ? fixedLength : static_cast<UINT>(sizeof record);
            supportlib::lmemcpy(&record, fixed, static_cast<long>(count));
            return true;
        }
    }
    if (ToUpper(GetFileExtension(file)) == L"DEP") return ReadDependencyFileVersion(file, record);
    return false;
}

void ParseVersionString(const std::wstring& text, VS_FIXEDFILEINFO& record) {
    int16_t parts[4] = {0, 0, 0, 0};
    size_t start = 0;
    bool valid = true;
    for (int i = 0; i < 4 && start != std::wstring::npos; ++i) {
        size_t dot = text.find(L'.', start);
        std::wstring part = text.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
        if (!ParseVersionPart(part, parts[i])) valid = false;
        start = dot == std::wstring::npos ? std::wstring::npos : dot + 1;
    }
    if (!valid) parts[0] = parts[1] = parts[2] = parts[3] = 0;
    auto word = [](int16_t v) { return static_cast<DWORD>(static_cast<uint16_t>(v)); };
    record.dwFileVersionMS = (word(parts[0]) << 16) | word(parts[1]);
    record.dwFileVersionLS = (word(parts[2]) << 16) | word(parts[3]);
}
