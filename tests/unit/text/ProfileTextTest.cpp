// The language texts are read once and answered from memory; these tables hold the in-memory answer
// against the platform's profile-string service on the same file, byte for byte, so that reading once
// changes nothing about what any lookup gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "install/SetupList.h"
#include "platform/ProfileFile.h"
#include "ProfileFileCases.h"
#include "core/ProfileText.h"

namespace {

using namespace profile_cases;

// The service's own answer, telling a missing key (the sentinel default) from an empty one.
std::wstring ServiceRaw(const std::wstring& file, const Lookup& l) {
    wchar_t buffer[300];
    DWORD n = GetPrivateProfileStringW(l.section, l.key, L"<none>", buffer, 300, file.c_str());
    return std::wstring(buffer, n);
}

class ProfileTextMatchesTheService : public ::testing::TestWithParam<FileCase> {};

TEST_P(ProfileTextMatchesTheService, ForEveryLookup) {
    const FileCase& c = GetParam();
    ScratchDir dir;
    const std::wstring file = dir / L"kupdata.eng";
    WriteFileBytes(file, c.bytes);
    std::wstring text;
    ASSERT_TRUE(ReadProfileFileText(file, text));
    const ProfileText profile = ProfileText::Parse(text);

    EXPECT_EQ(profile.Value(c.first.section, c.first.key), c.expected);
    EXPECT_EQ(ReadSetupValue(file, c.first.section, c.first.key), c.expected) << "the service itself";

    std::vector<Lookup> lookups = kCommon;
    lookups.push_back(c.first);
    lookups.insert(lookups.end(), c.more.begin(), c.more.end());
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(testing::Message() << "[" << testing::PrintToString(std::wstring(l.section)) << "] "
                                        << testing::PrintToString(std::wstring(l.key)));
        EXPECT_EQ(profile.Value(l.section, l.key), ReadSetupValue(file, l.section, l.key));
        // A key given with an equals sign is there, whatever its value; one without is not.
        if (*l.key) {
            EXPECT_EQ(profile.HasKey(l.section, l.key), ServiceRaw(file, l) != L"<none>");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileTextMatchesTheService, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

TEST(ProfileFile, MissingFileCannotBeRead) {
    ScratchDir dir;
    std::wstring text = L"left";
    EXPECT_FALSE(ReadProfileFileText(dir / L"none.eng", text));
    EXPECT_FALSE(ReadProfileFileText(dir.Path(), text));
}

}  // namespace
