#include "CopyDialogFixture.h"
#include "wizard/Bitmap32.h"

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

// Wherever the bar's edge cuts the text, every pixel of every digit is there, in the colour that
// contrasts with its side: the text seen is exactly the text drawn alone, centred, in one colour.
TEST_F(StatusBarDrawingTest, EveryDigitShowsOnBothSidesOfTheEdge) {
    HWND pic = Item(IDC_COPY_PICSTATUS);
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(pic, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    lf.lfQuality = NONANTIALIASED_QUALITY;
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_NE(font, nullptr);
    int crossed = 0;
    for (int percent = 40; percent <= 60; ++percent) {
        const float fraction = percent / 100.0f;
        UpdateStatusBar(pic, fraction, false);
        Drawing d = Read();
        const int bar = StatusBarFillWidth(d.w, fraction);
        // The text alone, black on white, where the bar draws it.
        DWORD* bits = nullptr;
        HBITMAP alone = CreateBitmap32(d.w, d.h, &bits);
        ASSERT_NE(alone, nullptr);
        std::fill(bits, bits + static_cast<size_t>(d.w) * d.h, 0x00FFFFFFu);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ oldBitmap = SelectObject(dc, alone);
        HGDIOBJ oldFont = SelectObject(dc, font);
        const std::wstring text = StatusBarText(fraction, false);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        TextOutW(dc, static_cast<int>(std::lround(d.w / 2.0 - extent.cx / 2.0)),
                 static_cast<int>(std::lround(d.h / 2.0 - extent.cy / 2.0)), text.c_str(), static_cast<int>(text.size()));
        GdiFlush();
        int left = d.w, right = -1, wrong = 0;
        for (int y = 0; y < d.h; ++y)
            for (int x = 0; x < d.w; ++x) {
                const bool ink = (bits[static_cast<size_t>(y) * d.w + x] & 0xFFFFFF) != 0xFFFFFF;
                const COLORREF expected = ink == (x < bar) ? kWhite : kBlue;
                if (ink) left = std::min(left, x), right = std::max(right, x);
                if (d.At(x, y) != expected) ++wrong;
            }
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteDC(dc);
        DeleteObject(alone);
        EXPECT_EQ(wrong, 0) << percent << "%: pixels not as the text drawn alone, edge at " << bar;
        if (bar > left && bar <= right) ++crossed;
    }
    DeleteObject(font);
    EXPECT_GT(crossed, 0) << "the edge never crossed the text from 40 to 60 %";
}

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
