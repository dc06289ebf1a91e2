#pragma once
// A form's controls as a table: kind, ID, place and size in twips. Every control is a standard
// control with a stable ID, so screen readers and UI automation can read and press it.
#include <windows.h>

#include <vector>

enum class ControlKind {
    Button,        // push button
    DefButton,     // default push button (Enter)
    Label,         // static text, left, word wrap
    LabelRight,    // static text, right aligned
    LabelCenter,   // static text, centred
    Edit,          // single-line text box
    EditMulti,     // multi-line read-only text box, words wrapped, vertical scroll bar (a horizontal one
                   // would always show: the edit control keeps it, disabled, when nothing is wider)
    CheckBox,
    Frame,         // group box
    Image,         // static icon/bitmap holder
    Picture,       // picture box the form draws into
    ListBox,
    DropDown,      // drop-down list (combo box)
};

struct ControlSpec {
    const wchar_t* name;  // the control's name, also its accessible name until a text is set
    ControlKind kind;
    int id;
    int x, y, w, h;       // twips, relative to the client area (or to `frame` when that is set)
    DWORD extraStyle = 0;
    int frame = 0;        // id of the frame it sits in, 0 for the form
};

// Where the twips of a control are counted from: its frame's corner, or the client area's.
POINT FrameOrigin(const std::vector<ControlSpec>& table, int id);
// Creates the table's controls on the form at that DPI, all with the form's font `font`.
void CreateControls(HWND form, const std::vector<ControlSpec>& table, int dpi, HFONT font);
