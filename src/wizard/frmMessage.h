#pragma once
// frmMessage: a small window without buttons or caption that tells the user to wait.
#include <windows.h>

#include <string>

#include "ui/Form.h"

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
