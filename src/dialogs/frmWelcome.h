#pragma once
// frmWelcome: the greeting shown once after the language is chosen; OK goes on, Exit asks to quit.
#include <vector>

#include "dialogs/Form.h"
#include "dialogs/Shapes.h"

class frmWelcome : public Form {
public:
    frmWelcome();
    ~frmWelcome() override;

    // Inner size of the design, in twips.
    static constexpr int kDesignWidth = 6432;
    static constexpr int kDesignHeight = 2460;
    // shpWelcome, the frame around the icon and the texts.
    const std::vector<Shape>& Shapes() const { return shapes_; }

protected:
    void Form_Load() override;
    void RouteCommand(int id, int code) override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void Form_Paint(HDC dc) override;

private:
    void cmdOK_Click();
    void cmdExit_Click();
    // Keeps long texts inside the frame: what lies below a label that grew moves down with it.
    void MakeRoomForTexts();
    void CentreFrameAndButtons();

    std::vector<Shape> shapes_;
    HICON icon_ = nullptr;
};
