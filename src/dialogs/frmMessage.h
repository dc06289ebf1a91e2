#pragma once
// frmMessage: a small window without buttons or caption that tells the user to wait.
#include <windows.h>

#include <string>

#include "dialogs/Form.h"

class frmMessage : public Form {
public:
    frmMessage();
    // Sets the text and centres icon and text vertically in the window, which keeps its size.
    void LayOut(const std::wstring& text);

    static constexpr int kDesignWidth = 5340;
    static constexpr int kDesignHeight = 912;

protected:
    // A fixed border, no caption and no control box; a tool window stays out of the task bar.
    DWORD WindowStyle() const override { return WS_POPUP | WS_DLGFRAME; }
    DWORD WindowExStyle() const override { return WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW; }
    void Form_Load() override;
    // Only the program closes it.
    bool Form_QueryUnload() override { return true; }
};

// The wait message on screen, or nullptr.
frmMessage* CurrentWaitMessage();

// Labels of the wizard dialogs that wrap their text or align it right. The substitutes Wine uses for
// the dialog fonts draw some scripts (Cyrillic most of all) a few pixels wider than they measure
// them, which cut the last letters off full lines. Such labels paint their own text a little short of
// the right edge; their window text stays as it is, for screen readers and automation.
void PaintLabelWithMargin(HWND label);
// The room kept free at the right of such a label, in pixels.
int LabelMarginPixels(HWND label);
// Makes a word-wrapped label as tall as its text wrapped the way it is painted (its width stays).
void FitWrappedLabelHeight(HWND label);
// Makes a single-line label as wide as its text plus the same room, and as tall as the text.
void FitSingleLineLabel(HWND label);
// Moves every control of the form whose top is at or below `fromTopPx` down by `byPx` (client pixels):
// room for a text that wrapped to more lines than the design has space for.
void MoveControlsDown(HWND form, int fromTopPx, int byPx);
