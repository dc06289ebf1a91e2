#pragma once
#include <string>

// The end-of-text rules of the agreement dialog, free of any window so they can be checked directly.
namespace eula {
// The lines the box shows in full: the height of its formatting area over the height of one line of
// its font (both in pixels, as the box itself lays the text out).
int VisibleLines(int areaHeight, int lineHeight);
// The position of the last character that shows something (not a blank or a line break), or -1.
int LastShownCharacter(const std::wstring& text);
// The end has been read when the last line with text lies within the lines shown from the first
// visible one on.
bool LastLineInView(int firstVisibleLine, int lastTextLine, int visibleLines);
// Decodes an agreement file: UTF-16LE or UTF-8 with a byte order mark, otherwise the ANSI code page;
// each line (ended by CR LF, CR or LF) followed by CR LF.
std::wstring DecodeAgreement(const std::string& bytes);
}  // namespace eula
