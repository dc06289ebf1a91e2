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
// The same only when something waits that the user would notice: a key, the mouse, a repaint, a posted
// or sent message (true then). Timers alone wait for the next of those or the next full yield: under
// Wine a control under the mouse pointer polls it by a system timer every 10 ms, and each of those
// costs a round trip to the X server, a quarter of a millisecond.
bool YieldToWaitingEvents();
