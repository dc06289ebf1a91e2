// Self-tests of the driver against its own widget app (selftest/) and against files it writes itself:
// if these fail, a failing KUpdate scenario says nothing about KUpdate.
#include "FileChecks.h"
#include "IniFile.h"
#include "Scenario.h"
#include "Text.h"
#include "Transcript.h"
#include "../selftest/SelfTestIds.h"

namespace kud {
namespace {

const DWORD kWaitMs = 15000;

HWND WaitSelfTestDialog(Context& ctx) {
    WindowQuery q;
    q.cls = L"#32770";
    q.caption = kSelfTestCaption;
    q.captionMatch = Match::Exact;
    return ctx.WaitWindow(q, 30000, L"the self-test dialog");
}

// Polls a control's text: posted clicks and keys take effect some time after they were sent.
void ExpectTextSoon(HWND control, const std::wstring& what, const std::wstring& expected) {
    std::wstring actual;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 3000) {
        if (ReadText(control, actual) && actual == expected)
            return;
        Sleep(30);
    }
    ExpectText(what, expected, actual);
}

struct ExpectedControl {
    int id;
    const wchar_t* cls;
    const wchar_t* text;  // nullptr: not checked
    bool enabled;
    int checked;
};

KUD_SCENARIO(selftest_widgets, L"the driver finds, reads, clicks, types into and keys the controls of a dialog and answers its message box") {
    ctx.StartApp();
    HWND dialog = WaitSelfTestDialog(ctx);

    WindowQuery q;
    q.pid = ctx.app.Pid();
    q.caption = L"KUDrive Self";
    q.captionMatch = Match::Prefix;
    Expect(FindTopWindow(q) == dialog, L"caption prefix search did not find the dialog");
    q.caption = L"Self-Test";
    Expect(FindTopWindow(q) == nullptr, L"caption prefix search matched the middle of a caption");
    q.captionMatch = Match::Any;
    q.cls = L"KUpdateMain";
    Expect(FindTopWindow(q) == nullptr, L"class search found a window of another class");

    const ExpectedControl expected[] = {
        {kIdHello, L"Button", L"&Hello", true, -1},
        {kIdDisabled, L"Button", L"&Disabled", false, -1},
        {kIdKeep, L"Button", L"&Keep", true, BST_CHECKED},
        {kIdLine, L"Edit", L"", true, -1},
        {kIdLines, L"Edit", nullptr, true, -1},
        {kIdList, L"ListBox", nullptr, true, -1},
        {kIdCombo, L"ComboBox", nullptr, true, -1},
        {kIdAsk, L"Button", L"&Ask", true, -1},
        {kIdCount, L"Static", L"clicked 0", true, -1},
    };
    std::vector<ControlInfo> controls = ListControls(dialog);
    for (const ExpectedControl& e : expected) {
        const ControlInfo* found = nullptr;
        for (const ControlInfo& c : controls)
            if (c.id == e.id)
                found = &c;
        Expect(found != nullptr, Printf(L"control %d not listed", e.id));
        Expect(IEquals(found->cls, e.cls), Printf(L"control %d: expected class %ls, got %ls", e.id, e.cls, found->cls.c_str()));
        if (e.text)
            ExpectText(Printf(L"text of control %d", e.id), e.text, found->text);
        Expect(found->enabled == e.enabled, Printf(L"control %d: wrong enabled state", e.id));
        Expect(found->visible, Printf(L"control %d: listed as hidden", e.id));
        Expect(found->checked == e.checked, Printf(L"control %d: expected check state %d, got %d", e.id, e.checked, found->checked));
    }
    ExpectText(L"list box items", L"alpha|beta|gamma", Join(ListBoxItems(FindControl(dialog, kIdList)), L"|"));
    Expect(ListBoxSelection(FindControl(dialog, kIdList)) == 1, L"list box selection is not beta");
    ExpectText(L"combo box items", L"one|two", Join(ComboBoxItems(FindControl(dialog, kIdCombo)), L"|"));
    Expect(ComboBoxSelection(FindControl(dialog, kIdCombo)) == 0, L"combo box selection is not one");

    HWND count = FindControl(dialog, kIdCount);
    ctx.Click(dialog, kIdHello, L"Hello");
    ExpectTextSoon(count, L"count after a click", L"clicked 1");

    std::wstring error;
    Expect(!ClickButton(FindControl(dialog, kIdDisabled), error), L"a disabled button was clicked");
    ExpectText(L"refusal", L"the button is disabled", error);

    ctx.Click(dialog, kIdKeep, L"Keep");
    DWORD start = GetTickCount();
    while (CheckState(FindControl(dialog, kIdKeep)) != BST_UNCHECKED && GetTickCount() - start < 3000)
        Sleep(30);
    Expect(CheckState(FindControl(dialog, kIdKeep)) == BST_UNCHECKED, L"the check box is still checked after a click");

    const std::wstring typed = L"Gr\u00FC\u00DFe, \u0417\u0434\u0440\u0430\u0432\u0441\u0442\u0432\u0443\u0439";
    ctx.TypeText(dialog, kIdLine, typed);
    std::wstring back;
    ReadText(FindControl(dialog, kIdLine), back);
    ExpectText(L"edit text", typed, back);

    ctx.Key(dialog, VK_RETURN);
    ExpectTextSoon(count, L"count after Enter", L"clicked 2");

    HWND lines = FindControl(dialog, kIdLines);
    std::wstring all;
    ReadText(lines, all);
    ctx.Key(lines, VK_END);
    DWORD_PTR sel = 0;
    Sleep(300);
    SendMessageTimeoutW(lines, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &sel);
    Expect(LOWORD(sel) == wcslen(L"line 01"), Printf(L"after End the caret is at %u, not at the end of the first line", LOWORD(sel)));
    ctx.Key(lines, VK_END, kCtrl);
    start = GetTickCount();
    do {
        Sleep(50);
        SendMessageTimeoutW(lines, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &sel);
    } while (LOWORD(sel) != all.size() && GetTickCount() - start < 3000);
    Expect(LOWORD(sel) == all.size(), Printf(L"after Ctrl+End the caret is at %u, not at the end (%zu)", LOWORD(sel), all.size()));
    DWORD_PTR firstVisible = 0;
    SendMessageTimeoutW(lines, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_ABORTIFHUNG, 2000, &firstVisible);
    Expect(firstVisible > 0, L"after Ctrl+End the text did not scroll");

    const std::wstring end = ctx.Param(L"end", L"ask");
    if (end == L"esc") {
        ctx.Key(dialog, VK_ESCAPE);
        DWORD code = ctx.ExpectExit(kWaitMs, L"Esc");
        Expect(code == kExitEscape, Printf(L"expected exit code %d after Esc, got %lu", kExitEscape, code));
        return;
    }
    ctx.Click(dialog, kIdAsk, L"Ask");
    MessageBoxInfo box = ctx.WaitMessageBox(kWaitMs, L"the question");
    ExpectText(L"question text", typed, box.text);
    ExpectText(L"question title", kSelfTestQuestionTitle, box.title);
    Expect(box.buttons.size() == 3 && box.buttons[0].id == IDYES && box.buttons[1].id == IDNO &&
               box.buttons[2].id == IDCANCEL,
           L"the question does not show Yes, No, Cancel");
    Expect(box.defaultId == IDNO, L"the question's default button is not No");
    Expect(box.hasIcon, L"the question shows no icon");
    ctx.Snap(L"selftest-question");
    ctx.Answer(box, IDNO);
    DWORD code = ctx.ExpectExit(kWaitMs, L"the question");
    Expect(code == kExitAfterAnswer + IDNO, Printf(L"expected exit code %d, got %lu", kExitAfterAnswer + IDNO, code));
}

KUD_SCENARIO(selftest_hung, L"a program that stops answering cannot stall the driver: reads time out and the process is killed") {
    ctx.StartApp();
    HWND dialog = WaitSelfTestDialog(ctx);
    ctx.Click(dialog, kIdHang, L"Hang");
    Sleep(500);
    DWORD start = GetTickCount();
    std::wstring text;
    Expect(!ReadText(FindControl(dialog, kIdCount), text, 1000), L"a hung program answered WM_GETTEXT");
    Expect(GetTickCount() - start < 5000, L"reading from a hung program took longer than its timeout");
    Expect(!ctx.app.WaitExit(500, nullptr), L"the hung program ended by itself");
    ctx.app.Kill(77);
    DWORD code = 0;
    Expect(ctx.app.WaitExit(5000, &code), L"the killed program is still running");
    Expect(code == 77, Printf(L"expected exit code 77 after the kill, got %lu", code));
}

KUD_SCENARIO(selftest_hung_forever, L"a scenario that waits longer than its timeout is ended by the watchdog with a FAIL") {
    ctx.StartApp();
    WaitSelfTestDialog(ctx);
    WindowQuery never;
    never.caption = L"no window has this caption";
    never.captionMatch = Match::Exact;
    ctx.WaitWindow(never, 10 * 60 * 1000, L"ever");
}

// ---- the INI reader, checked against the platform's profile-string service

const char kIniBody[] =
    "; a comment line\r\n"
    "resBEFORE=outside any section\r\n"
    "[Other]\r\n"
    "resSETUP=wrong section\r\n"
    "[message]\r\n"
    "resSETUP=|1 Update\r\n"
    "ResAskExit =  Do you really want to quit?  \r\n"
    "resASKEXIT=the first key wins\r\n"
    "resQUOTED=\"  quoted value \"\r\n"
    "resSINGLE='single'\r\n"
    "resHALFQUOTE=\"open only\r\n"
    "resEMPTY=\r\n"
    "  resINDENT\t= indented key\r\n"
    "resEQUALS=a=b=c\r\n"
    "resLONG=";

std::string IniBytes(const std::string& umlautLine) {
    std::string body = kIniBody + std::string(300, 'a') + "\r\n" + umlautLine + "\r\n" +
                       "[MESSAGE]\r\nresLATER=from a second section of the same name\r\n";
    return body;
}

struct IniCase {
    const wchar_t* key;
    const wchar_t* expected;
};

KUD_SCENARIO(selftest_ini, L"the driver's reader of language files agrees with the profile-string service in all three encodings") {
    const std::wstring umlaut = L"Die sprachenabh\u00E4ngige Datei";
    const std::wstring dir = ctx.Param(L"dir", L"C:\\e2e\\ini\\");
    CreateDirectoryW(dir.c_str(), nullptr);
    struct Variant {
        const wchar_t* name;
        IniEncoding encoding;
        std::string bytes;
    };
    std::wstring wideBody = FromCodePage(IniBytes("resUMLAUT=X"), 1252);
    wideBody = ReplacePlaceholder(wideBody, L"resUMLAUT=X", L"resUMLAUT=" + umlaut);
    std::string utf16 = "\xFF\xFE";
    for (wchar_t c : wideBody) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    const Variant variants[] = {
        {L"utf16.ini", IniEncoding::Utf16Le, utf16},
        {L"utf8.ini", IniEncoding::Utf8Bom, "\xEF\xBB\xBF" + ToUtf8(wideBody)},
        {L"ansi.ini", IniEncoding::Ansi, IniBytes("resUMLAUT=Die sprachenabh\xE4ngige Datei")},
    };
    const IniCase cases[] = {
        {L"resSETUP", L"|1 Update"},
        {L"resaskexit", L"Do you really want to quit?"},
        {L"resQUOTED", L"  quoted value "},
        {L"resSINGLE", L"single"},
        {L"resHALFQUOTE", L"\"open only"},
        {L"resEMPTY", L""},
        {L"resINDENT", L"indented key"},
        {L"resEQUALS", L"a=b=c"},
        {L"resUMLAUT", umlaut.c_str()},
        {L"resBEFORE", L""},
        {L"resMISSING", L""},
        {L"resLATER", nullptr},  // whatever the service says about a repeated section, the reader must agree
        {L"resLONG", nullptr},
    };
    for (const Variant& v : variants) {
        const std::wstring path = dir + v.name;
        Expect(WriteFileBytes(path, v.bytes), L"cannot write " + path);
        IniFile ini;
        Expect(ini.Load(path), L"cannot load " + path);
        Expect(ini.Encoding() == v.encoding, std::wstring(v.name) + L": read as " + EncodingName(ini.Encoding()));
        for (const IniCase& c : cases) {
            wchar_t buffer[255];
            GetPrivateProfileStringW(L"message", c.key, L"", buffer, 255, path.c_str());
            const std::wstring mine = ini.Get(L"Message", c.key);
            ExpectText(Printf(L"%ls [message] %ls as the profile service reads it", v.name, c.key), buffer, mine);
            if (c.expected)
                ExpectText(Printf(L"%ls [message] %ls", v.name, c.key), c.expected, mine);
        }
        ExpectText(std::wstring(v.name) + L" long value", std::wstring(IniFile::kMaxValueLength, L'a'),
                   ini.Get(L"message", L"resLONG"));
        ExpectText(std::wstring(v.name) + L" other section", L"wrong section", ini.Get(L"other", L"RESSETUP"));
    }

    struct FormatCase {
        const wchar_t* text;
        const wchar_t* value;
        const wchar_t* expected;
    };
    const FormatCase formats[] = {
        {L"Copy |1 to |1", L"abc", L"Copy abc to abc"},
        {L"no placeholder", L"abc", L"no placeholder"},
        {L"|1", L"x|1y", L"x|1y"},
        {L"|1|1", L"", L""},
        {L"", L"abc", L""},
    };
    for (const FormatCase& f : formats)
        ExpectText(Printf(L"%ls with |1 = %ls", Quoted(f.text).c_str(), Quoted(f.value).c_str()), f.expected,
                   ReplacePlaceholder(f.text, L"|1", f.value));
}

KUD_SCENARIO(selftest_files, L"file checks and tree manifests see missing, extra and changed files") {
    const std::wstring root = ctx.Param(L"dir", L"C:\\e2e\\tree\\");
    const std::wstring a = root + L"a\\", b = root + L"b\\";
    for (const std::wstring& d : {root, a, a + L"Sub\\", b, b + L"Sub\\"})
        CreateDirectoryW(d.c_str(), nullptr);
    const std::pair<const wchar_t*, std::string> files[] = {
        {L"one.txt", "one\r\n"}, {L"Sub\\TWO.DAT", std::string("\x00\x01two", 5)}, {L"Sub\\empty", ""}};
    for (const auto& f : files)
        Expect(WriteFileBytes(a + f.first, f.second) && WriteFileBytes(b + f.first, f.second), L"cannot write the tree");
    Expect(FileExists(a + L"one.txt") && !FileExists(a + L"Sub") && !FileExists(a + L"none"), L"FileExists is wrong");
    Expect(DirectoryExists(a + L"Sub") && !DirectoryExists(a + L"one.txt"), L"DirectoryExists is wrong");
    std::wstring why;
    Expect(FileContentEquals(a + L"one.txt", "one\r\n", &why), L"equal content reported as different: " + why);
    Expect(!FileContentEquals(a + L"one.txt", "one\n", &why), L"different content reported as equal");
    Log().Line(L"content difference reported as: " + why);
    Expect(FilesEqual(a + L"Sub\\TWO.DAT", b + L"Sub\\TWO.DAT", &why), L"FilesEqual: " + why);

    TreeManifest ma, mb;
    Expect(ma.Scan(a) && mb.Scan(b), L"cannot scan the trees");
    Expect(ma.Count() == 3, Printf(L"expected 3 files in the tree, got %zu", ma.Count()));
    Expect(ma.Checksum() == mb.Checksum() && mb.Differences(ma).empty(), L"equal trees differ");

    WriteFileBytes(b + L"Sub\\TWO.DAT", std::string("\x00\x01twO", 5));
    DeleteFileW((b + L"one.txt").c_str());
    WriteFileBytes(b + L"new.txt", "new");
    Expect(mb.Scan(b), L"cannot scan the changed tree");
    Expect(ma.Checksum() != mb.Checksum(), L"a changed tree has the same checksum");
    ExpectText(L"differences", L"missing one.txt; changed sub\\two.dat; extra new.txt", Join(mb.Differences(ma), L"; "));
    TreeManifest none;
    Expect(!none.Scan(root + L"absent\\"), L"scanning a missing directory succeeded");
}

}  // namespace
}  // namespace kud
