#include "platform/ProfileFile.h"

#include <windows.h>

#include <algorithm>

#include "platform/FileHash.h"
#include "platform/FileOps.h"
#include "platform/Scoped.h"

namespace {

std::wstring FromCodePage(const char* bytes, size_t size, UINT codePage) {
    if (size == 0) return std::wstring();
    int n = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), nullptr, 0);
    std::wstring text(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), text.data(), n);
    return text;
}

std::wstring FromUtf16(const std::string& bytes, bool bigEndian) {
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned lo = static_cast<unsigned char>(bytes[2 + 2 * i + (bigEndian ? 1 : 0)]);
        unsigned hi = static_cast<unsigned char>(bytes[2 + 2 * i + (bigEndian ? 0 : 1)]);
        text[i] = static_cast<wchar_t>(lo | (hi << 8));
    }
    return text;
}

}  // namespace

std::wstring ReadProfileString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                               size_t bufferChars) {
    // Checked on a handle that stays open while the service reads: others may read the file meanwhile
    // but not write, replace or delete it, so the file the service reads is the one measured here.
    ScopedFile held(OpenDiskFileForReading(file, FILE_SHARE_READ, 0));
    LARGE_INTEGER size{};
    if (!held.Valid() || !GetFileSizeEx(held.Get(), &size) ||
        static_cast<unsigned long long>(size.QuadPart) > kMaxProfileFileBytes)
        return std::wstring();
    std::wstring buffer(bufferChars, L' ');
    DWORD count = GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer.data(),
                                           static_cast<DWORD>(bufferChars), file.c_str());
    if (static_cast<int>(count) <= 0) return std::wstring();
    buffer.resize(std::min<size_t>(count, bufferChars > 0 ? bufferChars - 1 : 0));
    return buffer;
}

std::wstring DecodeProfileBytes(const std::string& bytes) {
    auto at = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        return FromCodePage(bytes.data() + 3, bytes.size() - 3, CP_UTF8);
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) return FromUtf16(bytes, false);
    if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) return FromUtf16(bytes, true);
    return FromCodePage(bytes.data(), bytes.size(), CP_ACP);
}

bool ReadProfileFileText(const std::wstring& path, std::wstring& text) {
    std::string bytes;
    if (ReadWholeFile(path, bytes, OthersMay::ReadWriteDelete, kMaxProfileFileBytes) != WholeFileRead::Read)
        return false;
    text = DecodeProfileBytes(bytes);
    return true;
}
