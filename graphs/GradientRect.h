#pragma once
// The horizontal colour fade of the asleep bands.

#include "core/settings/ConfigRecords.h"
#include "graphs/model/GraphShapes.h"

namespace quelvin {

class Canvas;

// Fills rect (right column and bottom row outside) column by column, from `first` at the left column to
// `second` at the right edge: column x takes each channel first + (second - first)·(x - Left)/(Right - Left),
// rounded half to even. Nothing for a width or height of 0 or less. The canvas's brush is kept.
void GradientRect(Canvas& canvas, const TRect& rect, TColor first, TColor second);

}  // namespace quelvin
