#pragma once
// The graph frame's axes without Qt: where the pressure and time axes put their ticks and labels, the title
// and the axis captions, the awake and asleep bar, the hit tests of the axis margins and the drag rule. The
// frame and the report's bitmaps both draw these plans (graphs/AxisPaint.h); every rule lives here.

#include "graphs/model/GraphShapes.h"
#include "graphs/model/TimeGraph.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

// The axis box and the scroll box inside it, in pixels.
struct AxisGeometry {
    int32_t Width = 0;  // axis box
    int32_t Height = 0;
    int32_t AxisLeft = 0;  // margins between the axis box's edges and the scroll box
    int32_t AxisRight = 0;
    int32_t AxisTop = 0;
    int32_t AxisBottom = 0;
    int32_t ScrollerWidth = 0;  // scroll box, outer size
    int32_t ScrollerHeight = 0;
    int32_t ScrollX = 0;  // scroll positions
    int32_t ScrollY = 0;
    bool Border = false;  // a single border round the scroll box moves the graph 2 pixels in
    int32_t Ppi = 96;     // of the target, both ways

    // Axis-box column of graph column 0 (L) and row of graph row 0 (T), when unscrolled.
    int32_t GraphLeft() const { return AxisLeft + (Border ? 2 : 0); }
    int32_t GraphTop() const { return AxisTop + (Border ? 2 : 0); }
    // Last visible column of the axis box (R).
    int32_t RightColumn() const { return ScrollerWidth + GraphLeft() - 1; }
    // Lowest axis-box row the pressure axes label.
    int32_t BottomRow() const { return ScrollerHeight + AxisTop; }
    // The time axis line.
    int32_t TimeAxisRow() const { return Height - AxisBottom; }
};

// (ppi × numerator) div denominator: the product first, so 3/32 inch is 9 pixels at 96 ppi and 11 at 120.
int32_t InchLength(int32_t ppi, int32_t numerator, int32_t denominator);

// A line from From to To; the canvas leaves out To.
struct AxisTick {
    TPoint From;
    TPoint To;
    friend bool operator==(const AxisTick&, const AxisTick&) = default;
};

// A text written with its alignment point at At (Windows-1252 bytes).
struct AxisLabel {
    TPoint At;
    std::string Text;
    friend bool operator==(const AxisLabel&, const AxisLabel&) = default;
};

// One span of the awake and asleep bar: black outline, filled black when asleep and white when awake;
// columns Left..Right-1, rows Top..Bottom-1.
struct NightLineRect {
    TRect Box;
    bool Asleep = false;
    friend bool operator==(const NightLineRect&, const NightLineRect&) = default;
};

// What one painter draws: ticks first, then labels, in the given order.
struct AxisTickPlan {
    std::vector<AxisTick> Ticks;
    std::vector<AxisLabel> Labels;
    bool HasCaption = false;
    AxisLabel Caption;  // time axis: text 277, centre and baseline
    std::vector<NightLineRect> NightLine;
};

// Pressure axes, written right-and-top (left axis) or left-and-top (right axis). `digitHeight` is the text
// height of "1", which centres the labels on their rows. A graph without readings gives an empty plan; the
// graph's mapping raises on equal pressure limits or a height of 0.
AxisTickPlan PlanLeftAxis(const TTimeGraph& graph, const AxisGeometry& geometry, int32_t digitHeight);
AxisTickPlan PlanRightAxis(const TTimeGraph& graph, const AxisGeometry& geometry, int32_t digitHeight);

// Title and axis captions, written centre-and-top: text 263 over the left axis, the title's lines (trimmed,
// split at line breaks) `lineHeight` apart over the middle, text 262 over the right axis when it has a
// margin.
AxisTickPlan PlanTitle(const TTimeGraph& graph, const AxisGeometry& geometry, std::string_view title,
                       int32_t lineHeight);

// The width in pixels of a text as the target's font writes it.
using LabelWidth = std::function<int32_t(std::string_view)>;

// Time axis, labels centre-and-top; the caption at (targetWidth div 2, 0.4 inch below the axis line); the
// awake and asleep bar when `nightLine` is set. The labels' step comes from the span: every hour, or every
// second one at 0.06 inch per quarter hour or less, with ticks every hour, half and quarter hour as the
// scale allows; where those labels would come closer than 1/16 inch (measured with `labelWidth`), the
// first longer step of TimeStepHours whose labels do not: hours below a day, then days (text 517, a
// date-time format), with a long tick under each label and short ones at the next shorter step. Past two
// weeks (a damaged study can span a century) the longest step doubles until its labels stand apart, so the
// plan never holds more ticks than the axis has columns.
AxisTickPlan PlanTimeAxis(const TTimeGraph& graph, const AxisGeometry& geometry, int32_t targetWidth,
                          bool nightLine, const LabelWidth& labelWidth);

// Hour and minute a tick is labelled with: a second above 50 counts as the next minute (and hour), so
// 10:59:55 is 11:00 and 23:59:55 is 0:00.
struct ClockMark {
    int Hour = 0;
    int Minute = 0;
};
ClockMark ClockMarkOf(TDateTime t);

// Hit tests on the axis margins. PointInRect: left - w < x < right + w and top - w < y < bottom + w, w = 1
// when widened; the frame always widens, so every edge counts as inside.
bool PointInRect(TPoint point, TRect rect, bool widen);
TRect LeftAxisRect(const AxisGeometry& geometry);
TRect RightAxisRect(const AxisGeometry& geometry);
TRect BottomAxisRect(const AxisGeometry& geometry);
bool InLeftAxis(const AxisGeometry& geometry, TPoint point);
bool InRightAxis(const AxisGeometry& geometry, TPoint point);
bool InBottomAxis(const AxisGeometry& geometry, TPoint point);

// What dragging over the margins does: the pressure axes (left or right, checked first, so their corners
// with the time axis belong to them) change the height, the time axis the width.
enum class AxisHit { None, Pressure, Time };
AxisHit HitAxis(const AxisGeometry& geometry, TPoint point);

// The graph length after dragging from `from` to `to`: twice the distance added, at least 100 and at most
// `cap` (the paint box's 16384 wide, 4096 high).
inline constexpr int32_t MinDraggedLength = 100;
int32_t DraggedLength(int32_t length, int32_t from, int32_t to, int32_t cap);

}  // namespace quelvin
