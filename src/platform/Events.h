#pragma once
#include <windows.h>

// Modeless windows whose keyboard (Tab, Enter, Esc) must work while long operations yield.
void RegisterModelessWindow(HWND window);
void UnregisterModelessWindow(HWND window);
// Routes a message to the dialog it belongs to; true when it was consumed.
bool RouteDialogMessage(MSG& msg);
