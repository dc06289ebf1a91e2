// Texts of other languages can be longer than the design's: nothing may overlap or leave the form.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DialogFixture.h"
#include "ui/ControlIds.h"
#include "wizard/frmBegin.h"
#include "wizard/frmPath.h"
#include "wizard/frmWelcome.h"
#include "text/Text.h"

namespace {

using LongTextLayoutTest = DialogTest;

// As long as a language file's value can be (254 characters).
std::wstring LongText() {
    std::wstring text;
    while (text.size() < 250) text += L"Please close every program that may use the Kestroval data files. ";
    text.resize(250);
    return text;
}

struct Placed {
    int id;
    RECT px;  // client pixels
};

// The controls the user sees; group boxes hold others and are checked only against the form.
std::vector<Placed> VisibleControls(HWND form, bool groupBoxes) {
    std::vector<Placed> out;
    for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        LONG_PTR style = GetWindowLongPtrW(c, GWL_STYLE);
        if (!(style & WS_VISIBLE)) continue;
        wchar_t cls[16] = {};
        GetClassNameW(c, cls, 16);
        bool group = lstrcmpiW(cls, L"Button") == 0 && (style & BS_TYPEMASK) == BS_GROUPBOX;
        if (group && !groupBoxes) continue;
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
        out.push_back({GetDlgCtrlID(c), r});
    }
    return out;
}

TEST_F(LongTextLayoutTest, NothingOverlapsAndEverythingStaysOnTheForm) {
    struct Case {
        const char* name;
        std::vector<const wchar_t*> keys;
        std::function<std::unique_ptr<Form>()> make;
    };
    const Case cases[] = {
        {"frmWelcome", {L"resWELCOME", L"resLBLRUNNING"}, [] { return std::make_unique<frmWelcome>(); }},
        {"frmBegin", {L"resLBLBEGIN", L"resSPECDEST"}, [] { return std::make_unique<frmBegin>(); }},
        {"frmPath", {L"resDESTPROMPT"}, [] { return std::make_unique<frmPath>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first of two equal keys wins, so the long ones go in front.
        std::wstring file = L"[message]\r\n";
        for (const wchar_t* key : c.keys) file += std::wstring(key) + L"=" + LongText() + L"\r\n";
        file += std::wstring(kDialogLanguageFile).substr(11);
        WriteUtf16File(TestRun().settings.LanguageFilePath, file);
        // The texts are read once per choice of language; each case stands for a choice of its own.
        LoadLanguageTexts();

        std::unique_ptr<Form> form = c.make();
        ASSERT_TRUE(form->Load(nullptr));
        RECT client{};
        GetClientRect(form->Hwnd(), &client);
        std::vector<Placed> controls = VisibleControls(form->Hwnd(), false);
        for (const Placed& p : VisibleControls(form->Hwnd(), true)) {
            EXPECT_GE(p.px.left, 0) << p.id;
            EXPECT_GE(p.px.top, 0) << p.id;
            EXPECT_LE(p.px.right, client.right) << p.id;
            EXPECT_LE(p.px.bottom, client.bottom) << p.id;
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                RECT both{};
                EXPECT_FALSE(IntersectRect(&both, &controls[i].px, &controls[j].px))
                    << controls[i].id << " and " << controls[j].id;
            }
        // The texts really are longer than the design allows for.
        for (int id : {int{IDC_WELCOME_LBLRUNNING}, int{IDC_BEGIN_LBLBEGIN}, int{IDC_PATH_LBLPROMPT}})
            if (HWND label = form->Item(id)) {
                RECT r{};
                GetClientRect(label, &r);
                EXPECT_GT(form->Tw(r.bottom), 600) << id;
            }
    }
}

TEST_F(LongTextLayoutTest, WelcomeFrameGrowsAroundTheTexts) {
    WriteUtf16File(TestRun().settings.LanguageFilePath, L"[message]\r\nresLBLRUNNING=" + LongText() + L"\r\n" +
                                               std::wstring(kDialogLanguageFile).substr(11));
    frmWelcome form;
    ASSERT_TRUE(form.Load(nullptr));
    RECT running = form.ControlTwips(IDC_WELCOME_LBLRUNNING);
    RECT ok = form.ControlTwips(IDC_WELCOME_OK);
    const RECT& shape = form.Shapes()[0].twips;
    EXPECT_GT(shape.bottom, 130 + 1469);
    EXPECT_LE(running.bottom, shape.bottom);
    EXPECT_GE(ok.top, shape.bottom);
    EXPECT_LE(ok.bottom, form.InnerHeightTwips());
}

}  // namespace

namespace {

// The rightmost column of the label with any ink in it, as the label paints itself.
int RightmostInk(HWND label) {
    RECT rc{};
    GetClientRect(label, &rc);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, rc.right, rc.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    SendMessageW(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    COLORREF background = GetPixel(dc, 0, 0);
    int rightmost = -1;
    for (int x = 0; x < rc.right; ++x)
        for (int y = 0; y < rc.bottom; ++y)
            if (GetPixel(dc, x, y) != background) rightmost = x;
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return rightmost;
}

TEST_F(LongTextLayoutTest, WrappedTextKeepsClearOfTheRightEdge) {
    // Cyrillic text is where the substitute fonts draw wider than they measure; this line fills the
    // prompt's width almost exactly.
    const std::wstring prompt =
        L"\u0412\u0432\u0435\u0434\u0438\u0442\u0435 \u043f\u0443\u0442\u044c \u043a \u043f\u0430\u043f\u043a\u0435, "
        L"\u0432 \u043a\u043e\u0442\u043e\u0440\u043e\u0439 \u0443\u0441\u0442\u0430\u043d\u043e\u0432\u043b\u0435\u043d "
        L"Kestroval, \u0438\u043b\u0438 \u0432\u044b\u0431\u0435\u0440\u0438\u0442\u0435 \u0435\u0451 "
        L"\u043d\u0438\u0436\u0435.";
    WriteUtf16File(TestRun().settings.LanguageFilePath, L"[message]\r\nresDESTPROMPT=" + prompt + L"\r\n" +
                                               std::wstring(kDialogLanguageFile).substr(11));
    frmPath form;
    ASSERT_TRUE(form.Load(nullptr));
    HWND label = form.Item(IDC_PATH_LBLPROMPT);
    RECT rc{};
    GetClientRect(label, &rc);
    int ink = RightmostInk(label);
    EXPECT_GT(ink, rc.right / 2);
    EXPECT_LT(ink, rc.right - 1);
    EXPECT_EQ(form.GetText(IDC_PATH_LBLPROMPT), prompt);
}

}  // namespace
