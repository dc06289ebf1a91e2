#pragma once
// Whether the texts of a window fit the controls they are shown in, measured from outside the program.
//
// A font handle belongs to the process that made it: the HFONT a control returns for WM_GETFONT means
// nothing in the driver, and GetObject on it fails here. So the driver makes the font itself from what
// decides the program's font: the language file's font keys (the first of resFONTNAME,
// resFONTNAMEBACKUP1 and resFONTNAMEBACKUP2 that is installed, resFONTSIZE, resFONTBOLD) and the
// resolution of the screen, which the driver shares with the program in the same prefix. Controls the
// program sets in bold besides are named by the caller. Whether the made font is the program's is
// checked where the program sizes a label to its own text (ExpectSizedToText).
#include "KUpdate.h"

#include <set>
#include <string>

namespace kud {

class Font {
public:
    Font(const std::wstring& face, int pointSize, bool bold, int dpi);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();
    HFONT Handle() const { return font_; }
    const std::wstring& Face() const { return face_; }
    std::wstring Describe() const;

private:
    HFONT font_ = nullptr;
    std::wstring face_;
    int points_;
    bool bold_;
    int dpi_;
};

int ScreenDpi();
bool FontInstalled(const std::wstring& face);

// The face, size and weight the program gives its dialogs for this language file.
struct LanguageFontChoice {
    std::wstring face;
    int points = 8;
    bool bold = false;
    std::wstring Describe() const;
};
LanguageFontChoice LanguageFontOf(const ku::Medium& medium, const std::wstring& languageFile);

// Every visible static text, push button, check box, option button and group box of the window with a
// text: the text measured with the font (bold for the IDs in `bold`), with the control's own drawing
// style (word break, prefix, edit-control breaking), against the room the control has for it; and where
// the text lands, against the other controls, which may paint over it. Fails naming each control whose
// text does not fit or runs under another control. Texts the control shortens with an ellipsis by design are
// logged and left out.
void ExpectTextsFit(Context& ctx, HWND window, const std::wstring& what, const LanguageFontChoice& font,
                    const std::set<int>& bold = {});

// A text the control shows at another time than now, measured against it in the same way.
void ExpectTextFits(Context& ctx, HWND window, int id, const std::wstring& text, const std::wstring& what,
                    const LanguageFontChoice& font, bool bold = false);

// A label the program sized to its single-line text: its width must be the text's width as the driver
// measures it, plus the program's 2 pixels. Fails when the driver's font is not the program's.
void ExpectSizedToText(Context& ctx, HWND window, int id, const std::wstring& what, const LanguageFontChoice& font);

}  // namespace kud
