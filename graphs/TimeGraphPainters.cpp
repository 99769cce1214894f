/*
 * Paints the time graph's line, bar and hourly-average views and its grid, using shapes from the
 * geometry functions and pens and brushes from the graph's colour table. Regions must be built on
 * the graph before they are read, so each painter builds the ones it needs first. The line graph
 * frees all regions and builds threshold, reading and period regions; the other two build only the
 * period regions and free them after the bands. Drawing order decides what lies on top: bands,
 * then region fills, then curves and threshold lines.
 */
#include "graphs/TimeGraphPainters.h"

#include "graphs/GradientRect.h"
#include "graphs/Region.h"
#include "graphs/model/PaintGeometry.h"
#include "platform/canvas/Canvas.h"

#include <QPoint>

#include <vector>

namespace quelvin {

namespace {

TColor ColorOf(const TTimeGraph& graph, int index) {
    // at() throws std::out_of_range for an index outside the colour table.
    return graph.Colors.at(static_cast<std::size_t>(index));
}

void UsePen(const TTimeGraph& graph, Canvas& canvas, int color, TPenStyle style) {
    // Only Dotted gives a dotted pen; every other style is solid, always 1 pixel wide.
    canvas.SetPen({ColorOf(graph, color), style == TPenStyle::Dotted ? PenStyle::Dot : PenStyle::Solid, 1,
                   PenMode::Copy});
}

void Fill(const TTimeGraph& graph, Canvas& canvas, const TRegion& region, int color) {
    canvas.SetBrush({ColorOf(graph, color), BrushStyle::Solid});
    // A region that does not exist paints nothing, and the brush is left set.
    region.Paint(canvas);
}

void DrawPolyline(const TTimeGraph& graph, Canvas& canvas, const TPolylineShape& line) {
    UsePen(graph, canvas, line.Color, TPenStyle::Solid);
    std::vector<QPoint> points;
    points.reserve(line.Points.size());
    for (const TPoint& p : line.Points) points.emplace_back(p.x, p.y);
    canvas.Polyline(points);
}

void DrawSegments(const TTimeGraph& graph, Canvas& canvas, const std::vector<TLineSegment>& segments) {
    for (const TLineSegment& segment : segments) {
        UsePen(graph, canvas, segment.Color, segment.Style);
        canvas.MoveTo(segment.From.x, segment.From.y);
        canvas.LineTo(segment.To.x, segment.To.y);
    }
}

void DrawThresholdLines(const TTimeGraph& graph, Canvas& canvas) {
    for (const TPolylineShape& line : ThresholdLines(graph)) DrawPolyline(graph, canvas, line);
}

// The asleep bands and the white-coat hour; the period regions must be built.
void PaintBands(const TTimeGraph& graph, Canvas& canvas) {
    // The gradients are drawn before the region fills, so the fills lie over them.
    const TBandShading shading = BandShading(graph);
    for (const TGradientBand& band : shading.Gradients)
        GradientRect(canvas, band.Rect, band.First, band.Second);
    if (shading.FillAsleepRegion)
        Fill(graph, canvas, TRegion::FromShape(graph.Region(TRegionSlot::AsleepRegion)), AsleepColor);
    if (shading.FillWhiteCoatRegion)
        Fill(graph, canvas, TRegion::FromShape(graph.Region(TRegionSlot::WhiteCoatRegion)), WhiteCoatColor);
}

}  // namespace

void PaintLineGraph(TTimeGraph& graph, Canvas& canvas) {
    // When the check fails, the canvas is left untouched.
    if (!CanPaintLineGraph(graph)) return;
    UsePen(graph, canvas, SysCurveColor, TPenStyle::Solid);
    // Old regions are freed before the new ones are built, so each area below is combined from
    // regions of this paint only.
    graph.FreeRegions();
    graph.BuildThresholdRegions();
    graph.BuildReadingRegions();
    graph.BuildPeriodRegions();
    PaintBands(graph, canvas);
    for (const TAreaFill& area : LineAreas) {
        const TRegion first = TRegion::FromShape(graph.Region(area.First));
        const TRegion second = TRegion::FromShape(graph.Region(area.Second));
        // Each area is the intersection of its two slots; if either slot is empty, the combination
        // does not exist and nothing is filled.
        Fill(graph, canvas, TRegion::CreateCombined(&first, &second, TRegion::Intersection), area.Color);
    }
    const TLineGraphCurves curves = LineGraphCurves(graph);
    DrawPolyline(graph, canvas, curves.Sys);
    DrawPolyline(graph, canvas, curves.Dia);
    DrawThresholdLines(graph, canvas);
    // The heart-rate curve is drawn last, so it lies over the blood-pressure curves and the
    // threshold lines.
    DrawPolyline(graph, canvas, curves.Hrt);
}

void PaintBarGraph(TTimeGraph& graph, Canvas& canvas) {
    if (!CanPaintBarGraph(graph)) return;
    graph.BuildPeriodRegions();
    PaintBands(graph, canvas);
    // The period regions are read only by the bands, so they are freed right after them.
    graph.FreePeriodRegions();
    DrawThresholdLines(graph, canvas);
    DrawSegments(graph, canvas, BarLines(graph));
    DrawPolyline(graph, canvas, BarHeartRateLine(graph));
}

void PaintHourlyAverages(TTimeGraph& graph, Canvas& canvas, int mode) {
    if (!CanPaintHourlyAverages(graph)) return;
    graph.BuildPeriodRegions();
    PaintBands(graph, canvas);
    graph.FreePeriodRegions();
    graph.CloseHourlyDay();
    for (const THourlyCurve& curve : HourlyCurves(graph.AvgGraphLines))
        PaintAverageCurve(graph, canvas, curve.Kind, mode, curve.Color);
    DrawThresholdLines(graph, canvas);
}

void PaintAverageCurve(const TTimeGraph& graph, Canvas& canvas, TAvgGraphKind kind, int mode, int color) {
    DrawSegments(graph, canvas, AverageCurveSegments(graph, kind, mode, color));
}

void PaintGrid(const TTimeGraph& graph, Canvas& canvas) {
    const TColor color = ColorOf(graph, GridColor);
    // The grid is single pixels in GridColor, set directly without pen or brush.
    for (const TPoint& p : GridPoints(graph)) canvas.Pixels(p.x, p.y, color);
}

}  // namespace quelvin
