#include "platform/WindowOps.h"

#include "platform/CaseRules.h"

namespace {

struct CaptionSearch {
    std::wstring prefix;
    HWND found = nullptr;
};

BOOL CALLBACK MatchCaptionPrefix(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<CaptionSearch*>(param);
    int length = GetWindowTextLengthW(window);
    if (length < static_cast<int>(search->prefix.size())) return TRUE;
    std::wstring caption(static_cast<size_t>(length) + 1, L'\0');
    caption.resize(static_cast<size_t>(GetWindowTextW(window, caption.data(), length + 1)));
    if (caption.size() >= search->prefix.size() &&
        EqualsNoCase(caption.substr(0, search->prefix.size()), search->prefix)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK VisitChild(HWND child, LPARAM param) {
    (*reinterpret_cast<const std::function<void(HWND)>*>(param))(child);
    return TRUE;
}

}  // namespace

HWND FindTopWindowByCaption(const std::wstring& caption) {
    if (caption.empty()) return nullptr;
    if (HWND exact = FindWindowW(nullptr, caption.c_str())) return exact;
    CaptionSearch search{caption};
    EnumWindows(&MatchCaptionPrefix, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void BringToForeground(HWND window) { SetForegroundWindow(window); }

void FocusWindowIfAlive(HWND window) {
    if (window && IsWindow(window)) SetFocus(window);
}

void DestroyWindowIfAlive(HWND window) {
    if (window && IsWindow(window)) DestroyWindow(window);
}

void ForEachChildWindow(HWND parent, const std::function<void(HWND child)>& visit) {
    EnumChildWindows(parent, &VisitChild, reinterpret_cast<LPARAM>(&visit));
}

bool IsComboBoxPart(HWND window) {
    wchar_t cls[32] = {};
    GetClassNameW(GetParent(window), cls, 32);
    return lstrcmpiW(cls, L"ComboBox") == 0 || lstrcmpiW(cls, L"ComboBoxEx32") == 0;
}
