#pragma once
// frmResult: how the run ended when there is a list of files to show (files not updated, files an undo
// could not put back): the message, every file in a scrolling list, what to do about them, and OK.
#include <windows.h>

#include <string>

#include "ui/Form.h"
#include "runstate/Messages.h"

class frmResult : public Form {
public:
    explicit frmResult(const ResultBox& box);

    // The inner width it takes where the screen has room, in twips.
    static constexpr int kDesignWidth = 8400;
    static constexpr int kDesignHeight = 4200;
    // The list shows at most this many lines at once, and keeps at least this many on a small screen.
    static constexpr int kMostRows = 16;
    static constexpr int kFewestRows = 3;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void RouteCommand(int id, int code) override;

private:
    // Sizes the window to its texts, with a list of `rows` lines; returns the outer height in pixels.
    int LayOut(int rows);

    ResultBox box_;
};
