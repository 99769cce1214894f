#pragma once
// A region of the time graph over QRegion: a polygon, a rectangle or the combination of two regions,
// painted by clipping the canvas to it and filling with the canvas's brush.

#include "graphs/model/GraphShapes.h"

#include <QRegion>

#include <span>

namespace quelvin {

class Canvas;

class TRegion {
public:
    static constexpr int Alternate = 1;  // odd-even filling, the only mode the graph uses
    static constexpr int Winding = 2;
    static constexpr int Intersection = 1;
    static constexpr int Union = 2;

    // No region: paints nothing and combines to nothing.
    TRegion() = default;
    // The polygon's right and bottom edges lie outside, as the rectangle's right column and bottom row do.
    static TRegion CreatePolygon(std::span<const TPoint> points, int fillMode);
    static TRegion CreateRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // `first` with `second` (Intersection or Union); no region when either is missing or the mode unknown.
    static TRegion CreateCombined(const TRegion* first, const TRegion* second, int mode);
    // The contents of one of the graph's region slots: its polygon (alternate), or the union of its
    // rectangles, or no region.
    static TRegion FromShape(const TRegionShape& shape);

    bool Exists() const { return exists_; }
    const QRegion& Area() const { return area_; }
    // Fills the region with the canvas's brush; the canvas's clip is cleared afterwards.
    void Paint(Canvas& canvas) const;

private:
    explicit TRegion(QRegion area) : area_(std::move(area)), exists_(true) {}

    QRegion area_;
    bool exists_ = false;
};

}  // namespace quelvin
