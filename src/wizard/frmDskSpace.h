#pragma once
// frmDskSpace: the drives that lack free space, with install-now, change-drive and exit.
#include <string>
#include <vector>

#include "wizard/Dialogs.h"
#include "wizard/PaintedForm.h"

// A byte count as the dialog shows it in kilobytes: bytes / 1024 rounded to a whole number (halves away
// from zero), at least one digit, no thousands separator, then " K". A value that rounds to zero is
// "0 K", never "-0 K".
std::wstring FormatKilobytes(double bytes);

class frmDskSpace : public PaintedForm {
public:
    frmDskSpace();

    static constexpr int kDesignWidth = 5364;
    static constexpr int kDesignHeight = 2592;
    // The button the user chose the dialog's end with.
    SpaceChoice Choice() const { return choice_; }

protected:
    void Form_Load() override;
    void RouteCommand(int id, int code) override;
    bool Form_QueryUnload() override;

private:
    void cmdInstall_Click();
    void cmdChgDrv_Click();
    void cmdExit_Click();
    void AddRows();
    void AddRowLabel(int templateId, int row, int topTwips, const std::wstring& text);

    SpaceChoice choice_ = SpaceChoice::None;
};
