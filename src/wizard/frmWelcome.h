#pragma once
// frmWelcome: the greeting shown once after the language is chosen; OK goes on, Exit asks to quit.
#include "wizard/PaintedForm.h"
#include "platform/Scoped.h"

class frmWelcome : public PaintedForm {
public:
    frmWelcome();
    ~frmWelcome() override;

    // Inner size of the design, in twips.
    static constexpr int kDesignWidth = 6432;
    static constexpr int kDesignHeight = 2460;

protected:
    void Form_Load() override;
    void RouteCommand(int id, int code) override;
    bool Form_QueryUnload() override;

private:
    void cmdOK_Click();
    void cmdExit_Click();
    // Keeps long texts inside the frame: what lies below a label that grew moves down with it.
    void MakeRoomForTexts();
    void CentreFrameAndButtons();

    ScopedIcon icon_;
};
