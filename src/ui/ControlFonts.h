#pragma once
// Fonts of single controls beside the form's own (the bold labels, the agreement box, the language
// buttons), from the run's font cache at the form's DPI.
#include <windows.h>

#include <string>

void SetControlFont(HWND control, const std::wstring& name, double points, bool bold, int dpi);
// The control's own font, bold or not.
void SetControlBold(HWND control, bool bold, int dpi);
