#include "runstate/Messages.h"

#include "runstate/RunContext.h"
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
    int ShowResult(const ResultBox& box) override {
        const int answer = resultWindow_ ? resultWindow_(box) : 0;
        return answer ? answer : Ask(BoxKind::Message, FlattenedResult(box), box.icon, box.title);
    }
    void Beep() override { MessageBeep(MB_OK); }

    ResultWindow resultWindow_ = nullptr;
};

RealSeam g_realSeam;
MessageSeam* g_seam = &g_realSeam;
BeforeBox g_beforeBox = nullptr;

void BeforeAnyBox() {
    if (g_beforeBox) g_beforeBox();
}

}  // namespace

void SetMessageSeam(MessageSeam* seam) { g_seam = seam ? seam : &g_realSeam; }

void SetBeforeBox(BeforeBox before) { g_beforeBox = before; }

std::wstring FlattenedResult(const ResultBox& box) {
    const RunContext& c = Run();
    std::wstring text = box.text;
    for (const std::wstring& entry : box.list) text += c.settings.LF + entry;
    if (!box.after.empty()) text += c.settings.LFLF + box.after;
    return text;
}

void SetResultWindow(ResultWindow window) { g_realSeam.resultWindow_ = window; }

int ShowResult(const ResultBox& box) {
    HCURSOR remembered = CurrentPointer() ? CurrentPointer() : LoadCursorW(nullptr, IDC_ARROW);
    ApplyPointer(LoadCursorW(nullptr, IDC_ARROW));
    BeforeAnyBox();
    int answer = g_seam->ShowResult(box);
    ApplyPointer(remembered);
    return answer;
}

int ShowMessage(const std::wstring& text, int style, const std::wstring& title) {
    HCURSOR remembered = CurrentPointer() ? CurrentPointer() : LoadCursorW(nullptr, IDC_ARROW);
    ApplyPointer(LoadCursorW(nullptr, IDC_ARROW));
    BeforeAnyBox();
    int answer = g_seam->Ask(BoxKind::Message, text, style, title);
    ApplyPointer(remembered);
    return answer;
}

int ShowPlainMessageBox(const std::wstring& text, int style, const std::wstring& title) {
    BeforeAnyBox();
    return g_seam->Ask(BoxKind::Plain, text, style, title);
}

void DefaultBeep() { g_seam->Beep(); }
