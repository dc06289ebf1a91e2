#pragma once
#include <windows.h>

// Modeless windows whose keyboard (Tab, Enter, Esc) must work while long operations yield.
void RegisterModelessWindow(HWND window);
void UnregisterModelessWindow(HWND window);
// Milliseconds since the system started (wraps after 49 days; compare differences only).
unsigned long TickMilliseconds();
// Routes a message to the dialog it belongs to; true when it was consumed.
bool RouteDialogMessage(MSG& msg);
// Lets pending window events run (the single thread stays responsive during long work).
void YieldToEvents();
