#pragma once
// Plain geometry the time graph hands to its painters: points, rectangles, region shapes, pen styles.
// Nothing here draws; a painter turns these into canvas calls.

#include <cstdint>
#include <vector>

namespace quelvin {

struct TPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left, top, right, bottom; the right column and the bottom row lie outside.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

// The contents of one region slot, held by value: a polygon filled odd-even (alternate), or the union of
// rectangles, or nothing. A slot that holds nothing paints nothing, and combining it gives nothing.
struct TRegionShape {
    std::vector<TPoint> Polygon;
    std::vector<TRect> Rects;
    bool Empty() const { return Polygon.empty() && Rects.empty(); }
    void Clear() {
        Polygon.clear();
        Rects.clear();
    }
    friend bool operator==(const TRegionShape&, const TRegionShape&) = default;
};

enum class TPenStyle { Solid, Dotted };

// A line from From to To (the canvas leaves out To) in colour Color of the graph's table.
struct TLineSegment {
    TPoint From;
    TPoint To;
    int Color = 0;
    TPenStyle Style = TPenStyle::Solid;
    friend bool operator==(const TLineSegment&, const TLineSegment&) = default;
};

// A polyline through Points in colour Color of the graph's table, solid.
struct TPolylineShape {
    std::vector<TPoint> Points;
    int Color = 0;
    friend bool operator==(const TPolylineShape&, const TPolylineShape&) = default;
};

}  // namespace quelvin
