// The graph's regions and gradients on a real QImage: which pixels a region covers, combinations with a
// missing region, and the per-column fade.
#include "graphs/GradientRect.h"
#include "graphs/Region.h"
#include "platform/canvas/Canvas.h"

#include "support/ImageColor.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QPolygon>
#include <QRegion>

#include <cmath>
#include <vector>

using namespace quelvin;
using testsupport::ColorAt;
using testsupport::kWhite;

namespace {

constexpr TColor kBlue = 0xFF0000;

struct DrawingTest : ::testing::Test, testsupport::QtAppFirst {
    QImage image = testsupport::WhiteImage(20, 10);

    void Paint(const TRegion& region) {
        Canvas canvas(image);
        canvas.SetBrushColor(kBlue);
        region.Paint(canvas);
        // The clip is gone afterwards.
        canvas.SetBrushColor(0);
        canvas.FillRect(19, 9, 20, 10);
    }
    // Every painted pixel as (x, y), row by row; the corner pixel (19, 9) left out.
    std::vector<QPoint> Painted() const {
        std::vector<QPoint> painted;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (ColorAt(image, x, y) == kBlue) painted.emplace_back(x, y);
        return painted;
    }
    static std::vector<QPoint> Block(int x0, int y0, int x1, int y1) {
        std::vector<QPoint> block;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) block.emplace_back(x, y);
        return block;
    }
};

}  // namespace

TEST_F(DrawingTest, RectRegionLeavesOutItsRightColumnAndBottomRow) {
    Paint(TRegion::CreateRect(4, 0, 9, 10));
    EXPECT_EQ(Painted(), Block(4, 0, 8, 9));
    EXPECT_EQ(ColorAt(image, 19, 9), 0);
}

TEST_F(DrawingTest, PolygonRegionLeavesOutItsRightAndBottomEdge) {
    const std::vector<TPoint> square{{2, 2}, {8, 2}, {8, 6}, {2, 6}};
    Paint(TRegion::CreatePolygon(square, TRegion::Alternate));
    EXPECT_EQ(Painted(), Block(2, 2, 7, 5));
}

TEST_F(DrawingTest, AlternateFillingLeavesTheDoublyCoveredPartOut) {
    // Two overlapping squares in one outline: the overlap is crossed twice, so odd-even leaves it empty.
    const std::vector<TPoint> twice{{0, 0}, {6, 0}, {6, 6}, {3, 6}, {3, 3}, {9, 3}, {9, 9}, {0, 9}, {0, 0}};
    Paint(TRegion::CreatePolygon(twice, TRegion::Alternate));
    EXPECT_EQ(ColorAt(image, 1, 1), kBlue);
    EXPECT_EQ(ColorAt(image, 4, 4), kWhite);
    EXPECT_EQ(ColorAt(image, 7, 7), kBlue);
}

// Curves with many points on one column (more readings than the graph has columns): the region keeps only
// each column's first and last point and must cover exactly what the whole outline covers, in both fills.
TEST_F(DrawingTest, PolygonRegionWithManyPointsAColumnCoversWhatItsWholeOutlineCovers) {
    struct Case {
        int pointsPerColumn;
        int swing;  // how far the curve moves up and down within a column
    };
    for (const Case c : {Case{1, 5}, Case{2, 3}, Case{8, 17}, Case{13, 40}})
        for (const int mode : {TRegion::Alternate, TRegion::Winding}) {
            std::vector<TPoint> outline;
            for (int i = 0; i < 60 * c.pointsPerColumn; ++i)
                outline.push_back({i / c.pointsPerColumn, 50 + ((i * 7) % (2 * c.swing + 1)) - c.swing});
            outline.push_back({outline.back().x, -1});
            outline.push_back({-1, -1});
            outline.push_back({-1, outline.front().y});
            QPolygon whole;
            for (const TPoint& p : outline) whole.append(QPoint(p.x, p.y));
            const QRegion expected(whole, mode == TRegion::Winding ? Qt::WindingFill : Qt::OddEvenFill);
            EXPECT_EQ(TRegion::CreatePolygon(outline, mode).Area(), expected)
                << c.pointsPerColumn << " points a column, fill mode " << mode;
        }
}

TEST_F(DrawingTest, CombinedRegions) {
    const TRegion left = TRegion::CreateRect(0, 0, 6, 4);
    const TRegion right = TRegion::CreateRect(4, 2, 10, 6);
    Paint(TRegion::CreateCombined(&left, &right, TRegion::Intersection));
    EXPECT_EQ(Painted(), Block(4, 2, 5, 3));

    image.fill(Qt::white);
    Paint(TRegion::CreateCombined(&left, &right, TRegion::Union));
    EXPECT_EQ(Painted().size(), 24u + 24u - 4u);
}

TEST_F(DrawingTest, MissingRegionCombinesToNothingNotEvenADot) {
    const TRegion some = TRegion::CreateRect(0, 0, 20, 10);
    const TRegion none;
    for (const int mode : {TRegion::Intersection, TRegion::Union}) {
        EXPECT_FALSE(TRegion::CreateCombined(&some, &none, mode).Exists());
        EXPECT_FALSE(TRegion::CreateCombined(nullptr, &some, mode).Exists());
        Paint(TRegion::CreateCombined(&none, &some, mode));
    }
    EXPECT_FALSE(TRegion::CreateCombined(&some, &some, 3).Exists());
    Paint(TRegion::FromShape(TRegionShape{}));
    EXPECT_EQ(Painted(), std::vector<QPoint>{});
}

TEST_F(DrawingTest, ShapeOfRectanglesIsTheirUnion) {
    TRegionShape shape;
    shape.Rects = {{1, 0, 3, 2}, {5, 1, 6, 3}};
    Paint(TRegion::FromShape(shape));
    EXPECT_EQ(Painted(), (std::vector<QPoint>{{1, 0}, {2, 0}, {1, 1}, {2, 1}, {5, 1}, {5, 2}}));
}

TEST_F(DrawingTest, GradientRunsColumnByColumnFromTheFirstColour) {
    {
        Canvas canvas(image);
        canvas.SetBrush({0x00FF00, BrushStyle::Solid});
        // White to (0, 0, 128) over 8 columns: blue stays 255, red and green fall by 255/8 per column.
        GradientRect(canvas, {2, 1, 10, 9}, kWhite, 0x800000);
        GradientRect(canvas, {12, 0, 12, 10}, 0, 0);  // width 0
        GradientRect(canvas, {15, 0, 13, 10}, 0, 0);  // reversed
        EXPECT_EQ(canvas.Brush().Color, 0x00FF00);
    }
    EXPECT_EQ(ColorAt(image, 1, 5), kWhite);
    EXPECT_EQ(ColorAt(image, 2, 1), kWhite);  // exactly the first colour
    EXPECT_EQ(ColorAt(image, 2, 8), kWhite);
    EXPECT_EQ(ColorAt(image, 5, 9), kWhite);  // bottom row outside
    // Column 2 + k: red and green 255 - 255·k/8, blue 255 - 127·k/8, each rounded half to even.
    const auto expected = [](int k) {
        const auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
        const int rg = round(255.0 - 255.0 * k / 8);
        const int b = round(255.0 - 127.0 * k / 8);
        return rg + 256 * rg + 65536 * b;
    };
    for (int k = 1; k < 8; ++k) EXPECT_EQ(ColorAt(image, 2 + k, 4), expected(k)) << k;
    EXPECT_EQ(ColorAt(image, 3, 0), kWhite);
    EXPECT_EQ(ColorAt(image, 10, 4), kWhite);  // right edge outside
    for (int x = 11; x < 20; ++x) EXPECT_EQ(ColorAt(image, x, 4), kWhite) << x;
}
