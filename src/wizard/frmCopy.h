#pragma once
// The copy progress dialog: the file handled last, the percentage bar, and one button to quit.
// The driver reaches it through ShowCopyDialog / CloseCopyDialog and friends (Dialogs.h).
#include <string>

#include "ui/Form.h"
#include "platform/Scoped.h"

class frmCopy : public Form {
public:
    frmCopy();
    ~frmCopy() override;
    void cmdExit_Click();
    // Shows the path in lblDestFile and paints the label at once (nothing when it already shows it).
    void ShowFile(const std::wstring& path);
    void ShowHeading(const std::wstring& text);
    std::wstring FittedPath(const std::wstring& path) const;

protected:
    void Form_Load() override;
    void RouteCommand(int id, int code) override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    bool RouteMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
    void FitClientToControls();

    std::wstring shownFile_;
    mutable ScopedMemoryDC measureDc_;
};
