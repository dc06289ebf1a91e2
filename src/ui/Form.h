#pragma once
// A small base for the wizard's windows: a dialog-class window (so Tab, Enter, Esc and access keys work
// as users expect) whose controls come from a table in twips and are scaled by the monitor's real DPI.
#include <windows.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "ui/ControlTable.h"
#include "ui/ModalOwners.h"

// One row of a form's texts: a control and the language key its text is looked up with.
struct ControlText {
    int id;
    const wchar_t* key;
};
// The row that gives the form's own caption.
constexpr int kFormCaption = 0;
using TextLookup = std::wstring (*)(const std::wstring& key);

class Form {
public:
    Form(int widthTwips, int heightTwips, std::vector<ControlSpec> controls);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Creates the window hidden (Form_Load runs inside).
    bool Load(HWND owner);
    // Loads it owned by `owner` and runs a message loop until Unload, the other windows of the run
    // disabled meanwhile; false when it could not be loaded.
    bool ShowModal(HWND owner);
    void ShowModeless();
    // Programmatic close: no Form_QueryUnload.
    void Unload();
    bool IsLoaded() const { return hwnd_ != nullptr; }
    HWND Hwnd() const { return hwnd_; }
    HWND Item(int id) const;

    // Geometry in twips.
    int Dpi() const;
    int Px(int twips) const;
    int Tw(int pixels) const;
    RECT ControlTwips(int id) const;                       // left, top, right, bottom in client twips
    void MoveControl(int id, int x, int y, int w, int h);  // client twips (frame-relative for framed ones)
    int WidthTwips() const;                                // outer size
    int HeightTwips() const;
    int InnerWidthTwips() const;
    int InnerHeightTwips() const;
    void SetSizeTwips(int w, int h);       // outer size
    void SetInnerSizeTwips(int w, int h);  // client area; the platform adds this window's frame at its DPI

    void SetText(int id, const std::wstring& text);
    std::wstring GetText(int id) const;
    void SetCaption(const std::wstring& text);
    // Each row's control (or the caption) gets the text of its key.
    void SetTexts(std::initializer_list<ControlText> texts, TextLookup lookup);

protected:
    // The window style of the form; the default is a fixed dialog with a caption and a close box.
    virtual DWORD WindowStyle() const { return WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME; }
    virtual DWORD WindowExStyle() const { return WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT; }
    virtual void Form_Load() {}
    // The first activation, once the form is on screen.
    virtual void Form_Activate() {}
    // A close request that the program did not make (close box, Alt+F4, the system). True cancels it.
    virtual bool Form_QueryUnload() { return false; }
    // The window goes while the form lives, by Unload or destroyed from outside; hwnd_ is still the
    // window. Not run when a form is destroyed with its window up (the base destructor calls no virtual
    // and only closes the window): a form whose unload step must run then unloads in its own destructor.
    virtual void Form_Unload() {}
    virtual void Form_Paint(HDC) {}
    // A control's notification, to be passed on to the handler of that control's event.
    virtual void RouteCommand(int id, int code) {}
    // Any other message; true when handled (then *result is returned).
    virtual bool RouteMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) { return false; }

    HWND hwnd_ = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR Route(UINT msg, WPARAM wp, LPARAM lp);
    SIZE OuterPixels() const;
    SIZE InnerPixels() const;
    // Lets go of the window before it goes.
    void Forget();

    int widthTwips_, heightTwips_;
    std::vector<ControlSpec> controls_;
    HWND owner_ = nullptr;
    bool modal_ = false;
    bool activated_ = false;
    ModalOwners owners_;
    mutable std::map<int, HWND> items_;
};
