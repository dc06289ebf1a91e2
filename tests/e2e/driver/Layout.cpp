#include "Layout.h"

#include <cwchar>
#include <vector>

#include "Text.h"
#include "Transcript.h"

namespace kud {

namespace {

int CALLBACK OnFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
    auto* wanted = reinterpret_cast<std::pair<const std::wstring*, bool>*>(param);
    const auto* full = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
    // A family that only stands in for the name does not count, as for the program.
    if (IEquals(font->lfFaceName, *wanted->first) || IEquals(full->elfFullName, *wanted->first)) {
        wanted->second = true;
        return 0;
    }
    return 1;
}

// What a static control of this style does with its text; false for styles that show no text.
bool StaticFormat(DWORD style, UINT& format, bool& shortened) {
    switch (style & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT: format = DT_EXPANDTABS | DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP: format = DT_EXPANDTABS; break;
    case SS_SIMPLE: format = DT_SINGLELINE; break;
    default: return false;
    }
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    if ((style & SS_TYPEMASK) != SS_SIMPLE) {
        if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE;
        if (style & SS_EDITCONTROL) format |= DT_EDITCONTROL;
    }
    shortened = (style & SS_ELLIPSISMASK) != 0;
    return true;
}

// The room a button of this style leaves its text inside the client rectangle, as the system's button
// drawing lays it out at 96 dpi (scaled): the push button's edge and focus rectangle, the check mark's
// box and the gap after it, the group box's indent of its caption.
bool ButtonRoom(DWORD style, int dpi, RECT& room, UINT& format) {
    auto px = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
    if (style & (BS_BITMAP | BS_ICON)) return false;
    format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: InflateRect(&room, -px(3), -px(3)); return true;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: room.left += px(13) + px(4); return true;
    case BS_GROUPBOX:
        room.left += px(8);
        room.right -= px(8);
        format = DT_SINGLELINE;
        return true;
    default: return false;
    }
}

SIZE Measure(HFONT font, const std::wstring& text, UINT format, int width) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT calc{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), -1, &calc, format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{calc.right, calc.bottom};
}

}  // namespace

Font::Font(const std::wstring& face, int pointSize, bool bold, int dpi)
    : face_(face), points_(pointSize), bold_(bold), dpi_(dpi) {
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(pointSize, dpi, 72);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    font_ = CreateFontIndirectW(&lf);
    Expect(font_ != nullptr, L"cannot make the font " + Describe());
}

Font::~Font() {
    if (font_) DeleteObject(font_);
}

std::wstring Font::Describe() const {
    return Printf(L"%ls %d pt%ls at %d dpi", face_.c_str(), points_, bold_ ? L" bold" : L"", dpi_);
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

bool FontInstalled(const std::wstring& face) {
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(query.lfFaceName, face.c_str(), LF_FACESIZE);
    std::pair<const std::wstring*, bool> wanted{&face, false};
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &query, OnFamily, reinterpret_cast<LPARAM>(&wanted), 0);
    ReleaseDC(nullptr, dc);
    return wanted.second;
}

std::wstring LanguageFontChoice::Describe() const {
    return Printf(L"%ls %d pt%ls", face.c_str(), points, bold ? L" bold" : L"");
}

LanguageFontChoice LanguageFontOf(const ku::Medium& medium, const std::wstring& languageFile) {
    LanguageFontChoice choice;
    for (const wchar_t* key : {L"resFONTNAME", L"resFONTNAMEBACKUP1", L"resFONTNAMEBACKUP2"}) {
        std::wstring face = Trim(medium.Text(languageFile, key));
        const bool installed = FontInstalled(face);
        Log().Line(Printf(L"%ls %ls: %ls", key, Quoted(face).c_str(), installed ? L"installed" : L"not installed"));
        if (installed) {
            choice.face = face;
            break;
        }
    }
    // The dialogs start in the standard dialog font and keep its face when none of the three is there.
    if (choice.face.empty()) choice.face = L"MS Shell Dlg 2";
    const std::wstring size = Trim(medium.Text(languageFile, L"resFONTSIZE"));
    wchar_t* end = nullptr;
    const double points = std::wcstod(size.c_str(), &end);
    if (end != size.c_str() && *end == L'\0' && points >= 1 && points < 100) choice.points = static_cast<int>(points + 0.5);
    choice.bold = IEquals(Trim(medium.Text(languageFile, L"resFONTBOLD")), L"True");
    return choice;
}

namespace {

enum class Fit { NotText, Shortened, Fits, Clipped };

enum class Align { Left, Center, Right };

// The text measured as the control would draw it, against the room the control has; `line` says what
// was measured, `inked` (screen coordinates) where the text lands, empty where that does not matter.
Fit Measured(const ControlInfo& c, const std::wstring& text, const Font& font, int dpi, std::wstring& line,
             RECT& inked) {
    RECT room{};
    GetClientRect(c.hwnd, &room);
    UINT format = 0;
    bool shortened = false, middle = false;
    Align align = Align::Left;
    if (IEquals(c.cls, L"Static")) {
        if (!StaticFormat(c.style, format, shortened)) return Fit::NotText;
        if ((c.style & SS_TYPEMASK) == SS_RIGHT) align = Align::Right;
        if ((c.style & SS_TYPEMASK) == SS_CENTER) align = Align::Center;
        middle = (c.style & SS_CENTERIMAGE) != 0;
    } else if (IEquals(c.cls, L"Button")) {
        if (!ButtonRoom(c.style, dpi, room, format)) return Fit::NotText;
        const DWORD type = c.style & BS_TYPEMASK;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) align = Align::Center;
        middle = type != BS_GROUPBOX;
    } else {
        return Fit::NotText;
    }
    const int width = room.right - room.left, height = room.bottom - room.top;
    const SIZE need = Measure(font.Handle(), text, format, width);
    line = Printf(L"control %d %ls: %ldx%ld needed, %dx%d there (%ls)", c.id, Quoted(text).c_str(), need.cx, need.cy,
                  width, height, font.Describe().c_str());
    inked = RECT{};
    if ((c.style & BS_TYPEMASK) != BS_GROUPBOX || !IEquals(c.cls, L"Button")) {
        const LONG left = align == Align::Left    ? room.left
                          : align == Align::Right ? room.right - need.cx
                                                  : room.left + (width - need.cx) / 2;
        const LONG top = middle ? room.top + (height - need.cy) / 2 : room.top;
        inked = RECT{left, top, left + need.cx, top + need.cy};
        MapWindowPoints(c.hwnd, nullptr, reinterpret_cast<POINT*>(&inked), 2);
    }
    if (shortened) return Fit::Shortened;
    return need.cx > width || need.cy > height ? Fit::Clipped : Fit::Fits;
}

void FailClipped(Context& ctx, const std::wstring& what, const std::vector<std::wstring>& clipped) {
    if (clipped.empty()) return;
    ctx.Snap(L"clipped");
    Fail(what + L": text does not fit its control: " + Join(clipped, L"; "));
}

bool IsGroupBox(const ControlInfo& c) { return IEquals(c.cls, L"Button") && (c.style & BS_TYPEMASK) == BS_GROUPBOX; }

// A sibling whose rectangle the text reaches into can paint over it, unless the sibling is below it and
// clips itself to the siblings above (WS_CLIPSIBLINGS). Group boxes paint only their frame and caption.
std::wstring Covering(const std::vector<ControlInfo>& all, size_t self, const RECT& inked) {
    RECT overlap{};
    if (IsRectEmpty(&inked)) return L"";
    const HWND parent = GetParent(all[self].hwnd);
    for (size_t i = 0; i < all.size(); ++i) {
        const ControlInfo& other = all[i];
        if (i == self || !other.visible || IsGroupBox(other) || GetParent(other.hwnd) != parent) continue;
        if (!IntersectRect(&overlap, &inked, &other.rect)) continue;
        // Siblings come top first in the enumeration.
        if (i > self && (other.style & WS_CLIPSIBLINGS)) continue;
        return Printf(L"control %d's text at (%ld,%ld)-(%ld,%ld) runs under control %d at (%ld,%ld)-(%ld,%ld)",
                      all[self].id, inked.left, inked.top, inked.right, inked.bottom, other.id, other.rect.left,
                      other.rect.top, other.rect.right, other.rect.bottom);
    }
    return L"";
}

}  // namespace

void ExpectTextsFit(Context& ctx, HWND window, const std::wstring& what, const LanguageFontChoice& choice,
                    const std::set<int>& bold) {
    ctx.Step(L"measuring the texts of " + what);
    const int dpi = ScreenDpi();
    Font regular(choice.face, choice.points, choice.bold, dpi);
    Font heavy(choice.face, choice.points, true, dpi);
    std::vector<std::wstring> clipped;
    int measured = 0;
    const std::vector<ControlInfo> all = ListControls(window);
    for (size_t i = 0; i < all.size(); ++i) {
        const ControlInfo& c = all[i];
        std::wstring text;
        if (!c.visible || !ReadText(c.hwnd, text) || text.empty()) continue;
        std::wstring line;
        RECT inked{};
        switch (Measured(c, text, bold.count(c.id) ? heavy : regular, dpi, line, inked)) {
        case Fit::NotText: continue;
        case Fit::Shortened: Log().Line(line + L", shortened by the control's ellipsis"); continue;
        case Fit::Clipped: clipped.push_back(line); break;
        case Fit::Fits: break;
        }
        ++measured;
        Log().Line(line);
        const std::wstring covered = Covering(all, i, inked);
        if (!covered.empty()) clipped.push_back(Quoted(text) + L": " + covered);
    }
    Expect(measured > 0, what + L": no text to measure");
    FailClipped(ctx, what, clipped);
}

void ExpectTextFits(Context& ctx, HWND window, int id, const std::wstring& text, const std::wstring& what,
                    const LanguageFontChoice& choice, bool bold) {
    ctx.Step(L"measuring " + Quoted(text) + L" in " + what);
    const int dpi = ScreenDpi();
    Font font(choice.face, choice.points, bold || choice.bold, dpi);
    std::wstring line;
    RECT inked{};
    const Fit fit = Measured(ctx.ControlOf(window, id, what), text, font, dpi, line, inked);
    Expect(fit != Fit::NotText, Printf(L"%ls: control %d shows no text to measure", what.c_str(), id));
    Log().Line(line);
    FailClipped(ctx, what, fit == Fit::Clipped ? std::vector<std::wstring>{line} : std::vector<std::wstring>{});
}

void ExpectSizedToText(Context& ctx, HWND window, int id, const std::wstring& what, const LanguageFontChoice& choice) {
    const ControlInfo c = ctx.ControlOf(window, id, what);
    const int dpi = ScreenDpi();
    Font font(choice.face, choice.points, choice.bold, dpi);
    // The program measures such a label as one line, its ampersands as they stand.
    const SIZE need = Measure(font.Handle(), c.text, DT_SINGLELINE | DT_NOPREFIX, 0);
    const LONG width = c.rect.right - c.rect.left;
    Log().Line(Printf(L"%ls: control %d is %ld wide for %ls, %ld measured with %ls", what.c_str(), id, width,
                      Quoted(c.text).c_str(), need.cx, font.Describe().c_str()));
    Expect(width == need.cx + 2,
           Printf(L"%ls: control %d, which the program sizes to its text, is %ld pixels wide; the driver's font %ls "
                  L"gives %ld + 2: the driver does not measure with the program's font",
                  what.c_str(), id, width, font.Describe().c_str(), need.cx));
}

}  // namespace kud
