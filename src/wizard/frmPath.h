#pragma once
// frmPath: lets the user type or pick another destination directory.
#include <string>
#include <vector>

#include "ui/Form.h"
#include "platform/Scoped.h"

// The entries of the directory list: the ancestors of a directory from its root down (opened
// folders), then its subdirectories. Pure, so the listing rule can be checked without a window.
struct DirListEntry {
    std::wstring text;  // what the list shows
    std::wstring path;  // the directory it opens (no trailing backslash except at a root)
    int level;          // indentation
    bool open;          // an ancestor or the directory itself
};
std::vector<DirListEntry> BuildDirList(const std::wstring& path, const std::vector<std::wstring>& subdirs);
// The root of a path ("C:\" or "\\server\share\"), or empty when it has none.
std::wstring PathRoot(const std::wstring& path);
// How the drive list shows a drive: "c:" and, when there is one, " [label]".
std::wstring DriveListText(wchar_t letter, const std::wstring& label);

class frmPath : public Form {
public:
    // Opens at `current`, the destination the run has so far; by default the run's own.
    explicit frmPath(std::wstring current);
    frmPath();
    ~frmPath() override;

    // The directory accepted by OK, with a trailing backslash; empty when the dialog was cancelled.
    const std::wstring& AcceptedPath() const { return accepted_; }
    // The directory the list shows (the list's path).
    const std::wstring& DirPath() const { return dirPath_; }

    static constexpr int kDesignWidth = 5952;
    static constexpr int kDesignHeight = 4704;
    static constexpr int kMaxPathChars = 240;

protected:
    void Form_Load() override;
    void RouteCommand(int id, int code) override;
    bool Form_QueryUnload() override;
    bool RouteMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
    void cmdOK_Click();
    void cmdCancel_Click();
    void dirDirs_Change();
    void drvDrives_Change();
    // Points the directory list at a directory; false (and nothing changes) when it cannot be listed.
    bool SetDirPath(const std::wstring& path);
    // Opens the entry under the selection (also Enter in the list).
    void dirDirs_DblClick();
    void FillDrives();
    bool SelectDrive(const std::wstring& drive);
    std::wstring SelectedDrive() const;
    void FillFiles(const std::wstring& dir);
    void DrawDirItem(const DRAWITEMSTRUCT& item);
    void FocusPath();

    std::wstring current_;
    std::wstring accepted_;
    std::wstring dirPath_;
    std::vector<DirListEntry> dirEntries_;
    std::vector<wchar_t> driveLetters_;
    int shownDrive_ = -1;  // the entry of the drive list the directory list belongs to
    ScopedIcon folderClosed_;
    ScopedIcon folderOpen_;
};
