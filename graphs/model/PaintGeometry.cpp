/*
 * Turns a TTimeGraph's readings, step times, asleep columns and hourly values into plain geometry
 * (polylines, segments, gradient bands, clipped curves and grid points) for the painters to draw.
 * Each function reads the graph and returns fresh values; nothing here touches a canvas. The
 * CanPaint predicates gate the three modes. In the line mode the cut points are found once on the
 * systolic curve and reused for the diastolic and heart-rate curves. The integer helpers raise
 * Exception instead of wrapping when a result leaves 32 bits.
 */
#include "graphs/model/PaintGeometry.h"

#include <limits>

#include "core/text/DateTime.h"
#include "core/text/Exceptions.h"
#include "graphs/model/TimeSteps.h"

namespace quelvin {

namespace {

// Upper bound on the pressure rows of the grid; the row loop also stops at the first multiple of
// 10 above MaxPrs.
constexpr int kGridRows = 41;

bool HasStepLine(const TTimeGraph& graph) {
    return graph.ThresholdCount() > 0;
}

// The index is a position in the graph's Colors table; the callers here pass the named colour
// constants.
TColor Color(const TTimeGraph& graph, int index) {
    return graph.Colors[static_cast<std::size_t>(index)];
}

}  // namespace

bool CanPaintLineGraph(const TTimeGraph& graph) {
    return graph.ReadingCount() > 0 && HasStepLine(graph);
}

bool CanPaintBarGraph(const TTimeGraph& graph) {
    return graph.ReadingCount() > 0 && HasStepLine(graph);
}

// AverageCurveSegments takes its hour columns from the first HourlySlots reading times, so fewer
// readings than slots cannot place the hours.
bool CanPaintHourlyAverages(const TTimeGraph& graph) {
    return graph.ReadingCount() >= HourlySlots && HasStepLine(graph);
}

// Works in 64 bits so the product cannot wrap. For p1 (0,0), p2 (10,20) and q.x 5: 20 - (20 * 5) /
// 10 = 10. A q.x outside p1..p2 extrapolates along the same line.
void InterpolateY(const TPoint& p1, const TPoint& p2, TPoint& q) {
    const int64_t dx = static_cast<int64_t>(p2.x) - p1.x;
    if (dx == 0) throw Exception("Division by zero");
    // C++ integer division truncates toward zero, as the rule asks: (0,0)-(10,-7) at 3 gives -3, not -2.
    const int64_t y = p2.y - ((static_cast<int64_t>(p2.y) - p1.y) * (static_cast<int64_t>(p2.x) - q.x)) / dx;
    if (y < std::numeric_limits<int32_t>::min() || y > std::numeric_limits<int32_t>::max()) {
        throw Exception("Row out of range");
    }
    q.y = static_cast<int32_t>(y);
}

// When low is above high, high wins: ClampInt(5, 10, 3) first gives 10, then 3.
int32_t ClampInt(int32_t value, int32_t low, int32_t high) {
    if (value < low) value = low;
    if (value > high) value = high;
    return value;
}

TBandShading BandShading(const TTimeGraph& graph) {
    TBandShading shading;
    const TColor band = Color(graph, AsleepColor);
    if (graph.BandDivisor > 0) {
        // A pair with both columns 0 ends the list; the pairs after it are not shaded.
        for (const TColumnPair& pair : graph.AsleepColumns()) {
            if (pair.Left == 0 && pair.Right == 0) break;
            const int32_t x0 = pair.Left;
            const int32_t x1 = pair.Right;
            // For a band from column 100 to 300 with BandDivisor 4, w is 50: white to band over
            // 100..150, flat over 150..250, band to white over 250..300, each the full graph
            // height.
            const int32_t w = (x1 - x0) / graph.BandDivisor;
            shading.Gradients.push_back({{x0, 0, x0 + w, graph.Height}, WhiteColor, band});
            shading.Gradients.push_back({{x0 + w, 0, x1 - w, graph.Height}, band, band});
            shading.Gradients.push_back({{x1 - w, 0, x1, graph.Height}, band, WhiteColor});
        }
    } else {
        // Without a divisor there are no gradients; the slot is filled only when the graph has
        // asleep columns.
        shading.FillAsleepRegion = graph.AsleepColumnCount() > 0;
    }
    shading.FillWhiteCoatRegion = graph.WhiteCoat;
    return shading;
}

TClipSpan CurveClipSpan(const TTimeGraph& graph) {
    const auto& times = graph.ThresholdTimes();
    // With no step times the span is -1..-1.
    if (times.empty()) return {-1, -1};
    return {graph.TimeToX(times.front()), graph.TimeToX(times.back())};
}

// For points with increasing x, First is the last point at or left of span.Left and Last the first
// at or right of span.Right. With x 10, 20, 30, 40, 50 and span 25..35 this gives First 1 and Last
// 3. If no point reaches an edge, that end stays at 0 or size - 1. With no points the result is 0,
// -1.
TCurveClip FindCurveClip(const std::vector<TPoint>& points, TClipSpan span) {
    TCurveClip clip{0, static_cast<int32_t>(points.size()) - 1};
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].x <= span.Left) clip.First = static_cast<int32_t>(i);
        if (points[i].x >= span.Right) {
            clip.Last = static_cast<int32_t>(i);
            break;
        }
    }
    return clip;
}

std::vector<TPoint> ClipCurve(std::vector<TPoint> points, TCurveClip clip, TClipSpan span) {
    const auto count = static_cast<int32_t>(points.size());
    // Without points (no valid reading) nothing is touched; an index outside the points gives nothing.
    if (clip.First < 0 || clip.Last >= count || clip.First > clip.Last) return {};
    const auto first = static_cast<std::size_t>(clip.First);
    const auto last = static_cast<std::size_t>(clip.Last);
    // A single kept point has no segment to move along and stays as it is. Continuing the example,
    // (20, y) is moved onto x 25 along its segment to (30, y).
    if (points[first].x < span.Left && first < last) {
        TPoint q{span.Left, 0};
        InterpolateY(points[first], points[first + 1], q);
        // points is a copy, so moving its ends leaves the caller's curve untouched.
        points[first] = q;
    }
    if (points[last].x > span.Right && first < last) {
        TPoint q{span.Right, 0};
        InterpolateY(points[last - 1], points[last], q);
        points[last] = q;
    }
    return {points.begin() + clip.First, points.begin() + clip.Last + 1};
}

TLineGraphCurves LineGraphCurves(const TTimeGraph& graph) {
    const TClipSpan span = CurveClipSpan(graph);
    const auto& times = graph.ReadingTimes();
    // sys is measured by FindCurveClip before it is moved into ClipCurve. The same clip then cuts
    // the diastolic and heart-rate curves, so all three start and end at the same readings.
    std::vector<TPoint> sys = graph.MakePoints(graph.ReadingSys(), times, true);
    const TCurveClip clip = FindCurveClip(sys, span);
    TLineGraphCurves curves;
    curves.Sys = {ClipCurve(std::move(sys), clip, span), SysCurveColor};
    curves.Dia = {ClipCurve(graph.MakePoints(graph.ReadingDia(), times, true), clip, span), DiaCurveColor};
    curves.Hrt = {ClipCurve(graph.MakePoints(graph.ReadingHrt(), times, true), clip, span), HrtCurveColor};
    return curves;
}

std::array<TPolylineShape, 2> ThresholdLines(const TTimeGraph& graph) {
    const auto& times = graph.ThresholdTimes();
    return {{{graph.MakePoints(graph.ThresholdSys(), times, false), ThresholdColor},
             {graph.MakePoints(graph.ThresholdDia(), times, false), ThresholdColor}}};
}

std::vector<TLineSegment> BarLines(const TTimeGraph& graph) {
    const auto& times = graph.ReadingTimes();
    const std::vector<TPoint> sys = graph.MakePoints(graph.ReadingSys(), times, true);
    const std::vector<TPoint> dia = graph.MakePoints(graph.ReadingDia(), times, true);
    std::vector<TLineSegment> lines;
    lines.reserve(sys.size() * 3);
    // Systolic and diastolic points are paired by index, up to the shorter of the two.
    for (std::size_t i = 0; i < sys.size() && i < dia.size(); ++i) {
        const TPoint top = sys[i];
        const TPoint bottom{top.x, dia[i].y};
        lines.push_back({top, bottom, BarColor, TPenStyle::Solid});
        // The canvas leaves out To, so x - 2 to x + 3 covers the five pixels x - 2 .. x + 2.
        lines.push_back({{top.x - 2, top.y}, {top.x + 3, top.y}, BarColor, TPenStyle::Solid});
        lines.push_back({{bottom.x - 2, bottom.y}, {bottom.x + 3, bottom.y}, BarColor, TPenStyle::Solid});
    }
    return lines;
}

TPolylineShape BarHeartRateLine(const TTimeGraph& graph) {
    return {graph.MakePoints(graph.ReadingHrt(), graph.ReadingTimes(), true), HrtCurveColor};
}

// The table fixes the drawing order and the colour of each kind: MAP comes last although its
// colour is 13. Kinds not in lines are skipped, and the rest keep the table's order.
std::vector<THourlyCurve> HourlyCurves(TAvgGraph lines) {
    static constexpr std::array<THourlyCurve, AvgGraphKindCount> order = {{
        {agSys, 10},
        {agDia, 11},
        {agHrt, 12},
        {agPP, 14},
        {agPRP, 15},
        {agMAP, 13},
    }};
    std::vector<THourlyCurve> curves;
    for (const THourlyCurve& curve : order) {
        if (lines.Contains(curve.Kind)) curves.push_back(curve);
    }
    return curves;
}

namespace {

// One study's curve: each hour with data joins the next; before an hour without data it ends in a level stub.
void AppendStudyCurve(const THourlyValues& values, std::array<int32_t, HourlySlots> rows,
                      const std::array<int32_t, HourlySlots>& columns, int color, TPenStyle style,
                      std::vector<TLineSegment>& segments) {
    // rows is a copy, so levelling rows[h + 1] for a stub leaves the caller's rows unchanged.
    for (std::size_t h = 0; h + 1 < HourlySlots; ++h) {
        if (values[h] == 0) continue;
        // With 120 at hour 3 and 0 at hour 4, the segment runs from (column 3, row 3) to (column
        // 4, row 3). Hour 4 then draws nothing, so a curve after the gap starts anew.
        if (values[h + 1] == 0) rows[h + 1] = rows[h];
        segments.push_back({{columns[h], rows[h]}, {columns[h + 1], rows[h + 1]}, color, style});
    }
}

}  // namespace

std::vector<TLineSegment> AverageCurveSegments(const TTimeGraph& graph, TAvgGraphKind kind, int mode,
                                               int color) {
    std::vector<TLineSegment> segments;
    if (graph.ReadingCount() < HourlySlots) return segments;
    const THourlyValues& a = graph.HourlyValues(kind, 0);
    const THourlyValues& b = graph.HourlyValues(kind, 1);
    std::array<int32_t, HourlySlots> columns{};
    for (std::size_t h = 0; h < HourlySlots; ++h) columns[h] = graph.TimeToX(graph.ReadingTimes()[h]);

    if (mode == hmDifference) {
        const int32_t zero = graph.PressureToY(0);
        segments.push_back(
            {{columns[0], zero}, {columns[HourlySlots - 1], zero}, GridColor, TPenStyle::Dotted});
        std::array<int32_t, HourlySlots> rows{};
        for (std::size_t h = 0; h < HourlySlots; ++h) {
            // The difference is formed in 64 bits and checked before PressureToY. With study 0 at
            // 130 and study 1 at 120 the row is PressureToY(10).
            const int64_t difference = static_cast<int64_t>(a[h]) - b[h];
            if (difference < std::numeric_limits<int32_t>::min() ||
                difference > std::numeric_limits<int32_t>::max()) {
                throw Exception("Pressure out of range");
            }
            rows[h] = graph.PressureToY(static_cast<int32_t>(difference));
        }
        for (std::size_t h = 0; h + 1 < HourlySlots; ++h) {
            // An hour counts only when both studies have data; a missing value in either study at
            // the next hour makes the stub.
            if (a[h] == 0 || b[h] == 0) continue;
            if (a[h + 1] == 0 || b[h + 1] == 0) rows[h + 1] = rows[h];
            segments.push_back(
                {{columns[h], rows[h]}, {columns[h + 1], rows[h + 1]}, color, TPenStyle::Solid});
        }
        return segments;
    }

    std::array<int32_t, HourlySlots> rowsA{};
    std::array<int32_t, HourlySlots> rowsB{};
    for (std::size_t h = 0; h < HourlySlots; ++h) {
        rowsA[h] = graph.PressureToY(a[h]);
        rowsB[h] = graph.PressureToY(b[h]);
    }
    // Study 1 goes first, so study 0's solid line lies over it. Any mode other than compare and
    // difference draws study 0 alone.
    if (mode == hmCompare) AppendStudyCurve(b, rowsB, columns, color, TPenStyle::Dotted, segments);
    AppendStudyCurve(a, rowsA, columns, color, TPenStyle::Solid, segments);
    return segments;
}

std::vector<TPoint> GridPoints(const TTimeGraph& graph) {
    const int32_t xs = graph.TimeToX(graph.StartTime);
    const int32_t xe = graph.TimeToX(graph.EndTime);

    std::vector<int32_t> columns;
    DateTimeParts parts;
    // If the start does not decode there are no columns, and so no points at all.
    if (DecodeDateTime(graph.StartTime, parts)) {
        // The whole hour at or before the start, then the mark of the span's step at or before it; each
        // column is that hour plus whole steps in one addition. A span longer than the columns' count of
        // hours takes a longer step, so the grid reaches the end.
        const int32_t step = GridStepHours(graph.StartTime, graph.EndTime);
        // Minutes are dropped: the day plus the whole hour.
        const TDateTime firstHour = EncodeDate(parts.Year, parts.Month, parts.Day) + parts.Hour / 24.0;
        // back is the hour number modulo step, made non-negative. With step 3 and hour number 100,
        // back is 1, so the columns fall at firstHour - 1 h, + 2 h, + 5 h and so on. The first
        // column lies before the start and is skipped below.
        const int64_t back = ((HourNumber(firstHour) % step) + step) % step;
        for (int k = 0; k < MaxGridColumns; ++k) {
            const TDateTime t = firstHour + static_cast<TDateTime>(int64_t{k} * step - back) / 24.0;
            // Written as !(t <= EndTime), so a NaN time also stops the loop.
            if (!(t <= graph.EndTime)) break;
            columns.push_back(graph.TimeToX(t));
        }
    }

    std::vector<int32_t> rows;
    // MaxPrs 187 gives a stop of 190, and MinPrs 63 gives a first row at 60, so the rows run 60,
    // 70, ... 180. The % truncates toward zero, so a negative MinPrs such as -15 starts at -10.
    const int64_t stop = static_cast<int64_t>(graph.MaxPrs) - graph.MaxPrs % 10 + 10;
    int64_t p = static_cast<int64_t>(graph.MinPrs) - graph.MinPrs % 10;
    for (int r = 0; r < kGridRows && p < stop; ++r, p += 10) {
        if (p < std::numeric_limits<int32_t>::min() || p > std::numeric_limits<int32_t>::max()) break;
        int32_t y = graph.PressureToY(static_cast<int32_t>(p));
        // A row at Height would fall just below the graph, so it is drawn on the row above.
        if (y == graph.Height) --y;
        rows.push_back(y);
    }

    std::vector<TPoint> points;
    for (int32_t x : columns) {
        // This drops the columns outside the start-to-end columns, including the one placed before
        // the start by back.
        if (x < xs || x > xe) continue;
        for (int32_t y : rows) points.push_back({x, y});
    }
    return points;
}

}  // namespace quelvin
