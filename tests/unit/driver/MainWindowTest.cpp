// The main window's backdrop: the blue gradient is there when the window is shown, and comes back
// whenever the window has to paint itself again (uncovered, or invalidated as a whole).
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "sequence/MainWindow.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"

namespace {

void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(10);
    } while (GetTickCount() - start < ms);
}

COLORREF PixelOf(HWND w, int x, int y) {
    HDC dc = GetDC(w);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return c;
}

// Pure blue of the given strength, within the rounding of the bands.
void ExpectBlue(COLORREF c, int blue, const char* where) {
    EXPECT_EQ(GetRValue(c), 0) << where;
    EXPECT_EQ(GetGValue(c), 0) << where;
    EXPECT_NEAR(GetBValue(c), blue, 4) << where;
}

TEST(MainWindow, BackdropIsDrawnAgainWheneverTheWindowRepaints) {
    ResetRunContext();
    TestRun().settings.SetupTitle = L"Kestroval 4 Update";
    HWND w = CreateMainWindow(GetModuleHandleW(nullptr));
    ASSERT_TRUE(w);
    ShowMainWindow();
    PumpFor(200);

    RECT client{};
    GetClientRect(w, &client);
    ASSERT_GT(client.bottom, 100);
    // The right edge is clear of the title and of the centred product picture; the blue falls
    // evenly from full at the top to nothing at the bottom.
    const int x = client.right - 10, h = client.bottom;
    for (int pass = 0; pass < 2; ++pass) {
        ExpectBlue(PixelOf(w, x, 2), 255, "top");
        ExpectBlue(PixelOf(w, x, h / 2), 255 - 255 * (h / 2) / h, "middle");
        ExpectBlue(PixelOf(w, x, h * 7 / 8), 255 - 255 * (h * 7 / 8) / h, "near the bottom");
        // What a window above it leaving asks of it: the whole client area painted afresh.
        InvalidateRect(w, nullptr, TRUE);
        UpdateWindow(w);
        PumpFor(100);
    }
    DestroyWindow(w);
    ResetRunContext();
}

// On a screen narrower than the product picture (800x600 at 144 DPI) the picture is made smaller and
// stays whole and centred, in its proportions; on a wide one it keeps its own size.
TEST(MainWindow, ProductPictureFitsANarrowWindow) {
    ResetRunContext();
    TestRun().settings.SetupTitle = L"Kestroval 4 Update";
    HWND w = CreateMainWindow(GetModuleHandleW(nullptr));
    ASSERT_TRUE(w);
    ShowMainWindow();
    PumpFor(100);
    HWND pic = GetWindow(w, GW_CHILD);
    ASSERT_TRUE(pic);
    RECT own{};
    GetClientRect(pic, &own);
    ASSERT_GT(own.right, 300);
    for (int width : {own.right / 2, own.right * 2}) {
        SetWindowPos(w, nullptr, 0, 0, width, 400, SWP_NOMOVE | SWP_NOZORDER);
        PaintMainWindow();
        RECT client{}, r{};
        GetClientRect(w, &client);
        GetWindowRect(pic, &r);
        MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
        if (client.right < own.right) {
            EXPECT_GE(r.left, 0) << width;
            EXPECT_LE(r.right, client.right) << width;
            EXPECT_NEAR((r.bottom - r.top) * 1.0 / (r.right - r.left), own.bottom * 1.0 / own.right, 0.02) << width;
        } else {
            EXPECT_EQ(r.right - r.left, own.right) << width;
            EXPECT_EQ(r.bottom - r.top, own.bottom) << width;
        }
        EXPECT_NEAR((r.left + r.right) / 2.0, client.right / 2.0, 1.0) << width;
    }
    DestroyWindow(w);
    ResetRunContext();
}

}  // namespace
