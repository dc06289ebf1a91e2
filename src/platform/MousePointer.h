#pragma once
// The mouse pointer of the run: the nested hourglass of long operations, and the cursor last set.
#include <windows.h>

// The codes of the run's pointer: the hourglass of a long operation, and the end of one.
enum : int { kPointerDefault = 0, kPointerHourglass = 11 };
// Nested hourglass: kPointerHourglass turns it on (counted), kPointerDefault turns one level off; other
// codes are set directly.
void SetMousePointer(int code);
int MousePointerDepth();
// The cursor the run set last (nullptr before any), and setting one directly; the message seam puts
// the arrow up while a box is shown and the remembered cursor back afterwards.
HCURSOR CurrentPointer();
void ApplyPointer(HCURSOR cursor);
