#pragma once
// Fonts live for the whole run: a small cache keyed by face, size, weight and DPI, never freed early,
// so a control never holds a deleted font.
#include <windows.h>
#include <string>

HFONT CachedFont(const std::wstring& name, double points, bool bold, bool italic, int dpi);
// The font a form was given (used to measure its caption and texts); nullptr when none was set.
void SetFormFont(HWND form, HFONT font);
HFONT GetFormFont(HWND form);
