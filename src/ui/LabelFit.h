#pragma once
// Labels sized to their texts, and the room a form makes for a text longer than its design.
#include <windows.h>

#include <functional>
#include <string>

class Form;

// Labels of the wizard dialogs that wrap their text or align it right. The substitutes Wine uses for
// the dialog fonts draw some scripts (Cyrillic most of all) a few pixels wider than they measure
// them, which cut the last letters off full lines. Such labels paint their own text a little short of
// the right edge; their window text stays as it is, for screen readers and automation.
void PaintLabelWithMargin(HWND label);
// Makes such a word-wrapped label as tall as its text wrapped the way it is painted (its width stays).
void FitWrappedLabelHeight(HWND label);

// A path that `fits` refuses loses the middle of its directory part: its start and its last folder,
// with the file name after it, stay whole ("E:\Programme\...\Kestroval\" for a directory), since
// the last folder is what tells one installation from another. When even that is too long, only the
// end is kept.
std::wstring ShortenPathInMiddle(const std::wstring& path, const std::function<bool(const std::wstring&)>& fits);
// A single-line label that shows a path: its window text stays the whole path, it paints the path
// shortened in the middle to its width.
void PaintPathShortenedInMiddle(HWND label);

// Whether a label sized to its single line keeps room at its right for ink beyond the measured text.
enum class InkRoom { None, Kept };
// Makes a single-line label as wide and as tall as its text (plus two pixels, and the ink room).
void FitSingleLineLabel(HWND label, InkRoom room);

// The rectangle `text` needs in `label`, broken into lines of `width` pixels the way the label breaks
// them, measured on `dc` with the label's font.
RECT MeasureLabelText(HDC dc, HWND label, const std::wstring& text, int width);
// The height in pixels of a line of the control's font.
int LineHeightPixels(HWND control);
// Text extent in the form's font, in twips.
SIZE TextExtentTwips(const Form& form, const std::wstring& text);

// A text that wrapped to more lines than the design has room for: every control at or below the top
// of `belowId` moves down so that `gap` twips stay free under `labelId`, and the form grows by as
// much. Returns how far they moved (0 when the text fits).
int MakeRoomUnder(Form& form, int labelId, int belowId, int gap);
