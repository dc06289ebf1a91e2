#pragma once
// A small base for the wizard's windows: a dialog-class window (so Tab, Enter, Esc and access keys work
// as users expect) whose controls come from a table in twips and are scaled by the monitor's real DPI.
#include <windows.h>
#include <map>
#include <string>
#include <vector>

enum class ControlKind {
    Button,        // push button
    DefButton,     // default push button (Enter)
    Label,         // static text, left, word wrap
    LabelRight,    // static text, right aligned
    LabelCenter,   // static text, centred
    Edit,          // single-line text box
    EditMulti,     // multi-line read-only text box with scroll bars
    CheckBox,
    Frame,         // group box
    Image,         // static icon/bitmap holder (owner drawn by the form)
    Picture,       // picture box the form draws into
    ListBox,
    DropDown,      // drop-down list (combo box)
};

struct ControlSpec {
    const wchar_t* name;  // the control's name, also its accessible name until a text is set
    ControlKind kind;
    int id;
    int x, y, w, h;       // twips, relative to the client area (or to `frame` when that is set)
    DWORD extraStyle = 0;
    int frame = 0;        // id of the frame it sits in, 0 for the form
};

class Form {
public:
    Form(int widthTwips, int heightTwips, std::vector<ControlSpec> controls);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Creates the window hidden (Form_Load runs inside), styles: WS_CAPTION etc. given by the subclass.
    bool Load(HWND owner);
    // Shows it and runs a message loop until Unload; the owner is disabled meanwhile.
    void ShowModal();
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
    RECT ControlTwips(int id) const;               // left, top, right, bottom in client twips
    void MoveControl(int id, int x, int y, int w, int h);  // client twips (frame-relative for framed ones)
    int WidthTwips() const;                       // outer size
    int HeightTwips() const;
    int InnerWidthTwips() const;
    int InnerHeightTwips() const;
    void SetSizeTwips(int w, int h);              // outer size
    void SetInnerSizeTwips(int w, int h);         // client area size; the frame is added to it
    // Makes a word-wrapped label as tall as its text (its width stays).
    void FitLabelHeight(int id);
    // Makes a label as wide and tall as its single-line text.
    void FitLabelToText(int id);
    // Text extent in the window's font (or the control's), in twips.
    SIZE TextExtentTwips(const std::wstring& text, HWND fontSource) const;

    void SetText(int id, const std::wstring& text);
    std::wstring GetText(int id) const;
    void SetCaption(const std::wstring& text);
    void SetBold(int id, bool bold);
    void SetFontOf(int id, const std::wstring& name, double points, bool bold);

    // Shapes drawn by the form itself, in client twips.
    struct Shape {
        RECT twips;
        int borderPixels;
        bool rounded;
        bool visible;
    };
    std::vector<Shape>& Shapes() { return shapes_; }

protected:
    // The window style of the form; the default is a fixed dialog with a caption and a close box.
    virtual DWORD WindowStyle() const { return WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME; }
    virtual DWORD WindowExStyle() const { return WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT; }
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void OnCommand(int id, int code) {}
    // A close request that the program did not make (close box, Alt+F4, the system). Return true to cancel it.
    virtual bool Form_QueryUnload() { return false; }
    virtual void OnTimer(UINT_PTR id) {}
    virtual void OnPaint(HDC dc) {}
    // Any other message; return true when handled (then *result is returned).
    virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) { return false; }

    HWND hwnd_ = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR Route(UINT msg, WPARAM wp, LPARAM lp);
    void CreateControls();
    void PaintShapes(HDC dc);
    // Enables the windows ShowModal disabled and, while `closing` is the active window, activates the
    // window that was active before it (else the owner) with the focus where it was.
    void ReleaseOwners(HWND closing);

    int widthTwips_, heightTwips_;
    std::vector<ControlSpec> controls_;
    std::vector<Shape> shapes_;
    HWND owner_ = nullptr;
    bool modal_ = false;
    bool activated_ = false;
    std::vector<HWND> disabled_;
    HWND returnTo_ = nullptr;
    HWND returnFocus_ = nullptr;
    mutable std::map<int, HWND> items_;
};
