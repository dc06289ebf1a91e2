#pragma once
// frmBegin: shows the destination, offers the backup and a change of directory, and starts the update
// with its large picture button.
#include "wizard/PaintedForm.h"
#include "platform/Scoped.h"
#include "wizard/Dialogs.h"

class frmBegin : public PaintedForm {
public:
    frmBegin();
    ~frmBegin() override;

    // What the user settled, read when the dialog has closed.
    BeginChoice Choice() const { return {Destination(), skipBackup_}; }

    static constexpr int kDesignWidth = 7548;
    static constexpr int kDesignHeight = 3552;
    // y of linTopOfExitButtonIfNoDestDir: where cmdExit goes when there is no directory to show.
    static constexpr int kExitTopIfNoDestDir = 2280;

protected:
    void Form_Load() override;
    void RouteCommand(int id, int code) override;
    bool Form_QueryUnload() override;

private:
    void Check1_Click();
    void cmdChDir_Click();
    void cmdInstall_Click();
    void cmdExit_Click();
    bool BackupTicked() const;
    void AddTooltip(int id, const std::wstring& text);
    void ShowDestination(const std::wstring& dir);
    void KeepTextsApart();
    // The run's destination until the user has chosen another one here.
    std::wstring Destination() const;

    int exitTopIfNoDestDir_ = kExitTopIfNoDestDir;
    ScopedGdiObject<HBITMAP> picture_;
    HWND tooltip_ = nullptr;
    std::wstring chosenDir_;
    bool skipBackup_ = false;
};

// The picture of cmdInstall, drawn for a button of that many pixels: green (0, 255, 0) stands for the
// transparent parts and is replaced by `background`.
HBITMAP MakeInstallPicture(int width, int height, COLORREF background);
