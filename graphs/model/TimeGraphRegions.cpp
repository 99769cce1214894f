// The ten region slots of the time graph: threshold and curve polygons, the asleep bands and the white-coat
// hour, held by value.

#include "graphs/model/PaintGeometry.h"
#include "graphs/model/TimeGraph.h"

namespace quelvin {

namespace {

// One hour as a fraction of a day. The white-coat band runs from StartTime to StartTime plus this.
constexpr TDateTime kOneHour = 1.0 / 24.0;

// Wraps a point list into a region shape whose polygon is the only part that is filled in.
TRegionShape Polygon(std::vector<TPoint> points) {
    TRegionShape shape;
    shape.Polygon = std::move(points);
    return shape;
}

// The polygon above a line of points (closed over row -1) and the one below it (closed over Height + 1).
void BuildAboveBelow(std::vector<TPoint> points, TPoint rightTop, int32_t height, TRegionShape& above,
                     TRegionShape& below) {
    // The end points are captured before the closing corners are appended. Callers return early on
    // an empty list, so front() and back() always have a point to read.
    const TPoint first = points.front();
    const TPoint last = points.back();
    points.push_back({rightTop.x, last.y});
    points.push_back({rightTop.x, -1});
    points.push_back({-1, -1});
    points.push_back({-1, first.y});
    // The copy is taken after the four corners are appended, so it differs only in the two corners
    // at row -1 (entries size-3 and size-2), which move to row height + 1. Example: points
    // (0,10),(5,20),(9,15), rightTop.x 11 and height 100 give above
    // …,(11,15),(11,-1),(-1,-1),(-1,10) and below …,(11,15),(11,101),(-1,101),(-1,10).
    std::vector<TPoint> lower = points;
    lower[lower.size() - 3].y = height + 1;
    lower[lower.size() - 2].y = height + 1;
    above = Polygon(std::move(points));
    below = Polygon(std::move(lower));
}

// The index into regions_ is the enumerator's integer value.
std::size_t SlotIndex(TRegionSlot slot) {
    return static_cast<std::size_t>(slot);
}

}  // namespace

// Returns a reference into regions_. Later Build and Free calls overwrite that element in place.
const TRegionShape& TTimeGraph::Region(TRegionSlot slot) const {
    return regions_[SlotIndex(slot)];
}

void TTimeGraph::BuildThresholdRegions() {
    // One column past the plot, mirroring column -1 on the left, so each polygon's side edges fall
    // outside the visible area.
    const int32_t right = PlotWidth() + 1;
    const auto build = [&](const std::vector<int32_t>& values, TRegionSlot above, TRegionSlot below) {
        // Both slots are cleared first, so a threshold with no points leaves them empty instead of
        // holding the previous shape.
        regions_[SlotIndex(above)].Clear();
        regions_[SlotIndex(below)].Clear();
        std::vector<TPoint> points = MakePoints(values, thresholdTimes_, false);
        if (points.empty()) return;
        BuildAboveBelow(std::move(points), {right, 0}, Height, regions_[SlotIndex(above)],
                        regions_[SlotIndex(below)]);
    };
    build(thresholdSys_, TRegionSlot::SysThresholdAbove, TRegionSlot::SysThresholdBelow);
    build(thresholdDia_, TRegionSlot::DiaThresholdAbove, TRegionSlot::DiaThresholdBelow);
}

// BuildAboveBelow reads only the x of its rightTop argument, so the closing edge here is vertical
// at the last point's column.
void TTimeGraph::BuildReadingRegions() {
    // The right side closes at the last valid reading, the left side at column -1.
    const auto build = [&](const std::vector<int32_t>& values, TRegionSlot above, TRegionSlot below) {
        regions_[SlotIndex(above)].Clear();
        regions_[SlotIndex(below)].Clear();
        std::vector<TPoint> points = MakePoints(values, readingTimes_, true);
        if (points.empty()) return;
        const TPoint last = points.back();
        BuildAboveBelow(std::move(points), last, Height, regions_[SlotIndex(above)],
                        regions_[SlotIndex(below)]);
    };
    build(readingSys_, TRegionSlot::SysCurveAbove, TRegionSlot::SysCurveBelow);
    build(readingDia_, TRegionSlot::DiaCurveAbove, TRegionSlot::DiaCurveBelow);
}

void TTimeGraph::BuildPeriodRegions() {
    // Resets the column pairs and their count before the scan, so the bands of the previous call
    // do not survive.
    asleepColumns_.fill({});
    asleepColumnCount_ = 0;
    TRegionShape& asleep = regions_[SlotIndex(TRegionSlot::AsleepRegion)];
    asleep.Clear();
    // Asks for at most 51 periods and stops at the first one GetPeriod does not supply. Awake
    // periods add nothing.
    for (int32_t n = 0; n <= 50; ++n) {
        TDateTime start = 0, end = 0;
        bool awake = false;
        if (!GetPeriod(n, start, awake, end)) break;
        if (awake) continue;
        // Both ends are clamped to 0..Width, so a period reaching past either edge is cut at that
        // edge. The full-height rect and the column pair record the same clipped span.
        const int32_t x0 = ClampInt(TimeToX(start), 0, Width);
        const int32_t x1 = ClampInt(TimeToX(end), 0, Width);
        asleep.Rects.push_back({x0, 0, x1, Height});
        asleepColumns_[static_cast<std::size_t>(asleepColumnCount_)] = {x0, x1};
        ++asleepColumnCount_;
    }
    TRegionShape& whiteCoat = regions_[SlotIndex(TRegionSlot::WhiteCoatRegion)];
    whiteCoat.Clear();
    // The white-coat band is rebuilt on every call: full height, from StartTime's column to the
    // column one hour later.
    whiteCoat.Rects.push_back({TimeToX(StartTime), 0, TimeToX(StartTime + kOneHour), Height});
}

void TTimeGraph::FreeThresholdRegion(bool systolic, bool above) {
    // The two flags pick one of the four threshold slots. Only that slot is cleared; its partner
    // polygon stays.
    const TRegionSlot slot = systolic
                                 ? (above ? TRegionSlot::SysThresholdAbove : TRegionSlot::SysThresholdBelow)
                                 : (above ? TRegionSlot::DiaThresholdAbove : TRegionSlot::DiaThresholdBelow);
    regions_[SlotIndex(slot)].Clear();
}

void TTimeGraph::FreeReadingRegion(bool systolic, bool above) {
    const TRegionSlot slot = systolic ? (above ? TRegionSlot::SysCurveAbove : TRegionSlot::SysCurveBelow)
                                      : (above ? TRegionSlot::DiaCurveAbove : TRegionSlot::DiaCurveBelow);
    regions_[SlotIndex(slot)].Clear();
}

void TTimeGraph::FreePeriodRegions() {
    regions_[SlotIndex(TRegionSlot::WhiteCoatRegion)].Clear();
    regions_[SlotIndex(TRegionSlot::AsleepRegion)].Clear();
}

void TTimeGraph::FreeRegions() {
    // Clears every slot, including the asleep and white-coat bands. It does not touch
    // asleepColumns_ or its count.
    for (TRegionShape& region : regions_) region.Clear();
}

}  // namespace quelvin
