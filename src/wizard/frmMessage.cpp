// frmMessage: the wait message the driver shows around work that takes time.
#include "wizard/frmMessage.h"

#include <commctrl.h>

#include <memory>

#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "ui/LabelFit.h"
#include "runstate/RunContext.h"
#include "platform/DialogPlacement.h"
#include "text/Text.h"

namespace {
std::unique_ptr<frmMessage>& Current() {
    static std::unique_ptr<frmMessage> form;
    return form;
}
}  // namespace

frmMessage::frmMessage()
    : Form(kDesignWidth, kDesignHeight,
           {
               {L"imgMsg", ControlKind::Image, IDC_MSG_IMG, 276, 204, 384, 384},
               {L"lblMsg", ControlKind::Label, IDC_MSG_LBL, 945, 360, 4110, 255},
           }) {}

void frmMessage::Form_Load() {
    ApplyLanguageFont(hwnd_);
    SetInnerSizeTwips(kDesignWidth, kDesignHeight);
    SetCaption(L"");
    PaintLabelWithMargin(Item(IDC_MSG_LBL));
    SendMessageW(Item(IDC_MSG_IMG), STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_INFORMATION)), 0);
}

void frmMessage::LayOut(const std::wstring& text) {
    SetText(IDC_MSG_LBL, text);
    FitWrappedLabelHeight(Item(IDC_MSG_LBL));
    int inner = InnerHeightTwips();
    for (int id : {IDC_MSG_IMG, IDC_MSG_LBL}) {
        RECT r = ControlTwips(id);
        int height = r.bottom - r.top;
        MoveControl(id, r.left, (inner - height) / 2, r.right - r.left, height);
    }
}

frmMessage* CurrentWaitMessage() { return Current().get(); }

void ShowWaitMessage(const std::wstring& text) {
    CloseWaitMessage();
    auto form = std::make_unique<frmMessage>();
    if (!form->Load(Run().windows.MainWindow)) return;
    form->LayOut(text);
    CenterDialog(form->Hwnd());
    form->ShowModeless();
    RedrawWindow(form->Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Current() = std::move(form);
}

void CloseWaitMessage() { Current().reset(); }
