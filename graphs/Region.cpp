#include "graphs/Region.h"

#include "platform/canvas/Canvas.h"

#include <QPolygon>

#include <algorithm>

namespace quelvin {

TRegion TRegion::CreatePolygon(std::span<const TPoint> points, int fillMode) {
    // Within a run of points on one column only the run's first and last point are kept: the path between
    // them goes up and down that one vertical line, and every scan line crosses it as often, in parity and in
    // direction, as the one edge from first to last, so the region is the same. A curve of more readings
    // than the graph has columns then gives at most two points a column; the region's scan conversion,
    // which sorts the edges crossing each scan line, grew faster than the points.
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TPoint& p = points[i];
        const bool inRun = i > 0 && i + 1 < points.size() && points[i - 1].x == p.x && points[i + 1].x == p.x;
        if (!inRun) polygon.append(QPoint(p.x, p.y));
    }
    return TRegion(QRegion(polygon, fillMode == Winding ? Qt::WindingFill : Qt::OddEvenFill));
}

TRegion TRegion::CreateRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // QRect keeps its width in an int: a rectangle reaching across the whole 32-bit range would overflow it,
    // and nothing is drawn that far out anyway.
    constexpr int32_t kFar = 1 << 29;
    left = std::clamp(left, -kFar, kFar);
    right = std::clamp(right, -kFar, kFar);
    top = std::clamp(top, -kFar, kFar);
    bottom = std::clamp(bottom, -kFar, kFar);
    return TRegion(QRegion(left, top, right - left, bottom - top));
}

TRegion TRegion::CreateCombined(const TRegion* first, const TRegion* second, int mode) {
    if (first == nullptr || second == nullptr || !first->exists_ || !second->exists_) return TRegion();
    switch (mode) {
        case Intersection:
            return TRegion(first->area_.intersected(second->area_));
        case Union:
            return TRegion(first->area_.united(second->area_));
        default:
            return TRegion();
    }
}

TRegion TRegion::FromShape(const TRegionShape& shape) {
    if (!shape.Polygon.empty()) return CreatePolygon(shape.Polygon, Alternate);
    if (shape.Rects.empty()) return TRegion();
    TRegion region =
        CreateRect(shape.Rects[0].Left, shape.Rects[0].Top, shape.Rects[0].Right, shape.Rects[0].Bottom);
    for (size_t i = 1; i < shape.Rects.size(); ++i) {
        const TRect& r = shape.Rects[i];
        const TRegion next = CreateRect(r.Left, r.Top, r.Right, r.Bottom);
        region = CreateCombined(&region, &next, Union);
    }
    return region;
}

void TRegion::Paint(Canvas& canvas) const {
    if (!exists_) return;
    canvas.SetClipRegion(area_);
    canvas.PaintRegion(area_);
    canvas.ClearClipRegion();
}

}  // namespace quelvin
