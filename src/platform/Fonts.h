#pragma once
// Fonts live for the whole run: a small cache keyed by face, size, weight and DPI, never freed early,
// so a control never holds a deleted font.
#include <windows.h>
#include <string>

HFONT CachedFont(const std::wstring& name, double points, bool bold, bool italic, int dpi);
// The font a form was given (used to measure its caption and texts); nullptr when none was set.
void SetFormFont(HWND form, HFONT font);
HFONT GetFormFont(HWND form);

// Whether a bold font draws with less ink than a bold face has: a face may draw its bold with the
// regular outlines at some pixel sizes (Wine's Tahoma from 13 pixels up, that is at 8 points from
// 120 DPI on), so that a bold heading looks like the text around it. False for a font that is not
// bold; the answer is kept for each font.
bool BoldDrawsAsRegular(HFONT font);

// Whether a font family of that name is installed; a family that merely stands in for the name does
// not count.
bool IsFontInstalled(const std::wstring& name);

// What a font is, in the terms the run sets fonts in. A window that was never given a font (nullptr)
// draws with the system's GUI font; a font that cannot be read counts as MS Sans Serif 8.
struct FontParts {
    std::wstring name;
    double points;
    bool bold;
    bool italic;
};
FontParts DescribeFont(HFONT font, int dpi);

// The font a control draws with (nullptr: the system's), and giving it another, redrawn at once.
HFONT WindowFont(HWND window);
void SetWindowFont(HWND window, HFONT font);
