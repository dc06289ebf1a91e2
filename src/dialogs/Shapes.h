#pragma once
// Framed shapes a form draws on its own client area (the welcome frame, the disk space table's box).
#include <windows.h>

#include <vector>

struct Shape {
    RECT twips;  // client twips
    int borderPixels;
    bool rounded;
    bool visible;
};

void PaintShapes(HDC dc, const std::vector<Shape>& shapes, int dpi);
