#include "graphs/model/AxisPlan.h"

#include "core/runtime/ResourceDLL.h"
#include "core/text/CharSet.h"
#include "core/text/DateTime.h"
#include "core/text/Format.h"
#include "core/text/Lines.h"
#include "core/text/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace quelvin {

namespace {

constexpr TDateTime kQuarterHour = 15.0 / (24.0 * 60.0);
constexpr int kNightLinePeriods = 51;  // periods 0 to 50

enum class Side { Left, Right };

AxisTickPlan PlanPressureAxis(const TTimeGraph& graph, const AxisGeometry& g, int32_t digitHeight,
                              Side side) {
    AxisTickPlan plan;
    if (graph.ReadingCount() == 0) return plan;
    const int32_t x = side == Side::Left ? g.AxisLeft : g.Width - g.AxisRight;
    const int32_t dir = side == Side::Left ? -1 : 1;
    const int32_t top = g.GraphTop();
    // The bottom row B adds the scroll position; that is right for the graph row whose pressure is the
    // lowest one, but the axis box's rows end at the scroll box, whatever the scroll.
    const int32_t graphBottom = g.ScrollerHeight + g.ScrollY + g.AxisTop;
    const int32_t bottom = g.BottomRow();

    const int64_t highest = static_cast<int64_t>(graph.YToPressure(g.ScrollY)) / 5 * 5 + 5;
    int64_t lowest = static_cast<int64_t>(graph.YToPressure(graphBottom)) / 5 * 5;
    if (lowest < 0 && graph.MinPrs >= 0) lowest = 0;

    const double scale =
        static_cast<double>(static_cast<int64_t>(graph.PressureToY(0)) - graph.PressureToY(5)) / g.Ppi;
    const int32_t longTick = InchLength(g.Ppi, 3, 32);
    const int32_t shortTick = InchLength(g.Ppi, 2, 32);
    const int32_t labelGap = InchLength(g.Ppi, 4, 32);

    for (int64_t p = lowest; p <= highest; p += 5) {
        const int64_t y = static_cast<int64_t>(graph.PressureToY(static_cast<int32_t>(p))) - g.ScrollY + top;
        if (y < top || y > bottom) continue;
        const TPoint from{x + dir, static_cast<int32_t>(y)};
        if (p % 10 == 0) {
            if (scale <= 0.08 && p % 20 != 0) continue;
            plan.Ticks.push_back({from, {x + dir * longTick, from.y}});
            const std::string text =
                side == Side::Left ? Format("%d", {p}) : Format("%.1f", {static_cast<double>(p) / 10.0});
            plan.Labels.push_back({{x + dir * labelGap, from.y - digitHeight / 2}, text});
        } else if (scale > 0.09) {
            plan.Ticks.push_back({from, {x + dir * shortTick, from.y}});
        }
    }
    return plan;
}

// The whole hour at or before t, as the core decodes t.
TDateTime WholeHourAtOrBefore(TDateTime t) {
    DateTimeParts parts;
    if (!DecodeDateTime(t, parts)) return t;
    return EncodeDate(parts.Year, parts.Month, parts.Day) + parts.Hour / 24.0;
}

}  // namespace

int32_t InchLength(int32_t ppi, int32_t numerator, int32_t denominator) {
    return static_cast<int32_t>(static_cast<int64_t>(ppi) * numerator / denominator);
}

AxisTickPlan PlanLeftAxis(const TTimeGraph& graph, const AxisGeometry& geometry, int32_t digitHeight) {
    return PlanPressureAxis(graph, geometry, digitHeight, Side::Left);
}

AxisTickPlan PlanRightAxis(const TTimeGraph& graph, const AxisGeometry& geometry, int32_t digitHeight) {
    return PlanPressureAxis(graph, geometry, digitHeight, Side::Right);
}

AxisTickPlan PlanTitle(const TTimeGraph& graph, const AxisGeometry& g, std::string_view title,
                       int32_t lineHeight) {
    AxisTickPlan plan;
    if (graph.ReadingCount() == 0) return plan;
    const int32_t left = g.GraphLeft();
    const int32_t right = g.RightColumn();
    plan.Labels.push_back({{left, 0}, GetResourceString(263)});
    const std::string trimmed = TrimBlanksAndControls(title);
    int32_t row = 0;
    for (std::string_view line : Lines(trimmed)) {
        plan.Labels.push_back({{left + (right - left) / 2, row}, std::string(line)});
        row += lineHeight;
    }
    if (g.AxisRight > 0) plan.Labels.push_back({{right, 0}, GetResourceString(262)});
    return plan;
}

ClockMark ClockMarkOf(TDateTime t) {
    uint16_t hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(t, hour, minute, second, msec);
    ClockMark mark{hour, minute};
    if (second > 50) {
        mark.Minute = (mark.Minute + 1) % 60;
        if (mark.Minute == 0) mark.Hour = (mark.Hour + 1) % 24;
    }
    return mark;
}

AxisTickPlan PlanTimeAxis(const TTimeGraph& graph, const AxisGeometry& g, int32_t targetWidth,
                          bool nightLine) {
    AxisTickPlan plan;
    if (graph.ReadingCount() == 0) return plan;
    const int32_t left = g.GraphLeft();
    const int32_t right = g.RightColumn();
    const int32_t y = g.TimeAxisRow();

    const TDateTime first = WholeHourAtOrBefore(graph.XToTime(g.ScrollX));
    const TDateTime end = std::min(graph.XToTime(right + g.ScrollX), graph.EndTime);
    const double scale =
        static_cast<double>(static_cast<int64_t>(graph.TimeToX(graph.EndTime + kQuarterHour)) -
                            graph.TimeToX(graph.EndTime)) /
        g.Ppi;
    const int32_t hourTick = InchLength(g.Ppi, 1, 8);
    const int32_t halfTick = InchLength(g.Ppi, 3, 32);
    const int32_t quarterTick = InchLength(g.Ppi, 1, 16);
    const int32_t labelRow = y + InchLength(g.Ppi, 5, 32);

    // A damaged study can span a century (a begin date of 0 beside readings of today): once an hour is
    // narrower than two columns, the ticks go to whole hours far enough apart for each to have columns of its
    // own, so the plan is never longer than the axis is wide.
    const double hours = (end - first) * 24.0;
    const double columns = std::max(1.0, static_cast<double>(right) - left + 1);
    const double hoursPerTick = 2 * hours / columns;
    const int64_t step =
        hoursPerTick > 1 ? 4 * static_cast<int64_t>(std::ceil(std::min(hoursPerTick, 1e12))) : 1;
    // Each quarter is the first hour plus k quarters in one addition, so a long span does not drift.
    for (int64_t k = 0;; k += step) {
        const TDateTime t = first + static_cast<TDateTime>(k) * kQuarterHour;
        if (!(t <= end)) break;
        const int64_t x = static_cast<int64_t>(graph.TimeToX(t)) - g.ScrollX + left;
        if (x < left || x > right) continue;
        const int32_t column = static_cast<int32_t>(x);
        const ClockMark mark = ClockMarkOf(t);
        if (mark.Minute == 0) {
            if (!(scale <= 0.06 && mark.Hour % 2 != 0))
                plan.Labels.push_back({{column, labelRow}, Format("%d", {mark.Hour % 24})});
            plan.Ticks.push_back({{column, y}, {column, y + hourTick}});
        } else if (mark.Minute == 15 || mark.Minute == 45) {
            if (scale > 0.08) plan.Ticks.push_back({{column, y - 1}, {column, y + quarterTick}});
        } else if (mark.Minute == 30) {
            if (scale > 0.07) plan.Ticks.push_back({{column, y - 1}, {column, y + halfTick}});
        }
    }

    plan.HasCaption = true;
    plan.Caption = {{targetWidth / 2, y + static_cast<int32_t>(RoundHalfEven(0.4 * g.Ppi))},
                    GetResourceString(277)};

    if (nightLine) {
        const int32_t lo = g.AxisLeft;
        const int32_t hi = g.Width - g.AxisRight;
        const auto column = [&](TDateTime t) {
            const int64_t x = static_cast<int64_t>(graph.TimeToX(t)) - g.ScrollX + left;
            return static_cast<int32_t>(std::clamp<int64_t>(x, lo, std::max(lo, hi)));
        };
        for (int32_t n = 0; n < kNightLinePeriods; ++n) {
            TDateTime start = 0, stop = 0;
            bool awake = false;
            if (!graph.GetPeriod(n, start, awake, stop)) break;
            plan.NightLine.push_back({{column(start), y, column(stop) + 1, y + 5}, !awake});
        }
    }
    return plan;
}

bool PointInRect(TPoint point, TRect rect, bool widen) {
    const int32_t w = widen ? 1 : 0;
    return rect.Left - w < point.x && point.x < rect.Right + w && rect.Top - w < point.y &&
           point.y < rect.Bottom + w;
}

TRect LeftAxisRect(const AxisGeometry& g) {
    return {0, g.AxisTop, g.AxisLeft, g.Height - g.AxisBottom};
}

TRect RightAxisRect(const AxisGeometry& g) {
    return {g.Width - g.AxisRight, g.AxisTop, g.Width, g.Height - g.AxisBottom};
}

TRect BottomAxisRect(const AxisGeometry& g) {
    return {g.AxisLeft, g.Height - g.AxisBottom, g.Width - g.AxisRight, g.Height};
}

bool InLeftAxis(const AxisGeometry& geometry, TPoint point) {
    return PointInRect(point, LeftAxisRect(geometry), true);
}

bool InRightAxis(const AxisGeometry& geometry, TPoint point) {
    return PointInRect(point, RightAxisRect(geometry), true);
}

bool InBottomAxis(const AxisGeometry& geometry, TPoint point) {
    return PointInRect(point, BottomAxisRect(geometry), true);
}

AxisHit HitAxis(const AxisGeometry& geometry, TPoint point) {
    if (InLeftAxis(geometry, point) || InRightAxis(geometry, point)) return AxisHit::Pressure;
    if (InBottomAxis(geometry, point)) return AxisHit::Time;
    return AxisHit::None;
}

int32_t DraggedLength(int32_t length, int32_t from, int32_t to, int32_t cap) {
    const int64_t wanted = static_cast<int64_t>(length) + 2 * (static_cast<int64_t>(to) - from);
    return static_cast<int32_t>(
        std::clamp<int64_t>(wanted, MinDraggedLength, std::max(cap, MinDraggedLength)));
}

}  // namespace quelvin
