#pragma once
// The time graph's painters: they draw the model's geometry (graphs/model/PaintGeometry.h) on a canvas in the
// model's order, each element in its colour of the graph's table. The main window, the colour-scheme sample
// and the report's bitmaps all paint through these. They add no rule of their own: what is drawn, where and
// whether comes from the model.

#include "graphs/model/TimeGraph.h"

namespace quelvin {

class Canvas;

// Line mode: asleep bands and white-coat hour, the areas between the curves and their limits, the systolic
// and diastolic curves, the step lines, the heart-rate curve. Nothing without readings or a step line.
void PaintLineGraph(TTimeGraph& graph, Canvas& canvas);
// Bar mode: bands, the step lines, a bar with end ticks per valid reading, the heart-rate line.
void PaintBarGraph(TTimeGraph& graph, Canvas& canvas);
// The hourly curves of AvgGraphLines in mode 0 (study 0), 1 (study 0 over study 1) or 2 (their
// difference), over the bands and under the step lines. Nothing with fewer than 25 readings.
void PaintHourlyAverages(TTimeGraph& graph, Canvas& canvas, int mode);
// One hourly curve of `kind` in colour index `color`.
void PaintAverageCurve(const TTimeGraph& graph, Canvas& canvas, TAvgGraphKind kind, int mode, int color);
// The dot grid: one pixel per hour column and 10 mmHg row.
void PaintGrid(const TTimeGraph& graph, Canvas& canvas);

}  // namespace quelvin
