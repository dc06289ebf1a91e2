#include "IniFile.h"

#include "Text.h"

#include <windows.h>

#include <set>

namespace kud {

const wchar_t* EncodingName(IniEncoding e) {
    switch (e) {
    case IniEncoding::Missing: return L"missing";
    case IniEncoding::Utf16Le: return L"UTF-16LE with BOM";
    case IniEncoding::Utf8Bom: return L"UTF-8 with BOM";
    case IniEncoding::Ansi: return L"ANSI";
    }
    return L"?";
}

bool ReadFileBytes(const std::wstring& path, std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bytes.clear();
    char buffer[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(h, buffer, sizeof buffer, &got, nullptr) != FALSE) && got)
        bytes.append(buffer, got);
    CloseHandle(h);
    return ok;
}

std::wstring DecodeText(const std::string& bytes, IniEncoding* encoding) {
    IniEncoding e = IniEncoding::Ansi;
    std::wstring text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        e = IniEncoding::Utf16Le;
        size_t count = (bytes.size() - 2) / 2;
        text.resize(count);
        for (size_t i = 0; i < count; ++i)
            text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                           (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        e = IniEncoding::Utf8Bom;
        text = FromUtf8(bytes.substr(3));
    } else {
        text = FromCodePage(bytes, CP_ACP);
    }
    if (encoding)
        *encoding = e;
    return text;
}

bool IniFile::Load(const std::wstring& path) {
    entries_.clear();
    encoding_ = IniEncoding::Missing;
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    IniEncoding e;
    std::wstring text = DecodeText(bytes, &e);
    std::wstring section;
    std::set<std::wstring> seenSections;
    bool inSection = false;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty())
            continue;
        if (line[0] == L'[') {
            size_t close = line.find(L']');
            section = Lower(Trim(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1)));
            // A section name met again opens nothing new: the service only ever looks in the first one.
            inSection = seenSections.insert(section).second;
            continue;
        }
        if (!inSection || line[0] == L';')
            continue;
        size_t eq = line.find(L'=');
        if (eq == std::wstring::npos)
            continue;
        Entry entry{section, Lower(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1))};
        std::wstring& v = entry.value;
        if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        if (v.size() > kMaxValueLength)
            v.resize(kMaxValueLength);
        entries_.push_back(entry);
    }
    encoding_ = e;
    return true;
}

std::wstring IniFile::Get(const std::wstring& section, const std::wstring& key, bool* found) const {
    const std::wstring s = Lower(section), k = Lower(key);
    for (const Entry& e : entries_)
        if (e.section == s && e.key == k) {
            if (found)
                *found = true;
            return e.value;
        }
    if (found)
        *found = false;
    return L"";
}

}  // namespace kud
