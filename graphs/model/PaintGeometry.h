#pragma once
// What the time graph's painters draw, as geometry: band rectangles and colours, the areas of the line mode,
// the clipped curves, the step lines, the bars, the hourly segments and the grid points. Colours are indexes
// into the graph's Colors table, except the gradient stops, which may be white.
//
// The painters call these in this order:
//   line mode:   if CanPaintLineGraph: FreeRegions; BuildThresholdRegions, BuildReadingRegions,
//                BuildPeriodRegions; BandShading; each of LineAreas (intersection of two slots);
//                LineGraphCurves .Sys, .Dia; ThresholdLines; LineGraphCurves .Hrt
//   bar mode:    if CanPaintBarGraph: BuildPeriodRegions; BandShading; FreePeriodRegions; ThresholdLines;
//                BarLines; BarHeartRateLine
//   hourly:      if CanPaintHourlyAverages: BuildPeriodRegions; BandShading; FreePeriodRegions;
//                CloseHourlyDay; for each of HourlyCurves(AvgGraphLines): AverageCurveSegments;
//                ThresholdLines
//   grid:        GridPoints, one pixel each in GridColor

#include <array>
#include <cstdint>
#include <vector>

#include "core/settings/ConfigRecords.h"
#include "graphs/model/GraphShapes.h"
#include "graphs/model/TimeGraph.h"

namespace quelvin {

inline constexpr TColor WhiteColor = 0xFFFFFF;
inline constexpr int SysCurveColor = 0;
inline constexpr int DiaCurveColor = 3;
inline constexpr int HrtCurveColor = 6;
inline constexpr int ThresholdColor = 7;
inline constexpr int BarColor = 8;
inline constexpr int GridColor = 9;  // also the zero line of the difference curves
inline constexpr int WhiteCoatColor = 22;
inline constexpr int AsleepColor = 23;

// The line and bar painters draw nothing without readings or without a step line; the hourly painter needs
// 25 readings (their times are the hour columns) and a step line.
bool CanPaintLineGraph(const TTimeGraph& graph);
bool CanPaintBarGraph(const TTimeGraph& graph);
bool CanPaintHourlyAverages(const TTimeGraph& graph);

// q.y becomes the row of the segment p1-p2 at column q.x, in integers with the division truncating toward
// zero. Raises Exception when p1 and p2 share their column.
void InterpolateY(const TPoint& p1, const TPoint& p2, TPoint& q);
// value raised to low, then lowered to high.
int32_t ClampInt(int32_t value, int32_t low, int32_t high);

// One horizontal gradient: First at the left column, Second towards the right edge.
struct TGradientBand {
    TRect Rect;
    TColor First = 0;
    TColor Second = 0;
    friend bool operator==(const TGradientBand&, const TGradientBand&) = default;
};

// The asleep bands and the white-coat hour, after BuildPeriodRegions. With BandDivisor > 0 each band is
// three gradients (fade in, flat, fade out); otherwise the AsleepRegion slot is filled in AsleepColor. Then
// the WhiteCoatRegion slot is filled in WhiteCoatColor when WhiteCoat is set.
struct TBandShading {
    std::vector<TGradientBand> Gradients;
    bool FillAsleepRegion = false;
    bool FillWhiteCoatRegion = false;
};
TBandShading BandShading(const TTimeGraph& graph);

// An area of the line mode: the intersection of two region slots, filled in Color.
struct TAreaFill {
    TRegionSlot First;
    TRegionSlot Second;
    int Color;
};
inline constexpr std::array<TAreaFill, 4> LineAreas = {{
    {TRegionSlot::SysCurveBelow, TRegionSlot::SysThresholdAbove, 1},  // systolic above the limit
    {TRegionSlot::SysCurveAbove, TRegionSlot::SysThresholdBelow, 2},  // systolic below the limit
    {TRegionSlot::DiaCurveBelow, TRegionSlot::DiaThresholdAbove, 4},
    {TRegionSlot::DiaCurveAbove, TRegionSlot::DiaThresholdBelow, 5},
}};

// The columns of the first and last step time; the reading curves are cut there.
struct TClipSpan {
    int32_t Left = 0;
    int32_t Right = 0;
};
TClipSpan CurveClipSpan(const TTimeGraph& graph);

// First and last point of a curve inside the clip span; Last < First for no points.
struct TCurveClip {
    int32_t First = 0;
    int32_t Last = -1;
    friend bool operator==(const TCurveClip&, const TCurveClip&) = default;
};
TCurveClip FindCurveClip(const std::vector<TPoint>& points, TClipSpan span);
// points[First..Last], the ends moved onto the span's edges along their segments when they lie outside.
std::vector<TPoint> ClipCurve(std::vector<TPoint> points, TCurveClip clip, TClipSpan span);

// The reading curves of the line mode over the valid readings, each cut where the systolic curve is cut.
struct TLineGraphCurves {
    TPolylineShape Sys;  // SysCurveColor
    TPolylineShape Dia;  // DiaCurveColor
    TPolylineShape Hrt;  // HrtCurveColor, heart rates on the pressure scale
};
TLineGraphCurves LineGraphCurves(const TTimeGraph& graph);

// The systolic and the diastolic step line, through every step point, in ThresholdColor.
std::array<TPolylineShape, 2> ThresholdLines(const TTimeGraph& graph);

// Bar mode: per valid reading a line from its systolic to its diastolic point and a five-pixel tick at each
// end (x - 2 to x + 3), in BarColor; and the heart-rate polyline of the valid readings, not cut.
std::vector<TLineSegment> BarLines(const TTimeGraph& graph);
TPolylineShape BarHeartRateLine(const TTimeGraph& graph);

// Hourly curves: the kinds of `lines` in drawing order, each with its colour.
struct THourlyCurve {
    TAvgGraphKind Kind;
    int Color;
    friend bool operator==(const THourlyCurve&, const THourlyCurve&) = default;
};
std::vector<THourlyCurve> HourlyCurves(TAvgGraph lines);

enum THourlyMode : int { hmStudy = 0, hmCompare = 1, hmDifference = 2 };
// The segments of one hourly curve in drawing order, after CloseHourlyDay: mode 0 study 0; mode 1 study 1
// dotted under study 0 solid; mode 2 the dotted zero line in GridColor, then study 0 minus study 1. A value
// 0 is an hour without data: the hour before it ends in a level stub.
std::vector<TLineSegment> AverageCurveSegments(const TTimeGraph& graph, TAvgGraphKind kind, int mode,
                                               int color);

// The dot grid: columns within StartTime..EndTime every hour, or every step of the span's grid step
// (TimeSteps.h) when the span is longer than its columns' count of hours; pressure rows every 10 mmHg.
std::vector<TPoint> GridPoints(const TTimeGraph& graph);

}  // namespace quelvin
