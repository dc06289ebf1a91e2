#include "ui/LabelFit.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/Form.h"
#include "platform/Fonts.h"
#include "platform/Scoped.h"

namespace {

std::wstring WindowText(HWND w) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
    return text;
}

HFONT FontOf(HWND w) { return reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0)); }

// The flags the static control itself draws its text with.
UINT DrawFlagsOf(HWND label) {
    LONG_PTR style = GetWindowLongPtrW(label, GWL_STYLE);
    UINT flags = DT_WORDBREAK | DT_EXPANDTABS;
    if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
    if (style & SS_EDITCONTROL) flags |= DT_EDITCONTROL;
    switch (style & SS_TYPEMASK) {
    case SS_RIGHT: flags |= DT_RIGHT; break;
    case SS_CENTER: flags |= DT_CENTER; break;
    default: break;
    }
    return flags;
}

// The room kept free at the right of a label, in pixels of a text or label `width` wide: about three
// per cent, what the widest script needs, and never less than two pixels.
int InkRoomPixels(int width) { return std::max(2, width / 32); }

void PaintLabel(HWND w, HDC dc) {
    RECT rc;
    GetClientRect(w, &rc);
    // The colours the dialog gives its static controls.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(w), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(w)));
    FillRect(dc, &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(w)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    ScopedSelect font(dc, FontOf(w));
    rc.right -= InkRoomPixels(rc.right);
    // DT_NOCLIP: the ink that runs past the measured text belongs in the margin.
    std::wstring text = WindowText(w);
    DrawTextW(dc, text.c_str(), -1, &rc, DrawFlagsOf(w) | DT_NOCLIP);
    // A bold that draws like the regular (some faces at some sizes) is struck once more a pixel to the
    // right: the bold's wider advances already leave room, and a heading stays a heading.
    if (BoldDrawsAsRegular(FontOf(w))) {
        OffsetRect(&rc, 1, 0);
        DrawTextW(dc, text.c_str(), -1, &rc, DrawFlagsOf(w) | DT_NOCLIP);
    }
}


// The text's rectangle as one line, in the label's font and with its prefix rule.
RECT MeasureSingleLine(HWND label) {
    ScopedGetDC dc(label);
    ScopedSelect font(dc.Get(), FontOf(label));
    std::wstring text = WindowText(label);
    RECT calc{0, 0, 0, 0};
    UINT prefix = (GetWindowLongPtrW(label, GWL_STYLE) & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    DrawTextW(dc.Get(), text.empty() ? L" " : text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE | prefix);
    return calc;
}

void PaintPath(HWND w, HDC dc) {
    RECT rc;
    GetClientRect(w, &rc);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(w), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(w)));
    FillRect(dc, &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(w)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    ScopedSelect font(dc, FontOf(w));
    auto fits = [&](const std::wstring& text) {
        SIZE extent{};
        return GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent) && extent.cx <= rc.right;
    };
    std::wstring text = ShortenPathInMiddle(WindowText(w), fits);
    DrawTextW(dc, text.c_str(), -1, &rc, DT_SINGLELINE | DT_NOPREFIX);
}

// A static control that the program paints itself (with `Paint`), also when its text or state changes.
template <void (*Paint)(HWND, HDC)>
LRESULT CALLBACK PaintedStaticProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        ScopedPaint paint(w);
        Paint(w, paint.Get());
        return 0;
    }
    case WM_PRINTCLIENT: Paint(w, reinterpret_cast<HDC>(wp)); return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
        // The static control paints these changes at once in its own way; paint them again.
        LRESULT r = DefSubclassProc(w, msg, wp, lp);
        InvalidateRect(w, nullptr, TRUE);
        return r;
    }
    case WM_NCDESTROY: RemoveWindowSubclass(w, &PaintedStaticProc<Paint>, 1); break;
    }
    return DefSubclassProc(w, msg, wp, lp);
}

void Resize(HWND w, int width, int height) {
    SetWindowPos(w, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void PaintLabelWithMargin(HWND label) {
    if (label) SetWindowSubclass(label, &PaintedStaticProc<PaintLabel>, 1, 0);
}

std::wstring ShortenPathInMiddle(const std::wstring& path, const std::function<bool(const std::wstring&)>& fits) {
    if (path.size() < 2 || fits(path)) return path;
    // The separator in front of the last folder: before the last name of a directory path (which ends
    // in a backslash), before the name ahead of the file name of a file path.
    size_t lastName = path.find_last_of(L'\\', path.size() - 2);
    size_t lastFolder = std::wstring::npos;
    if (lastName != std::wstring::npos)
        lastFolder = path.back() == L'\\' ? lastName : (lastName > 0 ? path.find_last_of(L'\\', lastName - 1) : lastName);
    auto withStart = [&](size_t tailAt) -> std::wstring {
        const std::wstring tail = path.substr(tailAt);
        if (!fits(L"..." + tail)) return {};
        size_t keep = 0, tooMany = tailAt + 1;  // the longest start that still fits, found by halving
        while (tooMany - keep > 1) {
            size_t mid = (keep + tooMany) / 2;
            if (fits(path.substr(0, mid) + L"..." + tail)) keep = mid;
            else tooMany = mid;
        }
        return path.substr(0, keep) + L"..." + tail;
    };
    for (size_t tailAt : {lastFolder, lastName}) {
        if (tailAt == std::wstring::npos || tailAt == 0) continue;
        std::wstring shown = withStart(tailAt);
        if (!shown.empty()) return shown;
    }
    // Not even the last name fits: its end stays.
    std::wstring tail = path.substr(lastName == std::wstring::npos ? path.size() / 2 : lastName);
    std::wstring shown = L"..." + tail;
    while (!fits(shown) && tail.size() > 1) {
        tail.erase(0, std::max<size_t>(1, tail.size() / 8));
        shown = L"..." + tail;
    }
    return shown;
}

void PaintPathShortenedInMiddle(HWND label) {
    if (label) SetWindowSubclass(label, &PaintedStaticProc<PaintPath>, 1, 0);
}

RECT MeasureLabelText(HDC dc, HWND label, const std::wstring& text, int width) {
    ScopedSelect font(dc, FontOf(label));
    RECT r{0, 0, width, 0};
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &r, DrawFlagsOf(label) | DT_CALCRECT);
    return r;
}

void FitWrappedLabelHeight(HWND label) {
    RECT rc{};
    GetClientRect(label, &rc);
    RECT needed = MeasureLabelText(ScopedGetDC(label).Get(), label, WindowText(label), rc.right - InkRoomPixels(rc.right));
    Resize(label, rc.right, needed.bottom);
}

void FitSingleLineLabel(HWND label, InkRoom room) {
    RECT calc = MeasureSingleLine(label);
    int width = calc.right + 2 + (room == InkRoom::Kept ? InkRoomPixels(calc.right) : 0);
    Resize(label, width, calc.bottom);
}

int LineHeightPixels(HWND control) {
    ScopedGetDC dc(control);
    ScopedSelect font(dc.Get(), FontOf(control));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc.Get(), &tm);
    return tm.tmHeight;
}

SIZE TextExtentTwips(const Form& form, const std::wstring& text) {
    ScopedGetDC dc(form.Hwnd());
    HFONT font = GetFormFont(form.Hwnd());
    // Without a font of its own the form measures in the DC's.
    ScopedSelect selected(dc.Get(), font ? static_cast<HGDIOBJ>(font) : GetCurrentObject(dc.Get(), OBJ_FONT));
    SIZE s{};
    GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &s);
    return SIZE{form.Tw(s.cx), form.Tw(s.cy)};
}

int MakeRoomUnder(Form& form, int labelId, int belowId, int gap) {
    int below = form.ControlTwips(belowId).top;
    int push = form.ControlTwips(labelId).bottom + gap - below;
    if (push <= 0) return 0;
    struct Move {
        HWND form;
        int fromTop, by;
    } move{form.Hwnd(), form.Px(below), form.Px(push)};
    EnumChildWindows(
        form.Hwnd(),
        [](HWND child, LPARAM p) -> BOOL {
            const auto* m = reinterpret_cast<const Move*>(p);
            if (GetParent(child) != m->form) return TRUE;
            RECT r{};
            GetWindowRect(child, &r);
            MapWindowPoints(nullptr, m->form, reinterpret_cast<POINT*>(&r), 2);
            if (r.top >= m->fromTop)
                SetWindowPos(child, nullptr, r.left, r.top + m->by, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&move));
    form.SetSizeTwips(form.WidthTwips(), form.HeightTwips() + push);
    return push;
}
