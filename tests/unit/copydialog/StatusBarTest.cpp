#include "CopyDialogFixture.h"

#include <algorithm>
#include <cmath>

namespace {

const COLORREF kBlue = RGB(0, 0, 128);
const COLORREF kWhite = RGB(255, 255, 255);

struct TextCase {
    float fraction;
    bool border;
    const wchar_t* text;
};

TEST(StatusBarText, RoundsHalfUpAndKeepsTheEndsForTheBorderCase) {
    const TextCase cases[] = {
        {0.0f, true, L"0%"},     {0.0f, false, L"1%"},   {0.004f, false, L"1%"},  {0.005f, false, L"1%"},
        {0.16f, false, L"16%"}, {0.994f, false, L"99%"}, {0.995f, false, L"99%"},
        {0.995f, true, L"100%"}, {1.0f, false, L"99%"},  {1.0f, true, L"100%"},   {1.2f, false, L"120%"},
        {-0.5f, false, L"-50%"}, {-0.001f, false, L"1%"}, {-0.006f, false, L"-1%"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(StatusBarText(c.fraction, c.border), c.text) << c.fraction << " border " << c.border;
}

TEST(StatusBarFillWidth, GrowsFromTheLeftAndIsClippedByTheBox) {
    EXPECT_EQ(StatusBarFillWidth(400, 0.0f), 0);
    EXPECT_EQ(StatusBarFillWidth(400, -0.5f), 0);
    EXPECT_EQ(StatusBarFillWidth(400, 0.004f), 2);
    EXPECT_EQ(StatusBarFillWidth(400, 0.5f), 200);
    EXPECT_EQ(StatusBarFillWidth(400, 0.995f), 398);
    EXPECT_EQ(StatusBarFillWidth(400, 1.2f), 400);
    EXPECT_EQ(StatusBarFillWidth(400, 1e30f), 400);
}

struct Drawing {
    std::vector<COLORREF> px;
    int w = 0, h = 0;
    COLORREF At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

struct PixelCase {
    const char* name;
    float fraction;
    bool border;
    const wchar_t* text;
};

void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class StatusBarFixture : public CopyDialogFixture {
protected:
    Drawing Read() {
        Drawing d;
        EXPECT_TRUE(ReadStatusBarPixels(Item(IDC_COPY_PICSTATUS), d.px, d.w, d.h));
        return d;
    }
    SIZE TextExtent(const std::wstring& text) {
        HWND pic = Item(IDC_COPY_PICSTATUS);
        HDC dc = GetDC(pic);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(pic, WM_GETFONT, 0, 0)));
        SIZE s{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
        SelectObject(dc, old);
        ReleaseDC(pic, dc);
        return s;
    }
};

class StatusBarPixelTest : public StatusBarFixture, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(StatusBarPixelTest, BarCoversItsShareAndInvertsTheTextUnderIt) {
    const PixelCase& p = GetParam();
    UpdateStatusBar(Item(IDC_COPY_PICSTATUS), p.fraction, p.border);
    Drawing d = Read();
    ASSERT_GT(d.w, 100);
    ASSERT_GT(d.h, 10);

    int bar = p.fraction > 0 ? std::min(d.w, static_cast<int>(std::lround(d.w * static_cast<double>(p.fraction)))) : 0;
    int inkLeft = d.w, inkRight = -1, inkTop = d.h, inkBottom = -1;
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) {
            COLORREF c = d.At(x, y);
            COLORREF background = x < bar ? kBlue : kWhite;
            ASSERT_TRUE(c == kBlue || c == kWhite) << "stray colour at " << x << "," << y;
            if (c != background) {  // text: white on the bar, dark blue beside it
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
        }
    // The bar spans the full height.
    for (int x = 0; x < bar; ++x) {
        EXPECT_EQ(d.At(x, 0), kBlue) << x;
        EXPECT_EQ(d.At(x, d.h - 1), kBlue) << x;
    }
    for (int x = bar; x < d.w; ++x) EXPECT_EQ(d.At(x, 0), kWhite) << x;

    ASSERT_GE(inkRight, inkLeft) << "no text drawn";
    SIZE extent = TextExtent(p.text);
    EXPECT_LE(inkRight - inkLeft + 1, extent.cx);
    EXPECT_GE(inkRight - inkLeft + 1, extent.cx / 2);
    // Centred: the ink sits in the middle of the box.
    EXPECT_NEAR((inkLeft + inkRight + 1) / 2.0, d.w / 2.0, 3.0);
    EXPECT_NEAR((inkTop + inkBottom + 1) / 2.0, d.h / 2.0, 4.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusBarPixelTest,
                         ::testing::Values(PixelCase{"zeroBorder", 0.0f, true, L"0%"},
                                           PixelCase{"zero", 0.0f, false, L"1%"},
                                           PixelCase{"tiny", 0.004f, false, L"1%"},
                                           PixelCase{"almostAll", 0.995f, false, L"99%"},
                                           PixelCase{"allBorder", 1.0f, true, L"100%"},
                                           PixelCase{"beyond", 1.2f, false, L"120%"},
                                           PixelCase{"negative", -0.5f, false, L"-50%"},
                                           PixelCase{"aThird", 0.33f, false, L"33%"},
                                           PixelCase{"halfThroughTheText", 0.5f, false, L"50%"}),
                         [](const auto& info) { return std::string(info.param.name); });

using StatusBarDrawingTest = StatusBarFixture;

TEST_F(StatusBarDrawingTest, EachPercentageHasItsOwnText) {
    HWND pic = Item(IDC_COPY_PICSTATUS);
    UpdateStatusBar(pic, 0, true);
    std::vector<COLORREF> zero = Read().px;
    UpdateStatusBar(pic, 0, false);
    std::vector<COLORREF> one = Read().px;
    UpdateStatusBar(pic, 0.001f, false);
    EXPECT_NE(zero, one);
    EXPECT_EQ(Read().px, one);
}

TEST_F(StatusBarDrawingTest, TheWindowShowsTheKeptDrawing) {
    HWND pic = Item(IDC_COPY_PICSTATUS);
    UpdateStatusBar(pic, 0.5f, false);
    // Covered and uncovered by other windows or not, a repaint comes from the bitmap.
    RedrawWindow(pic, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Drawing d = Read();
    HDC dc = GetDC(pic);
    int mismatches = 0;
    for (int y = 0; y < d.h; y += 3)
        for (int x = 0; x < d.w; x += 3)
            if (GetPixel(dc, x, y) != d.At(x, y)) ++mismatches;
    ReleaseDC(pic, dc);
    EXPECT_EQ(mismatches, 0);
}

TEST(StatusBarNoDialog, MissingPictureIsIgnored) {
    UpdateStatusBar(nullptr, 0.5f, false);
    std::vector<COLORREF> px;
    int w = 0, h = 0;
    EXPECT_FALSE(ReadStatusBarPixels(nullptr, px, w, h));
}

}  // namespace
