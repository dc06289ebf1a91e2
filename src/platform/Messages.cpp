#include "platform/Messages.h"

#include <algorithm>

namespace {

class RealSeam : public MessageSeam {
public:
    int Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) override {
        // The box belongs to the active window of the run so it stays in front of the dialogs;
        // MB_SETFOREGROUND because the utility's own windows may be behind the shell after a long copy.
        HWND owner = GetActiveWindow();
        UINT flags = static_cast<UINT>(style) | MB_SETFOREGROUND;
        if (kind == BoxKind::Plain) flags |= MB_TASKMODAL;
        return MessageBoxW(owner, text.c_str(), title.empty() && kind == BoxKind::Plain ? nullptr : title.c_str(),
                           flags);
    }
    void Beep() override { MessageBeep(MB_OK); }
};

RealSeam g_realSeam;
MessageSeam* g_seam = &g_realSeam;
int g_hourglassDepth = 0;
HCURSOR g_currentCursor = nullptr;

void ApplyCursor(HCURSOR cursor) {
    g_currentCursor = cursor;
    SetCursor(cursor);
}

}  // namespace

void SetMessageSeam(MessageSeam* seam) { g_seam = seam ? seam : &g_realSeam; }

int ShowMessage(const std::wstring& text, int style, const std::wstring& title) {
    HCURSOR remembered = g_currentCursor ? g_currentCursor : LoadCursorW(nullptr, IDC_ARROW);
    ApplyCursor(LoadCursorW(nullptr, IDC_ARROW));
    int answer = g_seam->Ask(BoxKind::Message, text, style, title);
    ApplyCursor(remembered);
    return answer;
}

int ShowPlainMessageBox(const std::wstring& text, int style, const std::wstring& title) {
    return g_seam->Ask(BoxKind::Plain, text, style, title);
}

void DefaultBeep() { g_seam->Beep(); }

void SetMousePointer(int code) {
    if (code == 11) {
        ++g_hourglassDepth;
    } else if (code == 0) {
        g_hourglassDepth = std::max(0, g_hourglassDepth - 1);
    } else {
        ApplyCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(code)));
        return;
    }
    ApplyCursor(LoadCursorW(nullptr, g_hourglassDepth > 0 ? IDC_WAIT : IDC_ARROW));
}

int MousePointerDepth() { return g_hourglassDepth; }
