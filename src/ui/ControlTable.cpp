// The control table of a form, made into windows.
#include "ui/ControlTable.h"

#include "platform/Dpi.h"

namespace {

struct ClassAndStyle {
    const wchar_t* cls;
    DWORD style;
    DWORD exStyle;
};

ClassAndStyle StyleOf(ControlKind kind) {
    const DWORD child = WS_CHILD | WS_VISIBLE;
    switch (kind) {
    case ControlKind::Button: return {L"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::DefButton: return {L"BUTTON", child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0};
    case ControlKind::Label: return {L"STATIC", child | SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::LabelRight: return {L"STATIC", child | SS_RIGHT | SS_NOPREFIX, 0};
    case ControlKind::LabelCenter: return {L"STATIC", child | SS_CENTER | SS_NOPREFIX, 0};
    case ControlKind::Edit: return {L"EDIT", child | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::EditMulti:
        return {L"EDIT", child | WS_TABSTOP | ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL,
                WS_EX_CLIENTEDGE};
    case ControlKind::CheckBox: return {L"BUTTON", child | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    case ControlKind::Frame: return {L"BUTTON", child | BS_GROUPBOX, 0};
    case ControlKind::Image: return {L"STATIC", child | SS_ICON | SS_CENTERIMAGE | SS_REALSIZECONTROL, 0};
    case ControlKind::Picture: return {L"STATIC", child | SS_OWNERDRAW, 0};
    case ControlKind::ListBox:
        return {L"LISTBOX", child | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE};
    case ControlKind::DropDown: return {L"COMBOBOX", child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    }
    return {L"STATIC", child, 0};
}

// Controls that show a text of their own keep their name as caption only where it is invisible.
bool StartsWithoutText(ControlKind kind) {
    return kind == ControlKind::Label || kind == ControlKind::LabelRight || kind == ControlKind::LabelCenter ||
           kind == ControlKind::Edit || kind == ControlKind::EditMulti || kind == ControlKind::Picture;
}

}  // namespace

POINT FrameOrigin(const std::vector<ControlSpec>& table, int id) {
    for (const ControlSpec& s : table)
        if (s.id == id && s.frame)
            for (const ControlSpec& f : table)
                if (f.id == s.frame) return POINT{f.x, f.y};
    return POINT{0, 0};
}

void CreateControls(HWND form, const std::vector<ControlSpec>& table, int dpi, HFONT font) {
    auto px = [dpi](int twips) { return TwipsToPixels(twips, dpi); };
    for (const ControlSpec& s : table) {
        POINT o = FrameOrigin(table, s.id);
        ClassAndStyle cs = StyleOf(s.kind);
        int h = s.kind == ControlKind::DropDown ? s.h * 8 : s.h;  // room for the open list
        HWND c = CreateWindowExW(cs.exStyle, cs.cls, s.name, cs.style | s.extraStyle, px(o.x + s.x), px(o.y + s.y),
                                 px(s.w), px(h), form, reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id)),
                                 GetModuleHandleW(nullptr), nullptr);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (StartsWithoutText(s.kind)) SetWindowTextW(c, L"");
        if (s.kind == ControlKind::DefButton) SendMessageW(form, DM_SETDEFID, static_cast<WPARAM>(s.id), 0);
    }
    // Frames are drawn first so the controls inside them stay on top.
    for (const ControlSpec& s : table)
        if (s.kind == ControlKind::Frame)
            SetWindowPos(GetDlgItem(form, s.id), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
