#pragma once
// An in-memory dialog template, so the test app needs no resource script and can use the shared IDs.
#include <windows.h>

#include <vector>

class DialogTemplate {
public:
    DialogTemplate(const wchar_t* caption, DWORD style, short cx, short cy) {
        Dword(style | DS_SETFONT);
        Dword(0);            // extended style
        words_.push_back(0); // item count, patched by Add
        Short(0);
        Short(0);
        Short(cx);
        Short(cy);
        words_.push_back(0);  // no menu
        words_.push_back(0);  // default class
        String(caption);
        words_.push_back(8);  // point size
        String(L"MS Shell Dlg");
    }

    enum Kind : WORD { kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kComboBox = 0x85 };

    void Add(Kind kind, const wchar_t* text, int id, DWORD style, short x, short y, short cx, short cy) {
        if (words_.size() % 2)
            words_.push_back(0);  // items start on a DWORD boundary
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        Short(x);
        Short(y);
        Short(cx);
        Short(cy);
        words_.push_back(static_cast<WORD>(id));
        words_.push_back(0xFFFF);
        words_.push_back(kind);
        String(text);
        words_.push_back(0);  // no creation data
        ++words_[4];
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Dword(DWORD v) {
        words_.push_back(LOWORD(v));
        words_.push_back(HIWORD(v));
    }
    void Short(short v) { words_.push_back(static_cast<WORD>(v)); }
    void String(const wchar_t* s) {
        while (*s)
            words_.push_back(static_cast<WORD>(*s++));
        words_.push_back(0);
    }
    std::vector<WORD> words_;
};
