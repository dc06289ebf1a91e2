// Reads medium files back through the platform's own calls, for the round trip of the medium builder:
//
//   wine_expand expand SRCDIR LZDIR VERDIR COMPRESSED EXPANDED [COMPRESSED EXPANDED]...
//       each SRCDIR\COMPRESSED through LZOpenFileW + LZCopy into LZDIR\EXPANDED, and through the
//       version-checked install VerInstallFileW into VERDIR\EXPANDED (VERDIR empty beforehand)
//   wine_expand profile FILE SECTION KEY OUTFILE
//       GetPrivateProfileStringW of FILE; the value goes to OUTFILE as UTF-8
//
// The exit code is the number of calls that failed; the reasons go to the standard error stream.

#include <windows.h>
#include <lzexpand.h>
#include <winver.h>

#include <cstdio>
#include <string>

namespace {

std::wstring InDir(const std::wstring& dir, const std::wstring& name)
{
    return dir + L"\\" + name;
}

int ExpandWithLz(const std::wstring& sourcePath, const std::wstring& targetPath)
{
    std::wstring source = sourcePath;
    std::wstring target = targetPath;
    OFSTRUCT sourceInfo = {};
    OFSTRUCT targetInfo = {};
    const INT in = LZOpenFileW(source.data(), &sourceInfo, OF_READ);
    if (in < 0) {
        std::fwprintf(stderr, L"LZOpenFileW(%ls) failed: %d\n", source.c_str(), in);
        return 1;
    }
    const INT out = LZOpenFileW(target.data(), &targetInfo, OF_CREATE);
    if (out < 0) {
        std::fwprintf(stderr, L"LZOpenFileW(%ls, OF_CREATE) failed: %d\n", target.c_str(), out);
        LZClose(in);
        return 1;
    }
    const LONG copied = LZCopy(in, out);
    LZClose(in);
    LZClose(out);
    if (copied < 0) {
        std::fwprintf(stderr, L"LZCopy(%ls) failed: %ld\n", source.c_str(), copied);
        return 1;
    }
    return 0;
}

int ExpandWithVersionInstall(const std::wstring& sourceDir, const std::wstring& sourceName,
                             const std::wstring& targetDir, const std::wstring& targetName)
{
    std::wstring srcName = sourceName, destName = targetName, srcDir = sourceDir, destDir = targetDir;
    std::wstring currentDir;  // none: a file of the same name there would be deleted
    wchar_t temp[MAX_PATH + 2] = {};
    UINT tempLength = MAX_PATH;
    const DWORD result = VerInstallFileW(0, srcName.data(), destName.data(), srcDir.data(), destDir.data(),
                                         currentDir.data(), temp, &tempLength);
    if (result != 0) {
        std::fwprintf(stderr, L"VerInstallFileW(%ls) returned 0x%lx\n", sourceName.c_str(), result);
        return 1;
    }
    return 0;
}

int Expand(int argc, wchar_t** argv)
{
    if (argc < 7 || (argc - 5) % 2 != 0) {
        std::fwprintf(stderr, L"usage: wine_expand expand SRCDIR LZDIR VERDIR COMPRESSED EXPANDED...\n");
        return 100;
    }
    const std::wstring sourceDir = argv[2], lzDir = argv[3], verDir = argv[4];
    int failures = 0;
    for (int i = 5; i + 1 < argc; i += 2) {
        failures += ExpandWithLz(InDir(sourceDir, argv[i]), InDir(lzDir, argv[i + 1]));
        failures += ExpandWithVersionInstall(sourceDir, argv[i], verDir, argv[i + 1]);
    }
    return failures;
}

int ReadProfileValue(int argc, wchar_t** argv)
{
    if (argc != 6) {
        std::fwprintf(stderr, L"usage: wine_expand profile FILE SECTION KEY OUTFILE\n");
        return 100;
    }
    wchar_t value[4096] = {};
    const DWORD length = GetPrivateProfileStringW(argv[3], argv[4], L"", value, 4096, argv[2]);
    const int size = WideCharToMultiByte(CP_UTF8, 0, value, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value, static_cast<int>(length), utf8.data(), size, nullptr, nullptr);
    FILE* out = _wfopen(argv[5], L"wb");
    if (!out) {
        std::fwprintf(stderr, L"cannot write %ls\n", argv[5]);
        return 1;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), out);
    std::fclose(out);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"expand") return Expand(argc, argv);
    if (mode == L"profile") return ReadProfileValue(argc, argv);
    std::fwprintf(stderr, L"usage: wine_expand expand ... | wine_expand profile ...\n");
    return 100;
}
