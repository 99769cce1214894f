#pragma once
// One entry of a graph legend, shared by the readings and the hourly legends.

#include "platform/canvas/Canvas.h"
#include "platform/canvas/Color.h"

#include <string>

namespace quelvin {

// Three lines 15 pixels long at y - 1, y and y + 1 from x, the caption 20 pixels further with its middle on
// y; y then moves down by the caption's height.
inline void DrawLegendItem(Canvas& canvas, int x, int& y, const std::string& caption, TColor color) {
    canvas.SetPen({color, PenStyle::Solid, 1, PenMode::Copy});
    for (int dy = -1; dy <= 1; ++dy) {
        canvas.MoveTo(x, y + dy);
        canvas.LineTo(x + 15, y + dy);
    }
    const int height = canvas.TextHeight(caption.empty() ? std::string("X") : caption);
    canvas.TextOut(x + 20, y - height / 2, caption);
    y += height;
}

}  // namespace quelvin
