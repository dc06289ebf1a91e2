#include "DataFixture.h"

#include <cstdint>
#include <limits>

#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "wizard/StatusBar.h"

namespace {

class StatusUpdateTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        ShowCopyDialog();
        ASSERT_NE(TestRun().windows.CopyDialog, nullptr);
        UpdateStatusBar(CopyDialogStatusPicture(), 0, true);
    }
    void TearDown() override { CloseCopyDialog(); }

    std::wstring LabelText() const {
        wchar_t text[1024] = {};
        GetDlgItemTextW(TestRun().windows.CopyDialog, IDC_COPY_LBLDESTFILE, text, 1024);
        return text;
    }
    static std::vector<COLORREF> Pixels() {
        std::vector<COLORREF> px;
        int w = 0, h = 0;
        ReadStatusBarPixels(CopyDialogStatusPicture(), px, w, h);
        return px;
    }
};

struct CountCase {
    const char* name;
    int32_t before;
    const char* fileBytes;  // nullptr: no such file
    int32_t after;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

const int32_t kMax = std::numeric_limits<int32_t>::max();
const int32_t kMin = std::numeric_limits<int32_t>::min();

class ProgressCountTest : public StatusUpdateTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ProgressCountTest, AddsTheFileLengthOrMinusOneWithinTheSignedRange) {
    const CountCase& p = GetParam();
    std::wstring file = dir / L"inst\\f.pro";
    if (p.fileBytes) WriteFileBytes(file, p.fileBytes);
    TestRun().progress.BytesDone = p.before;

    myStatusUpdate(file);

    EXPECT_EQ(TestRun().progress.BytesDone, p.after);
    EXPECT_EQ(LabelText(), file);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressCountTest,
                         ::testing::Values(CountCase{"length", 100, "0123456789", 110},
                                           CountCase{"empty", 100, "", 100},
                                           CountCase{"missing", 100, nullptr, 99},
                                           CountCase{"overflow", kMax - 3, "0123456789", kMax - 3},
                                           CountCase{"upToTheTop", kMax - 10, "0123456789", kMax},
                                           CountCase{"underflow", kMin, nullptr, kMin}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusUpdateTest, DrawsTheNewShareOfTheExpectedTotal) {
    std::wstring file = dir / L"f.jpg";
    WriteFileBytes(file, std::string(250, 'x'));
    TestRun().progress.BytesDone = 250;
    TestRun().progress.BytesExpected = 1000;

    myStatusUpdate(file);

    std::vector<COLORREF> px;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadStatusBarPixels(CopyDialogStatusPicture(), px, w, h));
    // Half of the box is bar: dark blue along the top row up to the middle, white after it.
    int bar = w / 2;
    EXPECT_EQ(px[bar - 1], RGB(0, 0, 128));
    EXPECT_EQ(px[bar + 1], RGB(255, 255, 255));
}

TEST_F(StatusUpdateTest, NothingExpectedLeavesTheBarAsItWas) {
    std::wstring file = dir / L"f.jpg";
    WriteFileBytes(file, "abc");
    TestRun().progress.BytesDone = 10;
    TestRun().progress.BytesExpected = 100;
    myStatusUpdate(file);
    std::vector<COLORREF> before = Pixels();

    TestRun().progress.BytesExpected = 0;
    myStatusUpdate(file);
    TestRun().progress.BytesDone = 0;
    myStatusUpdate(dir / L"empty");

    EXPECT_EQ(Pixels(), before);
}

}  // namespace
