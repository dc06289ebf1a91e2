#pragma once
// A form that draws on its own client area: framed shapes (the welcome frame, the boxes of the disk
// space table) and etched separator lines (DrawEtchedLine), repainted from what it was given.
#include <windows.h>

#include <vector>

#include "ui/Form.h"

struct Shape {
    RECT twips;  // client twips
    int borderPixels;
    bool rounded;
    bool visible;
};

class PaintedForm : public Form {
public:
    using Form::Form;
    // Unloaded here, while Form_Unload is still this class's.
    ~PaintedForm() override { Unload(); }
    std::vector<Shape>& Shapes() { return shapes_; }
    const std::vector<Shape>& Shapes() const { return shapes_; }

protected:
    void Form_Paint(HDC dc) override;
    void Form_Unload() override;

private:
    std::vector<Shape> shapes_;
};
