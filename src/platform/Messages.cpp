#include "platform/Messages.h"

#include "platform/MousePointer.h"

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

}  // namespace

void SetMessageSeam(MessageSeam* seam) { g_seam = seam ? seam : &g_realSeam; }

int ShowMessage(const std::wstring& text, int style, const std::wstring& title) {
    HCURSOR remembered = CurrentPointer() ? CurrentPointer() : LoadCursorW(nullptr, IDC_ARROW);
    ApplyPointer(LoadCursorW(nullptr, IDC_ARROW));
    int answer = g_seam->Ask(BoxKind::Message, text, style, title);
    ApplyPointer(remembered);
    return answer;
}

int ShowPlainMessageBox(const std::wstring& text, int style, const std::wstring& title) {
    return g_seam->Ask(BoxKind::Plain, text, style, title);
}

void DefaultBeep() { g_seam->Beep(); }
