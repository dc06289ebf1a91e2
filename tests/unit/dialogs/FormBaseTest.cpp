// The dialog base on its own: the client area a form asks for, and its texts from a table of keys.
#include <gtest/gtest.h>

#include <string>

#include "ui/Form.h"

namespace {

constexpr int kLabel = 1001;
constexpr int kButton = 1002;

// A form of the given window style whose inner size is set at load, as every wizard dialog does.
class SizedForm : public Form {
public:
    SizedForm(DWORD style, DWORD exStyle, int w, int h)
        : Form(1000, 1000,
               {{L"Label1", ControlKind::Label, kLabel, 100, 100, 2000, 255},
                {L"Command1", ControlKind::Button, kButton, 100, 500, 1500, 400}}),
          style_(style), exStyle_(exStyle), w_(w), h_(h) {}

protected:
    DWORD WindowStyle() const override { return style_; }
    DWORD WindowExStyle() const override { return exStyle_; }
    void Form_Load() override { SetInnerSizeTwips(w_, h_); }

private:
    DWORD style_, exStyle_;
    int w_, h_;
};

SIZE ClientPixels(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    return SIZE{r.right, r.bottom};
}

// The frames of the wizard's windows differ: a caption with or without a close box, a bare dialog
// frame without caption (the wait message), a tool window. Each must come out with the client area
// asked for, to the pixel, bigger and smaller than the size it was created with.
TEST(FormBaseTest, TheInnerSizeIsTheClientAreaWhateverTheFrame) {
    struct Case {
        const char* name;
        DWORD style, exStyle;
    } cases[] = {
        {"caption and close box", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT},
        {"caption only", WS_POPUP | WS_CAPTION | DS_MODALFRAME, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT},
        {"dialog frame, no caption", WS_POPUP | WS_DLGFRAME, WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW},
        {"tool window caption", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW},
    };
    for (const Case& c : cases) {
        for (SIZE design : {SIZE{5952, 2148}, SIZE{600, 450}}) {
            SCOPED_TRACE(testing::Message() << c.name << " " << design.cx << "x" << design.cy);
            SizedForm form(c.style, c.exStyle, design.cx, design.cy);
            ASSERT_TRUE(form.Load(nullptr));
            SIZE client = ClientPixels(form.Hwnd());
            EXPECT_EQ(client.cx, form.Px(design.cx));
            EXPECT_EQ(client.cy, form.Px(design.cy));
            // Asked again after the window changed: the frame is the window's, not a remembered one.
            form.SetInnerSizeTwips(design.cx + 1500, design.cy + 750);
            client = ClientPixels(form.Hwnd());
            EXPECT_EQ(client.cx, form.Px(design.cx + 1500));
            EXPECT_EQ(client.cy, form.Px(design.cy + 750));
        }
    }
}

std::wstring Bracketed(const std::wstring& key) { return L"<" + key + L">"; }

TEST(FormBaseTest, ATableOfKeysGivesTheControlsAndTheCaptionTheirTexts) {
    SizedForm form(WS_POPUP | WS_CAPTION, 0, 3000, 1500);
    ASSERT_TRUE(form.Load(nullptr));
    form.SetText(kButton, L"as it was");
    form.SetTexts({{kLabel, L"resLABEL"}, {kFormCaption, L"resCAPTION"}}, Bracketed);
    EXPECT_EQ(form.GetText(kLabel), L"<resLABEL>");
    wchar_t caption[64] = {};
    GetWindowTextW(form.Hwnd(), caption, 64);
    EXPECT_STREQ(caption, L"<resCAPTION>");
    // A control the table leaves out keeps its text.
    EXPECT_EQ(form.GetText(kButton), L"as it was");
}

// The exit path destroys whatever dialog is up, behind the form's back: the form lets go of the window
// and runs its unload step once, whichever way the window went.
class CountingForm : public Form {
public:
    CountingForm() : Form(3000, 1500, {}) {}
    ~CountingForm() override { Unload(); }
    int unloads = 0;

protected:
    void Form_Unload() override { ++unloads; }
};

TEST(FormBaseTest, AWindowDestroyedFromOutsideIsLetGoOfOnce) {
    CountingForm destroyed;
    ASSERT_TRUE(destroyed.Load(nullptr));
    HWND w = destroyed.Hwnd();
    DestroyWindow(w);
    EXPECT_FALSE(destroyed.IsLoaded());
    EXPECT_EQ(destroyed.unloads, 1);
    destroyed.Unload();
    EXPECT_EQ(destroyed.unloads, 1);

    CountingForm unloaded;
    ASSERT_TRUE(unloaded.Load(nullptr));
    w = unloaded.Hwnd();
    unloaded.Unload();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(unloaded.unloads, 1);
}

}  // namespace
