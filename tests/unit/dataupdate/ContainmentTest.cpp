// Before the first change of the installation, the places the run will change are judged where they
// really lead: a root that is itself a link, or a directory or file of the update that leads out of its
// root, ends the run with the path named; links that stay inside are the user's own arrangement.
#include "DataFixture.h"

#include <functional>

#include "dataupdate/Containment.h"
#include "runstate/RunExit.h"

namespace {

class PlacesBeforeUpdateTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        // Each case on a machine of its own.
        base = dir / (L"m" + std::to_wstring(++machines) + L"\\");
        app = base + L"Program Files\\Kestroval\\";
        docs = base + L"Documents\\Kestroval\\";
        outside = base + L"windows\\system32\\";
        for (const std::wstring& d : {base, base + L"Program Files", app, base + L"Documents", docs, base + L"windows", outside})
            CreateDirectoryW(d.c_str(), nullptr);
        WriteFileBytes(docs + L"data\\powders\\n140.pro", "installed");
        WriteFileBytes(docs + L"data\\pictures.real\\rifle.jpg", "picture");
        WriteFileBytes(outside + L"victim.dll", "system");
        RunContext& c = TestRun();
        c.destination.AppDir = c.destination.InstallDir = app;
        c.destination.DataRoot = docs;
    }
    void Link(const std::wstring& target, const std::wstring& link) {
        const std::wstring why = MakeUnixSymlink(target, link);
        ASSERT_TRUE(why.empty()) << std::string(why.begin(), why.end());
    }
    // The reason the run ended with, or 0 when it goes on.
    int Check() {
        try {
            UpdatePlaces places;
            places.appDir = app;
            places.dataRoot = docs;
            CheckPlacesBeforeUpdate(places);
        } catch (const ProgramEnded& e) {
            return e.reason;
        }
        return 0;
    }

    int machines = 0;
    std::wstring base, app, docs, outside;
};

TEST_F(PlacesBeforeUpdateTest, PathThatLeadsOutEndsTheRunBeforeAnythingChanges) {
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::wstring named;
    };
    const Case cases[] = {
        {"data directory linked to the system's",
         [&] {
             MoveFileW((docs + L"data\\powders").c_str(), (docs + L"data\\powders.old").c_str());
             Link(outside, docs + L"data\\powders");
         },
         L"Documents\\Kestroval\\data\\powders"},
        {"data root itself a link",
         [&] {
             MoveFileW(docs.substr(0, docs.size() - 1).c_str(), (base + L"Documents\\Kestroval.old").c_str());
             Link(base + L"Documents\\Kestroval.old", docs);
         },
         L"Documents\\Kestroval"},
        {"agreement file linked out", [&] { Link(outside + L"victim.dll", app + L"NOTE.TXT"); },
         L"Program Files\\Kestroval\\NOTE.TXT"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        k.plant();
        seam.asked.clear();
        EXPECT_EQ(Check(), static_cast<int>(ExitReason::Failed));
        ASSERT_FALSE(seam.asked.empty());
        EXPECT_EQ(seam.asked[0].text, base + k.named + L" leads elsewhere.");
        EXPECT_EQ(seam.asked[0].style, kStyleOK + kIconStop);
        EXPECT_EQ(seam.asked[0].title, L"Kestroval Setup");
        EXPECT_EQ(ReadFileBytes(outside + L"victim.dll"), "system");
    }
}

TEST_F(PlacesBeforeUpdateTest, LinksThatStayInsideAreFine) {
    Link(docs + L"data\\pictures.real", docs + L"data\\pictures");
    WriteFileBytes(app + L"agreement.txt", "agreement");
    Link(app + L"agreement.txt", app + L"NOTE.TXT");
    EXPECT_EQ(Check(), 0);
    EXPECT_TRUE(seam.asked.empty());
}

}  // namespace
