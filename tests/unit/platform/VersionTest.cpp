// File versions: the text rule, real version resources of the stub programs, and dependency files.
#include <windows.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/FileVersion.h"
#include "platform/OsFamily.h"

namespace {

struct Parts {
    unsigned major, minor, third, fourth;
    bool operator==(const Parts& o) const {
        return major == o.major && minor == o.minor && third == o.third && fourth == o.fourth;
    }
};

Parts PartsOf(const VS_FIXEDFILEINFO& r) {
    return {HIWORD(r.dwFileVersionMS), LOWORD(r.dwFileVersionMS), HIWORD(r.dwFileVersionLS),
            LOWORD(r.dwFileVersionLS)};
}

std::ostream& operator<<(std::ostream& os, const Parts& p) {
    return os << p.major << "." << p.minor << "." << p.third << "." << p.fourth;
}

std::wstring FixturePath(const std::wstring& name) {
    wchar_t exe[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dir(exe, n);
    return dir.substr(0, dir.find_last_of(L'\\') + 1) + L"fixtures\\" + name;
}

VS_FIXEDFILEINFO Garbage() {
    VS_FIXEDFILEINFO r;
    memset(&r, 0xAB, sizeof r);
    return r;
}

}  // namespace

TEST(ParseVersionString, Table) {
    const struct {
        std::wstring text;
        Parts parts;
    } cases[] = {
        {L"3.6", {3, 6, 0, 0}},
        {L"5", {5, 0, 0, 0}},
        {L"1.2.3.4.5", {1, 2, 3, 4}},      // text after a fourth dot is ignored
        {L"1.2.3.4x.9", {1, 2, 3, 4}},
        {L" 2 . 1 0 .3", {2, 10, 3, 0}},   // blanks ignored, also between digits
        {L"2b.x7.4", {2, 0, 4, 0}},        // a part that does not start with a number is 0
        {L"", {0, 0, 0, 0}},
        {L"..7", {0, 0, 7, 0}},
        {L"32767.0.0.1", {32767, 0, 0, 1}},
        {L"1.32768.3.4", {0, 0, 0, 0}},    // out of range: all four parts are 0
        {L"1.2.3.99999", {0, 0, 0, 0}},
        {L"1.2.3.4.99999", {1, 2, 3, 4}},  // the ignored tail cannot spoil the rest
        {L"-1.2", {0xFFFF, 2, 0, 0}},      // a signed 16-bit part keeps its bit pattern
    };
    for (const auto& c : cases) {
        VS_FIXEDFILEINFO r = Garbage();
        ParseVersionString(c.text, r);
        EXPECT_EQ(PartsOf(r), c.parts) << "text [" << std::string(c.text.begin(), c.text.end()) << "]";
        EXPECT_EQ(r.dwProductVersionMS, 0xABABABABu) << "only the file version is filled";
    }
}

TEST(ReadFileVersion, VersionResourceOfStubProgram) {
    std::wstring stub = FixturePath(L"verstub.exe");
    ASSERT_TRUE(FileExists(stub)) << "fixture program missing; build the unit_platform fixtures";
    VS_FIXEDFILEINFO r = Garbage();
    ASSERT_TRUE(ReadFileVersion(stub, r));
    EXPECT_EQ(r.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(PartsOf(r), (Parts{7, 12, 300, 4000}));
    EXPECT_EQ(r.dwProductVersionMS, MAKELONG(8, 9));
    EXPECT_EQ(r.dwProductVersionLS, MAKELONG(6, 7));
    EXPECT_EQ(r.dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(ReadFileVersion, SupportLibraryCarriesAVersion) {
    VS_FIXEDFILEINFO r = Garbage();
    EXPECT_TRUE(ReadFileVersion(FixturePath(L"..\\KUSUPP.DLL"), r));
    EXPECT_EQ(r.dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST(ReadFileVersion, NoVersionResourceOrNoFile) {
    std::wstring stub = FixturePath(L"noversion.exe");
    ASSERT_TRUE(FileExists(stub)) << "fixture program missing; build the unit_platform fixtures";
    VS_FIXEDFILEINFO r = Garbage();
    EXPECT_FALSE(ReadFileVersion(stub, r));
    EXPECT_FALSE(ReadFileVersion(FixturePath(L"missing.exe"), r));
    ScratchDir dir;
    WriteFileBytes(dir / L"note.txt", "Version=1.2\r\n");  // only dependency files are read as text
    EXPECT_FALSE(ReadFileVersion(dir / L"note.txt", r));
}

TEST(ReadFileVersion, DependencyFileText) {
    ScratchDir dir;
    const struct {
        const wchar_t* name;
        std::string content;
        bool found;
        Parts parts;
    } cases[] = {
        {L"a.dep", "[Kestroval]\r\nDest=$(AppPath)\r\nVersion=4.1.22.3\r\nVersion=9.9\r\n", true, {4, 1, 22, 3}},
        {L"b.DEP", "vErSiOn=2.5\n", true, {2, 5, 0, 0}},                    // upper-case extension, LF only
        {L"c.Dep", "Uses1=x.dll\r\n Version=3.0\r\nFileVersion=1.1\r\n", false, {32767, 0, 0, 0}},
        {L"d.dep", "", false, {32767, 0, 0, 0}},
        {L"e.dep", "Version=", true, {0, 0, 0, 0}},                         // last line without line break
    };
    for (const auto& c : cases) {
        WriteFileBytes(dir / c.name, c.content);
        VS_FIXEDFILEINFO r{};
        EXPECT_EQ(ReadFileVersion(dir / c.name, r), c.found) << std::string(c.content);
        EXPECT_EQ(HIWORD(r.dwFileVersionMS), c.parts.major) << std::string(c.content);
        if (c.found) {
            EXPECT_EQ(PartsOf(r), c.parts);
        }
    }
    VS_FIXEDFILEINFO r{};
    EXPECT_FALSE(ReadFileVersion(dir / L"missing.dep", r));
    EXPECT_EQ(HIWORD(r.dwFileVersionMS), 32767u);  // set before the read fails
}

TEST(IsNT4BeforeSP2Version, Table) {
    const struct {
        DWORD major, minor;
        const wchar_t* servicePack;
        bool before;
    } cases[] = {
        {4, 0, L"", true},
        {4, 0, L"Service Pack 1", true},
        {4, 0, L"SERVICE PACK 1", true},
        {4, 0, L"Service Pack 2", false},
        {4, 0, L"Service Pack 6a", false},
        {4, 10, L"", false},
        {5, 0, L"", false},
        {10, 0, L"", false},
    };
    for (const auto& c : cases) {
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
        info.dwMajorVersion = c.major;
        info.dwMinorVersion = c.minor;
        info.dwPlatformId = VER_PLATFORM_WIN32_NT;
        wcsncpy(info.szCSDVersion, c.servicePack, 127);
        EXPECT_EQ(IsNT4BeforeSP2Version(info), c.before) << c.major << "." << c.minor;
    }
}
