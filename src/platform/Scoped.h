#pragma once
// Scope guards for what the run opens and must give back: each gives it back when it goes out of
// scope, on every way out, thrown errors included. None can be copied (two owners would give the same
// thing back twice); the handle guards can be moved, and Detach hands the handle over for good.
#include <windows.h>

#include "platform/MousePointer.h"

// A handle with its empty value and the call that gives it back.
template <typename Traits>
class ScopedHandle {
public:
    using Handle = typename Traits::Handle;

    ScopedHandle() = default;
    explicit ScopedHandle(Handle h) : h_(h) {}
    ~ScopedHandle() { Close(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : h_(other.Detach()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other) {
            Close();
            h_ = other.Detach();
        }
        return *this;
    }

    Handle Get() const { return h_; }
    bool Valid() const { return h_ != Traits::Empty(); }
    // The handle is the caller's from now on.
    Handle Detach() {
        Handle h = h_;
        h_ = Traits::Empty();
        return h;
    }
    void Close() {
        if (Valid()) Traits::Close(Detach());
    }
    // For the calls that hand a new handle back through a pointer (RegOpenKeyEx); whatever was held
    // before is given back first.
    Handle* Receive() {
        Close();
        return &h_;
    }

private:
    Handle h_ = Traits::Empty();
};

struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { FindClose(h); }
};
// Out of line: the layers above the platform hold open files too (a checked installed file, a held
// medium file), and the call into the system stays in the platform's own object.
void CloseFileHandle(HANDLE h);
struct FileHandleTraits {
    using Handle = HANDLE;
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { CloseFileHandle(h); }
};
struct RegKeyTraits {
    using Handle = HKEY;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { RegCloseKey(h); }
};
struct MemoryDcTraits {
    using Handle = HDC;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { DeleteDC(h); }
};
struct IconTraits {
    using Handle = HICON;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { DestroyIcon(h); }
};
struct LibraryTraits {
    using Handle = HMODULE;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { FreeLibrary(h); }
};
template <typename GdiHandle>
struct GdiObjectTraits {
    using Handle = GdiHandle;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { DeleteObject(h); }
};

// A listing from FindFirstFile(Ex).
using ScopedFind = ScopedHandle<FindHandleTraits>;
// A file from CreateFile, which reports failure as INVALID_HANDLE_VALUE rather than NULL.
using ScopedFile = ScopedHandle<FileHandleTraits>;
using ScopedKey = ScopedHandle<RegKeyTraits>;
// A DC of its own from CreateCompatibleDC; declare it before the ScopedSelect that uses it.
using ScopedMemoryDC = ScopedHandle<MemoryDcTraits>;
// An icon the code loaded or made (not a shared one from LoadIcon).
using ScopedIcon = ScopedHandle<IconTraits>;
// A library the code loaded itself.
using ScopedLibrary = ScopedHandle<LibraryTraits>;
// A pen, brush, region or bitmap the code created. Declare it before the ScopedSelect that puts it
// into a DC, so that it is put back out of the DC before it is deleted.
template <typename GdiHandle>
using ScopedGdiObject = ScopedHandle<GdiObjectTraits<GdiHandle>>;

// The DC of a window (or of the screen, for nullptr) from GetDC.
class ScopedGetDC {
public:
    explicit ScopedGetDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~ScopedGetDC() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    ScopedGetDC(const ScopedGetDC&) = delete;
    ScopedGetDC& operator=(const ScopedGetDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// The painting of a window in answer to WM_PAINT: BeginPaint now, EndPaint at the end.
class ScopedPaint {
public:
    explicit ScopedPaint(HWND window) : window_(window), dc_(BeginPaint(window, &ps_)) {}
    ~ScopedPaint() { EndPaint(window_, &ps_); }
    ScopedPaint(const ScopedPaint&) = delete;
    ScopedPaint& operator=(const ScopedPaint&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT ps_;
    HDC dc_;
};

// An object selected into a DC; the one it replaced goes back in at the end.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~ScopedSelect() {
        if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// The hourglass for as long as the guard lives. Guards nest: the pointer goes back to the arrow only
// when the outermost one ends. End finishes this one early (before a message the user should meet
// with the arrow, or where the busy stretch ends before the scope does); ending twice ends it once.
class ScopedHourglass {
public:
    ScopedHourglass() { SetMousePointer(kPointerHourglass); }
    ~ScopedHourglass() { End(); }
    ScopedHourglass(const ScopedHourglass&) = delete;
    ScopedHourglass& operator=(const ScopedHourglass&) = delete;
    void End() {
        if (!on_) return;
        on_ = false;
        SetMousePointer(kPointerDefault);
    }

private:
    bool on_ = true;
};
