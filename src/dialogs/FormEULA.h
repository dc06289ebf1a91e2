#pragma once
#include <string>

// The end-of-text rules of the agreement dialog, free of any window so they can be checked directly.
namespace eula {
// Line height in twips of a box font of that many points, and the lines that fit in the box.
int LineHeightTwips(double points);
int VisibleLines(int boxHeightTwips, double points);
// The last page is in view when the scroll position has passed maximum minus the visible lines.
bool LastPageInView(int scrollMax, int scrollPos, int visibleLines);
// The caret has reached the last 120 characters of the text.
bool CaretNearEnd(int caret, int textLength);
// Decodes an agreement file: UTF-16LE or UTF-8 with a byte order mark, otherwise the ANSI code page;
// each line (ended by CR LF, CR or LF) followed by CR LF.
std::wstring DecodeAgreement(const std::string& bytes);
}  // namespace eula
