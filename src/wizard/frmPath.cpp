// frmPath: a typed path, a directory list, a drive list and the programs of the chosen directory.
#include "wizard/frmPath.h"

#include <shellapi.h>

#include <algorithm>

#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "ui/LabelFit.h"
#include "runstate/RunContext.h"
#include "install/DestDirs.h"
#include "platform/CaseRules.h"
#include "platform/DialogPlacement.h"
#include "platform/DirList.h"
#include "runstate/Messages.h"
#include "platform/Paths.h"
#include "platform/Scoped.h"
#include "text/Text.h"

namespace {

// The change handlers of the two lists call each other through the lists; each ignores a change that
// arrives while it runs.
bool g_inDirChange = false;
bool g_inDriveChange = false;
// The last drive that could be read, to go back to when another cannot; it outlives the dialog.
struct LastGoodDrive {
    std::wstring drive;
};
std::wstring& LastGoodDriveOfRun() { return PerRun<LastGoodDrive>().drive; }

class Reentry {
public:
    explicit Reentry(bool& flag) : flag_(flag) { flag_ = true; }
    ~Reentry() { flag_ = false; }
    Reentry(const Reentry&) = delete;
    Reentry& operator=(const Reentry&) = delete;

private:
    bool& flag_;
};

// Least room between the prompt and the label under it.
constexpr int kTextGap = 60;

bool IsDotEntry(const wchar_t* name) { return lstrcmpW(name, L".") == 0 || lstrcmpW(name, L"..") == 0; }

std::wstring WithSeparator(const std::wstring& dir) {
    return !dir.empty() && dir.back() == L'\\' ? dir : dir + L'\\';
}

// The full form of a path as the directory list keeps it: no trailing backslash except at a root.
std::wstring NormalisedDir(const std::wstring& path) {
    if (path.empty()) return {};
    wchar_t buf[MAX_PATH * 2];
    DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(std::size(buf)), buf, nullptr);
    if (n == 0 || n >= std::size(buf)) return {};
    std::wstring full(buf, n);
    std::wstring root = PathRoot(full);
    while (full.size() > root.size() && !full.empty() && full.back() == L'\\') full.pop_back();
    return full;
}

// The subdirectories of a directory; false when it cannot be listed at all.
bool ListSubdirs(const std::wstring& dir, std::vector<std::wstring>& out) {
    DWORD attributes = GetFileAttributesW(dir.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    DWORD error = ForEachEntry(WithSeparator(dir), L"*", [&](const DirEntry& e) {
        if (e.IsDirectory() && !IsDotEntry(e.name)) out.push_back(e.name);
        return true;
    });
    // An empty drive root has no entries at all; anything else means the directory is unusable.
    return error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND;
}

bool LessNoCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN;
}

HICON FolderIcon(bool open) {
    SHFILEINFOW info{};
    UINT flags = SHGFI_USEFILEATTRIBUTES | SHGFI_ICON | SHGFI_SMALLICON | (open ? SHGFI_OPENICON : 0);
    if (!SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, flags)) return nullptr;
    return info.hIcon;
}

}  // namespace

std::wstring PathRoot(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2) + L'\\';
    std::wstring share;
    if (IsUncPath(path) && GetUncShareRoot(path, share)) return WithSeparator(share);
    return {};
}

std::vector<DirListEntry> BuildDirList(const std::wstring& path, const std::vector<std::wstring>& subdirs) {
    std::vector<DirListEntry> entries;
    std::wstring root = PathRoot(path);
    if (root.empty()) return entries;
    std::wstring rootText = root;
    if (root.size() == 3) rootText[0] = static_cast<wchar_t>(towlower(rootText[0]));
    entries.push_back({rootText, root, 0, true});
    std::wstring walked = root;
    int level = 1;
    size_t pos = root.size();
    while (pos < path.size()) {
        size_t end = path.find(L'\\', pos);
        if (end == std::wstring::npos) end = path.size();
        if (end > pos) {
            std::wstring name = path.substr(pos, end - pos);
            walked = WithSeparator(walked) + name;
            entries.push_back({name, walked, level++, true});
        }
        pos = end + 1;
    }
    std::vector<std::wstring> sorted = subdirs;
    std::sort(sorted.begin(), sorted.end(), LessNoCase);
    for (const std::wstring& name : sorted) entries.push_back({name, WithSeparator(walked) + name, level, false});
    return entries;
}

std::wstring DriveListText(wchar_t letter, const std::wstring& label) {
    std::wstring text;
    text += static_cast<wchar_t>(towlower(letter));
    text += L':';
    if (!label.empty()) text += L" [" + label + L"]";
    return text;
}

frmPath::frmPath() : frmPath(Run().destination.InstallDir) {}

frmPath::frmPath(std::wstring current)
    : Form(kDesignWidth, kDesignHeight,
           // Tab order is the order of this table: the boxes from top to bottom, then the buttons.
           {
               {L"lblPrompt", ControlKind::Label, IDC_PATH_LBLPROMPT, 204, 204, 5532, 255},
               {L"lblPath", ControlKind::Label, IDC_PATH_LBLPATH, 210, 750, 1000, 255},
               {L"txtPath", ControlKind::Edit, IDC_PATH_TXTPATH, 204, 1056, 5532, 288},
               {L"lblDirs", ControlKind::Label, IDC_PATH_LBLDIRS, 210, 1590, 1000, 255},
               {L"dirDirs", ControlKind::ListBox, IDC_PATH_DIRS, 204, 1896, 3510, 1605,
                LBS_OWNERDRAWFIXED | LBS_HASSTRINGS},
               {L"lblDrives", ControlKind::Label, IDC_PATH_LBLDRIVES, 210, 3870, 1000, 255},
               {L"drvDrives", ControlKind::DropDown, IDC_PATH_DRIVES, 216, 4140, 3510, 315},
               {L"cmdOK", ControlKind::DefButton, IDC_PATH_OK, 4170, 1890, 1560, 420},
               {L"cmdCancel", ControlKind::Button, IDC_PATH_CANCEL, 4170, 2640, 1560, 420},
               {L"File1", ControlKind::ListBox, IDC_PATH_FILES, 4176, 3360, 1560, 840},
           }),
      current_(std::move(current)) {}

frmPath::~frmPath() {
    Unload();
}

void frmPath::Form_Load() {
    ScopedHourglass busy;
    ApplyLanguageFont(hwnd_);
    SetInnerSizeTwips(kDesignWidth, kDesignHeight);

    SetTexts({{IDC_PATH_LBLPROMPT, L"resDESTPROMPT"},
              {IDC_PATH_LBLPATH, L"resLBLPATH"},
              {IDC_PATH_LBLDIRS, L"resLBLDIRS"},
              {IDC_PATH_OK, L"resBTNOK"},
              {IDC_PATH_CANCEL, L"resBTNCANCEL"},
              {IDC_PATH_LBLDRIVES, L"resLBLDRIVES"},
              {kFormCaption, L"resCHANGEDIR"}},
             LookupText);
    // These labels carry the access keys of the boxes that follow them.
    for (int id : {IDC_PATH_LBLPATH, IDC_PATH_LBLDIRS, IDC_PATH_LBLDRIVES}) {
        HWND label = Item(id);
        SetWindowLongPtrW(label, GWL_STYLE, GetWindowLongPtrW(label, GWL_STYLE) & ~static_cast<LONG_PTR>(SS_NOPREFIX));
        FitSingleLineLabel(label, InkRoom::Kept);
    }
    // The program list only shows what the chosen directory holds: Tab passes it by (the mouse still
    // scrolls it).
    HWND files = Item(IDC_PATH_FILES);
    SetWindowLongPtrW(files, GWL_STYLE, GetWindowLongPtrW(files, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_TABSTOP));
    PaintLabelWithMargin(Item(IDC_PATH_LBLPROMPT));
    FitWrappedLabelHeight(Item(IDC_PATH_LBLPROMPT));
    // A prompt of more lines than the design has room for pushes everything below it down.
    MakeRoomUnder(*this, IDC_PATH_LBLPROMPT, IDC_PATH_LBLPATH, kTextGap);
    SendMessageW(Item(IDC_PATH_TXTPATH), EM_SETLIMITTEXT, kMaxPathChars, 0);

    folderClosed_ = ScopedIcon(FolderIcon(false));
    folderOpen_ = ScopedIcon(FolderIcon(true));
    HWND dirs = Item(IDC_PATH_DIRS);
    int itemHeight = std::max<int>(LineHeightPixels(dirs), GetSystemMetrics(SM_CYSMICON)) + 2;
    SendMessageW(dirs, LB_SETITEMHEIGHT, 0, itemHeight);

    FillDrives();
    // The list opens at the destination; failing that, at the root of its drive, and failing that, at
    // the root of the drive the utility runs from.
    bool shown = SetDirPath(current_);
    if (!shown && current_.size() > 1 && current_[1] == L':') shown = SetDirPath(current_.substr(0, 2) + L"\\");
    if (!shown) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        SetDirPath(std::wstring(self).substr(0, 3));
    }
    SetText(IDC_PATH_TXTPATH, current_);
    if (SelectDrive(dirPath_.substr(0, std::min<size_t>(2, dirPath_.size())))) drvDrives_Change();

    busy.End();
    CenterDialog(hwnd_);
    FocusPath();
}

void frmPath::FocusPath() {
    // Moving the focus like the Tab key does also selects the whole text.
    SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_PATH_TXTPATH)), TRUE);
    SendMessageW(Item(IDC_PATH_TXTPATH), EM_SETSEL, 0, -1);
}

bool frmPath::SetDirPath(const std::wstring& path) {
    std::wstring full = NormalisedDir(path);
    std::vector<std::wstring> subdirs;
    if (full.empty() || PathRoot(full).empty() || !ListSubdirs(full, subdirs)) {
        SetLastError(0);
        return false;
    }
    if (!dirPath_.empty() && EqualsNoCase(full, dirPath_)) return true;
    dirPath_ = full;
    dirEntries_ = BuildDirList(full, subdirs);
    HWND list = Item(IDC_PATH_DIRS);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    int current = 0;
    for (size_t i = 0; i < dirEntries_.size(); ++i) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(dirEntries_[i].text.c_str()));
        if (dirEntries_[i].open) current = static_cast<int>(i);
    }
    SendMessageW(list, LB_SETCURSEL, current, 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    dirDirs_Change();
    return true;
}

void frmPath::dirDirs_DblClick() {
    LRESULT index = SendMessageW(Item(IDC_PATH_DIRS), LB_GETCURSEL, 0, 0);
    if (index < 0 || static_cast<size_t>(index) >= dirEntries_.size()) return;
    // Copied: a successful change rebuilds the entries.
    std::wstring path = dirEntries_[static_cast<size_t>(index)].path;
    SetDirPath(path);
}

void frmPath::dirDirs_Change() {
    if (g_inDirChange) return;
    Reentry guard(g_inDirChange);
    if (!SetCurrentDirectoryW(dirPath_.c_str())) {
        SetLastError(0);
        return;
    }
    SetText(IDC_PATH_TXTPATH, dirPath_);
    SelectDrive(dirPath_.substr(0, 2));
    FillFiles(dirPath_);
}

void frmPath::drvDrives_Change() {
    if (g_inDriveChange) return;
    Reentry guard(g_inDriveChange);
    std::wstring drive = SelectedDrive();
    if (drive.empty()) return;
    std::wstring caption(static_cast<size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
    caption.resize(static_cast<size_t>(GetWindowTextW(hwnd_, caption.data(), static_cast<int>(caption.size()))));
    if (CheckDriveReadable(drive, caption)) {
        LastGoodDriveOfRun() = drive;
        // "c:" stands for the drive's current directory, as the platform keeps one per drive.
        if (!SetDirPath(drive)) SetDirPath(drive + L"\\");
    } else if (!LastGoodDriveOfRun().empty()) {
        SelectDrive(LastGoodDriveOfRun());
    }
}

void frmPath::FillDrives() {
    HWND combo = Item(IDC_PATH_DRIVES);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    driveLetters_.clear();
    // No "insert a disc" box from the system while the labels are read.
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        wchar_t letter = static_cast<wchar_t>(L'A' + i);
        std::wstring root = std::wstring(1, letter) + L":\\";
        UINT type = GetDriveTypeW(root.c_str());
        std::wstring label;
        // Removable drives are left alone: reading them would wake a floppy drive up.
        if (type == DRIVE_FIXED || type == DRIVE_REMOTE || type == DRIVE_RAMDISK || type == DRIVE_CDROM) {
            wchar_t name[MAX_PATH + 1] = {};
            if (GetVolumeInformationW(root.c_str(), name, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
                label = name;
        }
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DriveListText(letter, label).c_str()));
        driveLetters_.push_back(letter);
    }
    SetErrorMode(oldMode);
    SetLastError(0);
}

bool frmPath::SelectDrive(const std::wstring& drive) {
    if (drive.size() < 2 || drive[1] != L':') return false;
    wchar_t wanted = static_cast<wchar_t>(towupper(drive[0]));
    for (size_t i = 0; i < driveLetters_.size(); ++i)
        if (driveLetters_[i] == wanted) {
            SendMessageW(Item(IDC_PATH_DRIVES), CB_SETCURSEL, i, 0);
            shownDrive_ = static_cast<int>(i);
            return true;
        }
    return false;
}

std::wstring frmPath::SelectedDrive() const {
    LRESULT index = SendMessageW(Item(IDC_PATH_DRIVES), CB_GETCURSEL, 0, 0);
    if (index < 0 || static_cast<size_t>(index) >= driveLetters_.size()) return {};
    return std::wstring(1, static_cast<wchar_t>(towlower(driveLetters_[static_cast<size_t>(index)]))) + L':';
}

void frmPath::FillFiles(const std::wstring& dir) {
    HWND list = Item(IDC_PATH_FILES);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::wstring> names;
    ForEachEntry(WithSeparator(dir), L"*.exe", [&](const DirEntry& e) {
        // The pattern also matches through short names; only real .exe names count.
        if (!e.IsDirectory() && EqualsNoCase(GetFileExtension(e.name), L"exe")) names.push_back(e.name);
        return true;
    });
    SetLastError(0);
    std::sort(names.begin(), names.end(), LessNoCase);
    for (const std::wstring& name : names) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

void frmPath::DrawDirItem(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT rc = item.rcItem;
    if (item.itemID == static_cast<UINT>(-1)) {
        if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &rc);
        return;
    }
    if (item.itemID >= dirEntries_.size()) return;
    const DirListEntry& e = dirEntries_[item.itemID];
    bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &rc, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    int icon = GetSystemMetrics(SM_CXSMICON);
    int x = rc.left + 2 + e.level * (icon * 3 / 4);
    HICON glyph = e.open ? folderOpen_.Get() : folderClosed_.Get();
    if (glyph) DrawIconEx(dc, x, rc.top + (rc.bottom - rc.top - icon) / 2, glyph, icon, icon, 0, nullptr, DI_NORMAL);
    ScopedSelect font(dc, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text{x + icon + 3, rc.top, rc.right - 2, rc.bottom};
    DrawTextW(dc, e.text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &rc);
}

bool frmPath::RouteMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    if (msg != WM_DRAWITEM || wp != IDC_PATH_DIRS) return false;
    DrawDirItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    *result = TRUE;
    return true;
}

void frmPath::RouteCommand(int id, int code) {
    switch (id) {
    case IDC_PATH_OK:
    case IDOK:
        if (code != BN_CLICKED) return;
        // Enter in the directory list opens the selected directory, as a double click does.
        if (GetFocus() == Item(IDC_PATH_DIRS)) {
            LRESULT index = SendMessageW(Item(IDC_PATH_DIRS), LB_GETCURSEL, 0, 0);
            if (index >= 0 && static_cast<size_t>(index) < dirEntries_.size() &&
                !EqualsNoCase(dirEntries_[static_cast<size_t>(index)].path, dirPath_)) {
                dirDirs_DblClick();
                return;
            }
        }
        cmdOK_Click();
        return;
    case IDC_PATH_CANCEL:
    case IDCANCEL:
        if (code == BN_CLICKED) cmdCancel_Click();
        return;
    case IDC_PATH_DIRS:
        if (code == LBN_DBLCLK) dirDirs_DblClick();
        return;
    case IDC_PATH_DRIVES: {
        HWND combo = Item(IDC_PATH_DRIVES);
        // While the list is open the arrow keys only browse it; the choice counts when it closes.
        if (code == CBN_SELCHANGE && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) return;
        if (code == CBN_SELCHANGE ||
            (code == CBN_CLOSEUP && SendMessageW(combo, CB_GETCURSEL, 0, 0) != shownDrive_)) {
            shownDrive_ = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
            drvDrives_Change();
        }
        return;
    }
    }
}

void frmPath::cmdOK_Click() {
    const RunContext& c = Run();
    ScopedHourglass busy;
    std::wstring path = ValidateDirectory(GetText(IDC_PATH_TXTPATH));
    if (path.empty()) {
        FocusPath();
        return;
    }
    if (!EqualsNoCase(path, current_)) {
        if (!IsDirectoryPresent(path)) {
            std::wstring question = FormatText(L"resDESTDIR") + c.settings.LFLF + path + c.settings.LFLF + FormatText(L"resCREATE");
            if (ShowMessage(question, kStyleYesNo | kIconQuestion, c.settings.SetupTitle) == kAnswerNo) {
                FocusPath();
                return;
            }
        }
        if (!CheckNotInSourceDir(path)) {
            FocusPath();
            return;
        }
    }
    accepted_ = path;
    Unload();
}

void frmPath::cmdCancel_Click() {
    accepted_.clear();
    Unload();
}

// Closing the window is a cancel; it never asks to quit the update.
bool frmPath::Form_QueryUnload() {
    accepted_.clear();
    return false;
}

std::wstring ChooseDestination(const std::wstring& current) {
    HWND owner = GetActiveWindow();
    if (!owner) owner = Run().windows.MainWindow;
    frmPath form(current);
    // A dialog that cannot be shown chooses nothing.
    if (!form.ShowModal(owner)) return std::wstring();
    return form.AcceptedPath();
}
