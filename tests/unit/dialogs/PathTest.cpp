// frmPath: where the directory list opens, what OK accepts and asks, and that cancelling changes nothing.
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "UiScript.h"
#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "wizard/frmPath.h"
#include "platform/CaseRules.h"

namespace {

using PathTest = DialogTest;

std::wstring WithoutSeparator(std::wstring path) {
    if (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

std::vector<std::wstring> ListItems(HWND list) {
    std::vector<std::wstring> items;
    int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        std::wstring s(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        s.resize(static_cast<size_t>(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()))));
        items.push_back(s);
    }
    return items;
}

wchar_t MissingDriveLetter() {
    DWORD mask = GetLogicalDrives();
    for (int i = 25; i >= 3; --i)
        if (!(mask & (1u << i))) return static_cast<wchar_t>(L'A' + i);
    return 0;
}

TEST(DirList, AncestorsOpenThenSortedSubdirectories) {
    auto entries = BuildDirList(L"C:\\Apps\\Kestroval", {L"data", L"Backup00", L"bin"});
    struct Want {
        std::wstring text, path;
        int level;
        bool open;
    };
    const Want want[] = {
        {L"c:\\", L"C:\\", 0, true},
        {L"Apps", L"C:\\Apps", 1, true},
        {L"Kestroval", L"C:\\Apps\\Kestroval", 2, true},
        {L"Backup00", L"C:\\Apps\\Kestroval\\Backup00", 3, false},
        {L"bin", L"C:\\Apps\\Kestroval\\bin", 3, false},
        {L"data", L"C:\\Apps\\Kestroval\\data", 3, false},
    };
    ASSERT_EQ(entries.size(), std::size(want));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].text, want[i].text) << i;
        EXPECT_EQ(entries[i].path, want[i].path) << i;
        EXPECT_EQ(entries[i].level, want[i].level) << i;
        EXPECT_EQ(entries[i].open, want[i].open) << i;
    }
    auto root = BuildDirList(L"D:\\", {L"x"});
    ASSERT_EQ(root.size(), 2u);
    EXPECT_EQ(root[1].path, L"D:\\x");
    auto share = BuildDirList(L"\\\\server\\share\\data", {});
    ASSERT_EQ(share.size(), 2u);
    EXPECT_EQ(share[0].path, L"\\\\server\\share\\");
    EXPECT_EQ(share[1].path, L"\\\\server\\share\\data");
    EXPECT_TRUE(BuildDirList(L"relative\\dir", {}).empty());
}

TEST(DriveList, ShowsLetterAndLabelLikeTheClassicList) {
    EXPECT_EQ(DriveListText(L'C', L"System"), L"c: [System]");
    EXPECT_EQ(DriveListText(L'd', L""), L"d:");
}

TEST_F(PathTest, OpensWhereTheDestinationIsOrTheNearestRootThatExists) {
    wchar_t missing = MissingDriveLetter();
    ASSERT_NE(missing, 0);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring scratch = TestRun().destination.InstallDir;
    struct Case {
        std::wstring installDir, listPath;
    };
    const Case cases[] = {
        {scratch, WithoutSeparator(scratch)},
        {scratch + L"gone\\", scratch.substr(0, 3)},
        {std::wstring(1, missing) + L":\\Kestroval\\", std::wstring(self).substr(0, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.installDir.begin(), c.installDir.end()));
        TestRun().destination.InstallDir = c.installDir;
        frmPath form;
        ASSERT_TRUE(form.Load(nullptr));
        EXPECT_TRUE(EqualsNoCase(form.DirPath(), c.listPath));
        EXPECT_EQ(form.GetText(IDC_PATH_TXTPATH), c.installDir);
        wchar_t drive[64] = {};
        GetDlgItemTextW(form.Hwnd(), IDC_PATH_DRIVES, drive, 64);
        EXPECT_EQ(towlower(drive[0]), towlower(c.listPath[0]));
    }
}

TEST_F(PathTest, FileListShowsTheProgramsOfTheDirectory) {
    for (const wchar_t* name : {L"KSTRVFW.EXE", L"vr_aux.exe", L"readme.txt", L"kstrvfw.exe.bak"})
        WriteFileBytes(TestRun().destination.InstallDir + name, "x");
    CreateDirectoryW((TestRun().destination.InstallDir + L"tools.exe").c_str(), nullptr);
    frmPath form;
    ASSERT_TRUE(form.Load(nullptr));
    EXPECT_EQ(ListItems(form.Item(IDC_PATH_FILES)), (std::vector<std::wstring>{L"KSTRVFW.EXE", L"vr_aux.exe"}));
    auto dirs = ListItems(form.Item(IDC_PATH_DIRS));
    ASSERT_FALSE(dirs.empty());
    EXPECT_EQ(dirs.back(), L"tools.exe");
}

TEST_F(PathTest, TypedPathStopsAt240Characters) {
    frmPath form;
    ASSERT_TRUE(form.Load(nullptr));
    HWND edit = form.Item(IDC_PATH_TXTPATH);
    SetWindowTextW(edit, L"");
    for (int i = 0; i < 300; ++i) SendMessageW(edit, WM_CHAR, L'a', 1);
    EXPECT_EQ(GetWindowTextLengthW(edit), 240);
}

TEST_F(PathTest, TheCurrentDestinationInAnotherCaseIsAcceptedWithoutAQuestion) {
    // Also when it does not exist (any more): the user keeps what the update found.
    for (const std::wstring& current : {TestRun().destination.InstallDir, dir / L"Not There\\"}) {
        SCOPED_TRACE(testing::Message() << std::string(current.begin(), current.end()));
        TestRun().destination.InstallDir = current;
        const std::wstring typed = ToUpper(current);
        UiScript script;
        script.When(IDC_PATH_TXTPATH,
                    UiScript::Then(UiScript::SetText(IDC_PATH_TXTPATH, typed), UiScript::Click(IDC_PATH_OK)));
        script.Start();
        const std::wstring chosen = ChooseDestination(current);
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(script.TimedOut());
        EXPECT_TRUE(seam.asked.empty());
        EXPECT_TRUE(EqualsNoCase(chosen, current));
    }
}

TEST_F(PathTest, ANewDirectoryIsAcceptedOnlyAfterTheCreateQuestion) {
    const std::wstring fresh = dir / L"New Kestroval\\";
    const std::wstring question = L"The following destination directory does not exist:\n\n" + fresh +
                                  L"\n\nIt will be created when the files are installed. Use it?";
    seam.Answer(kAnswerNo);
    seam.Answer(kAnswerYes);
    bool stayed = false;
    UiScript script;
    script.When(IDC_PATH_TXTPATH, UiScript::Then(UiScript::SetText(IDC_PATH_TXTPATH, fresh), UiScript::Click(IDC_PATH_OK)))
        .When(IDC_PATH_OK, [&](HWND dlg) {
            stayed = true;
            // After No the focus is back in the path box.
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_PATH_TXTPATH));
            UiScript::Click(IDC_PATH_OK)(dlg);
        });
    script.Start();
    const std::wstring chosen = ChooseDestination(TestRun().destination.InstallDir);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(stayed);
    ASSERT_EQ(seam.asked.size(), 2u);
    for (const AskedBox& box : seam.asked) {
        EXPECT_EQ(box.text, question);
        EXPECT_EQ(box.style, kIconQuestion | kStyleYesNo);
        EXPECT_EQ(box.title, L"Kestroval data Update");
    }
    EXPECT_EQ(chosen, fresh);
    // Accepting does not create it: that happens when files are copied.
    EXPECT_EQ(GetFileAttributesW(fresh.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PathTest, AnInvalidPathKeepsTheDialogOpen) {
    seam.Answer(kAnswerOK);
    bool stayed = false;
    UiScript script;
    script.When(IDC_PATH_TXTPATH, UiScript::Then(UiScript::SetText(IDC_PATH_TXTPATH, L"C:"), UiScript::Click(IDC_PATH_OK)))
        .When(IDC_PATH_CANCEL, [&](HWND dlg) {
            stayed = true;
            UiScript::Click(IDC_PATH_CANCEL)(dlg);
        });
    const std::wstring before = TestRun().destination.InstallDir;
    script.Start();
    EXPECT_EQ(ChooseDestination(before), L"");
    EXPECT_TRUE(stayed);
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].title, L"Invalid Directory");
    EXPECT_EQ(TestRun().destination.InstallDir, before);
}

TEST_F(PathTest, CancelEscAndTheCloseBoxLeaveTheDestinationWithoutAsking) {
    const std::wstring before = TestRun().destination.InstallDir;
    struct Case {
        const char* name;
        UiScript::Action action;
    };
    const Case cases[] = {
        {"cancel", UiScript::Click(IDC_PATH_CANCEL)},
        {"Esc", UiScript::Key(VK_ESCAPE)},
        {"close box", UiScript::CloseBox()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiScript script;
        script.When(IDC_PATH_TXTPATH, UiScript::Then(UiScript::SetText(IDC_PATH_TXTPATH, dir / L"Elsewhere\\"), c.action));
        script.Start();
        EXPECT_EQ(ChooseDestination(before), L"");
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(script.TimedOut());
        EXPECT_EQ(TestRun().destination.InstallDir, before);
        EXPECT_TRUE(seam.asked.empty());
    }
}

TEST_F(PathTest, EnterInTheDirectoryListOpensTheSelectedDirectory) {
    CreateDirectoryW((TestRun().destination.InstallDir + L"Data").c_str(), nullptr);
    std::wstring opened;
    UiScript script;
    script
        .When(IDC_PATH_DIRS,
              [](HWND dlg) {
                  HWND list = GetDlgItem(dlg, IDC_PATH_DIRS);
                  SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
                  SendMessageW(list, LB_SETCURSEL, SendMessageW(list, LB_GETCOUNT, 0, 0) - 1, 0);
                  UiScript::Key(VK_RETURN)(dlg);
              })
        .When(IDC_PATH_DIRS, [&](HWND dlg) {
            wchar_t text[MAX_PATH] = {};
            GetDlgItemTextW(dlg, IDC_PATH_TXTPATH, text, MAX_PATH);
            opened = text;
            UiScript::Click(IDC_PATH_CANCEL)(dlg);
        });
    script.Start();
    ChooseDestination(TestRun().destination.InstallDir);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(EqualsNoCase(opened, TestRun().destination.InstallDir + L"Data"));
}

// A drive letter that exists but cannot be read, for as long as the object lives.
class UnreadableDrive {
public:
    UnreadableDrive() : letter_(MissingDriveLetter()) {
        if (letter_) DefineDosDeviceW(0, Name().c_str(), L"C:\\no such directory\\at all");
    }
    ~UnreadableDrive() {
        if (letter_) DefineDosDeviceW(DDD_REMOVE_DEFINITION, Name().c_str(), nullptr);
    }
    wchar_t Letter() const { return letter_; }
    bool Listed() const { return letter_ && (GetLogicalDrives() & (1u << (letter_ - L'A'))); }

private:
    std::wstring Name() const { return std::wstring(1, letter_) + L":"; }
    wchar_t letter_;
};

TEST_F(PathTest, AnUnreadableDriveAsksAndCancelGoesBackToTheLastGoodDrive) {
    UnreadableDrive bad;
    if (!bad.Listed()) GTEST_SKIP() << "this system cannot define a drive letter";
    const wchar_t good = static_cast<wchar_t>(towlower(TestRun().destination.InstallDir[0]));
    seam.Answer(kAnswerRetry);
    seam.Answer(kAnswerCancel);
    std::wstring driveShown, pathShown;
    UiScript script;
    script
        .When(IDC_PATH_DRIVES,
              [&](HWND dlg) {
                  HWND combo = GetDlgItem(dlg, IDC_PATH_DRIVES);
                  std::wstring item(1, static_cast<wchar_t>(towlower(bad.Letter())));
                  item += L':';
                  LRESULT index = SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(item.c_str()));
                  SendMessageW(combo, CB_SETCURSEL, index, 0);
                  PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_PATH_DRIVES, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(combo));
              })
        .When(IDC_PATH_CANCEL, [&](HWND dlg) {
            wchar_t text[MAX_PATH] = {};
            GetDlgItemTextW(dlg, IDC_PATH_DRIVES, text, MAX_PATH);
            driveShown = text;
            GetDlgItemTextW(dlg, IDC_PATH_TXTPATH, text, MAX_PATH);
            pathShown = text;
            UiScript::Click(IDC_PATH_CANCEL)(dlg);
        });
    script.Start();
    ChooseDestination(TestRun().destination.InstallDir);
    EXPECT_TRUE(script.Done());
    // Retry asks again; Cancel gives up on the drive.
    ASSERT_EQ(seam.asked.size(), 2u);
    for (const AskedBox& box : seam.asked) {
        EXPECT_EQ(box.style, kExclamationRetryCancel);
        EXPECT_EQ(box.title, L"Change Destination Directory");
    }
    ASSERT_FALSE(driveShown.empty());
    EXPECT_EQ(driveShown[0], good);
    EXPECT_EQ(pathShown, TestRun().destination.InstallDir);
}

}  // namespace
