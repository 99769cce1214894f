#pragma once
// Draws the graph frame's axes, title, captions and awake/asleep bar (the plans of model/AxisPlan.h) on a
// canvas. Needs only the geometry, the graph, the title and the night-line flag, so the report draws a
// frame's axes on a bitmap without ever showing the frame. The canvas's font writes the texts.

#include "graphs/model/AxisPlan.h"
#include "graphs/model/TimeGraph.h"

#include <string_view>

namespace quelvin {

class Canvas;

// Everything, in the frame's order: left axis, right axis, title and captions, time axis. Nothing for a graph
// without readings. The graph's mapping raises on a graph it cannot map (equal pressure limits, width 20).
// Without `rightAxis` the right margin stays empty: no scale and no caption over it.
void PaintAxes(Canvas& canvas, const TTimeGraph& graph, const AxisGeometry& geometry, std::string_view title,
               bool nightLine, bool rightAxis = true);

void PaintLeftAxis(Canvas& canvas, const TTimeGraph& graph, const AxisGeometry& geometry);
void PaintRightAxis(Canvas& canvas, const TTimeGraph& graph, const AxisGeometry& geometry);
void PaintTitle(Canvas& canvas, const TTimeGraph& graph, const AxisGeometry& geometry,
                std::string_view title);
void PaintTimeAxis(Canvas& canvas, const TTimeGraph& graph, const AxisGeometry& geometry, bool nightLine);

}  // namespace quelvin
