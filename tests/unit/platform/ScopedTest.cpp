// The scope guards: what each gives back, when, and that it gives it back once.
#include <windows.h>

#include <gtest/gtest.h>

#include <utility>

#include "TestSupport.h"
#include "platform/MousePointer.h"
#include "platform/Scoped.h"

namespace {

void NoHourglass() {
    while (MousePointerDepth() > 0) SetMousePointer(kPointerDefault);
}

HCURSOR Hourglass() { return LoadCursorW(nullptr, IDC_WAIT); }
HCURSOR Arrow() { return LoadCursorW(nullptr, IDC_ARROW); }

// Opened without sharing, so that a second open tells whether the first handle is still open.
HANDLE OpenAlone(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

bool IsHeldOpen(const std::wstring& path) {
    HANDLE probe = OpenAlone(path);
    if (probe == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(probe);
    return false;
}

}  // namespace

TEST(ScopedHourglass, OnlyTheOutermostGuardPutsTheArrowBack) {
    NoHourglass();
    {
        ScopedHourglass outer;
        EXPECT_EQ(CurrentPointer(), Hourglass());
        {
            ScopedHourglass inner;
            inner.End();
            EXPECT_EQ(CurrentPointer(), Hourglass()) << "an inner end while the outer guard lives";
            inner.End();  // ending twice must not take the outer guard's level with it
            EXPECT_EQ(MousePointerDepth(), 1);
        }
        EXPECT_EQ(MousePointerDepth(), 1) << "an ended guard going out of scope";
        EXPECT_EQ(CurrentPointer(), Hourglass());
    }
    EXPECT_EQ(MousePointerDepth(), 0);
    EXPECT_EQ(CurrentPointer(), Arrow());

    // An error thrown through a guard ends it: a step run again after the error handler starts at the
    // same level instead of one deeper.
    try {
        ScopedHourglass busy;
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(MousePointerDepth(), 0);
    EXPECT_EQ(CurrentPointer(), Arrow());
}

TEST(ScopedSelect, PutsTheReplacedObjectBackBeforeTheCreatedOneIsDeleted) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const HGDIOBJ penBefore = GetCurrentObject(dc, OBJ_PEN);
    const HGDIOBJ brushBefore = GetCurrentObject(dc, OBJ_BRUSH);
    HGDIOBJ made = nullptr;
    {
        ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 3, RGB(10, 20, 30)));
        made = pen.Get();
        ScopedSelect selectedPen(dc, pen.Get());
        ScopedSelect selectedBrush(dc, GetStockObject(BLACK_BRUSH));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), made);
        EXPECT_EQ(GetObjectType(made), static_cast<DWORD>(OBJ_PEN));
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), penBefore);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brushBefore);
    EXPECT_EQ(GetObjectType(made), 0u) << "the pen was not deleted";
    DeleteDC(dc);
}

TEST(ScopedHandle, EachHandleIsGivenBackOnceByItsLastOwner) {
    ScratchDir dir;
    const std::wstring first = dir / L"first", second = dir / L"second";
    WriteFileBytes(first, "abc");
    WriteFileBytes(second, "def");

    ScopedFile kept;
    {
        ScopedFile opened(OpenAlone(first));
        ASSERT_TRUE(opened.Valid());
        ScopedFile carried(std::move(opened));
        kept = std::move(carried);
        EXPECT_FALSE(opened.Valid());
        EXPECT_FALSE(carried.Valid());
    }
    // The moved-from guards have ended without closing what their last owner holds.
    char bytes[3];
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(kept.Get(), bytes, sizeof bytes, &got, nullptr));
    EXPECT_EQ(got, 3u);
    EXPECT_TRUE(IsHeldOpen(first));

    // Taking over another handle gives back the one held until then.
    kept = ScopedFile(OpenAlone(second));
    EXPECT_FALSE(IsHeldOpen(first));
    EXPECT_TRUE(IsHeldOpen(second));

    // A detached handle is the caller's: the guard's end leaves it open.
    HANDLE detached = INVALID_HANDLE_VALUE;
    {
        ScopedFile moved(std::move(kept));
        detached = moved.Detach();
    }
    EXPECT_TRUE(IsHeldOpen(second));
    CloseHandle(detached);
    EXPECT_FALSE(IsHeldOpen(second));
}
