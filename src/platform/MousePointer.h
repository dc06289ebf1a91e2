#pragma once
// The mouse pointer of the run: the nested hourglass of long operations, and the cursor last set.
#include <windows.h>

// Nested hourglass: 11 turns it on (counted), 0 turns one level off; other codes are set directly.
void SetMousePointer(int code);
int MousePointerDepth();
// The cursor the run set last (nullptr before any), and setting one directly; the message seam puts
// the arrow up while a box is shown and the remembered cursor back afterwards.
HCURSOR CurrentPointer();
void ApplyPointer(HCURSOR cursor);
