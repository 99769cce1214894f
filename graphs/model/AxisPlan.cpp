#include "graphs/model/AxisPlan.h"

#include "core/runtime/ResourceDLL.h"
#include "core/text/CharSet.h"
#include "core/text/DateTime.h"
#include "core/text/Format.h"
#include "core/text/Lines.h"
#include "core/text/SysUtils.h"
#include "graphs/model/TimeSteps.h"

#include <algorithm>
#include <utility>

namespace quelvin {

namespace {

constexpr TDateTime kQuarterHour = 15.0 / (24.0 * 60.0);
constexpr int kNightLinePeriods = 51;  // periods 0 to 50
constexpr int kTextDayLabel = 517;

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

// One quarter hour of the time axis in view: its time, its column and its clock mark.
struct Quarter {
    TDateTime Time = 0;
    int32_t Column = 0;
    ClockMark Mark;
};

// The whole hours of the axis in view: the quarter hours from `first` (the whole hour at or before the view)
// up to `end`, each the first hour plus k quarters in one addition so that a long span does not drift. A
// step's marks are walked on their own, so a span of decades costs no more than its marks.
class HourWalk {
public:
    HourWalk(const TTimeGraph& graph, const AxisGeometry& g, TDateTime first, TDateTime end)
        : graph_(graph),
          scrollX_(g.ScrollX),
          left_(g.GraphLeft()),
          right_(g.RightColumn()),
          first_(first),
          end_(end) {
        // The first quarter that reads as a whole hour: the first one unless the date-time would not decode.
        for (int64_t k = 0; k < 4; ++k) {
            const TDateTime t = At(k);
            if (!(t <= end_)) break;
            if (ClockMarkOf(t).Minute == 0) {
                hourQuarter_ = k;
                firstHour_ = HourNumber(t);
                break;
            }
        }
    }

    // Columns of the plot in view.
    int32_t Columns() const { return right_ - left_ + 1; }

    // At most how many marks a step of `hours` has from the first hour to the end.
    double MarkCount(int64_t hours) const { return (end_ - first_) * 24.0 / static_cast<double>(hours) + 1; }

    // Calls `f` with each quarter in view, in time order.
    template <typename F>
    void Quarters(F&& f) const {
        for (int64_t k = 0;; ++k)
            if (!Visit(k, f)) break;
    }

    // Calls `f` with each whole hour in view that is a mark of a step of `hours`, in time order.
    template <typename F>
    void Marks(int32_t hours, F&& f) const {
        if (hourQuarter_ < 0 || hours <= 0) return;
        const int64_t ahead = ((-firstHour_ % hours) + hours) % hours;
        for (int64_t h = ahead;; h += hours)
            if (!Visit(hourQuarter_ + 4 * h, [&](const Quarter& q) {
                    if (q.Mark.Minute == 0 && IsStepMark(HourNumber(q.Time), hours)) f(q);
                }))
                break;
    }

private:
    TDateTime At(int64_t k) const { return first_ + static_cast<TDateTime>(k) * kQuarterHour; }

    // False once the quarter k is past the end.
    template <typename F>
    bool Visit(int64_t k, F&& f) const {
        const TDateTime t = At(k);
        if (!(t <= end_)) return false;
        const int64_t x = static_cast<int64_t>(graph_.TimeToX(t)) - scrollX_ + left_;
        if (x >= left_ && x <= right_) f(Quarter{t, static_cast<int32_t>(x), ClockMarkOf(t)});
        return true;
    }

    const TTimeGraph& graph_;
    int32_t scrollX_, left_, right_;
    TDateTime first_, end_;
    int64_t hourQuarter_ = -1;  // the quarter of the first whole hour; -1 when none reads as one
    int64_t firstHour_ = 0;
};

// The labels of the time axis: the hour below a day's step, the day (text 517, a date-time format) from a
// day's step on.
class TimeLabels {
public:
    TimeLabels(std::string dayFormat, const LabelWidth& width, int32_t gap)
        : dayFormat_(std::move(dayFormat)), width_(width), gap_(std::max(gap, 1)) {}

    std::string Text(const Quarter& q, int32_t step) const {
        if (step < 24) return Format("%d", {q.Mark.Hour % 24});
        return FormatDateTime(dayFormat_, q.Time);
    }

    // True when the marks of `step` can stand `gap` apart in the columns in view (with one before the
    // view and those of the first day, which a date-time below 1 puts out of it): a step failing this
    // needs no walk to be refused.
    bool CanFit(const HourWalk& walk, int32_t step) const {
        return walk.MarkCount(step) <= 2.0 * (walk.Columns() / gap_ + 2) + 24.0 / step;
    }

    // The first step from `shortest` on whose labels leave the gap between neighbours: those of
    // TimeStepHours, then the longest one doubled (a damaged study can span a century); 0 when even the
    // longest doubled step does not fit.
    int32_t Step(const HourWalk& walk, int32_t shortest) const {
        for (const int32_t step : TimeStepHours)
            if (step >= shortest && Clear(walk, step)) return step;
        for (int32_t step = TimeStepHours.back() * 2; step <= kLongestStep; step *= 2)
            if (Clear(walk, step)) return step;
        return 0;
    }

private:
    static constexpr int32_t kLongestStep = TimeStepHours.back() << 20;  // some 40,000 years

    bool Clear(const HourWalk& walk, int32_t step) const {
        if (!CanFit(walk, step)) return false;
        bool clear = true;
        bool any = false;
        int64_t previousRight = 0;
        walk.Marks(step, [&](const Quarter& q) {
            if (!clear) return;
            // Written centred: half the width on each side, the odd pixel counted on both.
            const int64_t half = (static_cast<int64_t>(width_ ? width_(Text(q, step)) : 0) + 1) / 2;
            if (any && q.Column - half - previousRight < gap_) clear = false;
            previousRight = q.Column + half;
            any = true;
        });
        return clear;
    }

    std::string dayFormat_;
    const LabelWidth& width_;
    int32_t gap_;
};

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

AxisTickPlan PlanTimeAxis(const TTimeGraph& graph, const AxisGeometry& g, int32_t targetWidth, bool nightLine,
                          const LabelWidth& labelWidth) {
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

    // Hours while a label fits in an hour or two, as the scale allows; longer steps (then days) where their
    // labels would touch.
    const HourWalk walk{graph, g, first, end};
    const std::string dayFormat = GetResourceString(kTextDayLabel);
    const TimeLabels labels{dayFormat, labelWidth, InchLength(g.Ppi, 1, 16)};
    const int32_t step = labels.Step(walk, scale <= 0.06 ? 2 : 1);

    if (step == 0) {
        // Not even the longest step fits the width: no ticks rather than a black band.
    } else if (step <= 2) {
        walk.Quarters([&](const Quarter& q) {
            const int32_t column = q.Column;
            if (q.Mark.Minute == 0) {
                if (IsStepMark(HourNumber(q.Time), step))
                    plan.Labels.push_back({{column, labelRow}, labels.Text(q, step)});
                plan.Ticks.push_back({{column, y}, {column, y + hourTick}});
            } else if (q.Mark.Minute == 15 || q.Mark.Minute == 45) {
                if (scale > 0.08) plan.Ticks.push_back({{column, y - 1}, {column, y + quarterTick}});
            } else if (q.Mark.Minute == 30) {
                if (scale > 0.07) plan.Ticks.push_back({{column, y - 1}, {column, y + halfTick}});
            }
        });
    } else {
        // A long tick under each label; short ones at the next shorter step when they stand apart.
        const int32_t minor = MinorStepHours(step);
        const bool minorTicks = minor > 0 && minor * 4 * scale >= 1.0 / 16 && labels.CanFit(walk, minor);
        walk.Marks(minorTicks ? minor : step, [&](const Quarter& q) {
            if (IsStepMark(HourNumber(q.Time), step)) {
                plan.Labels.push_back({{q.Column, labelRow}, labels.Text(q, step)});
                plan.Ticks.push_back({{q.Column, y}, {q.Column, y + hourTick}});
            } else {
                plan.Ticks.push_back({{q.Column, y}, {q.Column, y + quarterTick}});
            }
        });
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
