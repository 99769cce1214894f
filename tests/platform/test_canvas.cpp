// The canvas's pixel rules on a real QImage: which pixels lines, rectangles and fills cover, XOR and
// inversion undoing themselves, the dot pattern, clipping, and colour values.
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Color.h"

#include "support/ImageColor.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <climits>
#include <vector>

using namespace quelvin;
using testsupport::ColorAt;
using testsupport::kWhite;

namespace {

// TColor keeps red in its low byte, as ToQColorTest below confirms.
constexpr TColor kRed = 0x0000FF;

// Every test draws on a 20×20 white image.
struct CanvasTest : ::testing::Test, testsupport::QtAppFirst {
    QImage image = testsupport::WhiteImage(20, 20);

    // The columns (or rows) of row (or column) `at` that are not white.
    std::vector<int> Painted(bool row, int at) const {
        // With row true, x runs along row `at`; otherwise y runs down column `at`.
        std::vector<int> painted;
        for (int i = 0; i < 20; ++i)
            if (ColorAt(image, row ? i : at, row ? at : i) != kWhite) painted.push_back(i);
        return painted;
    }
    // Both ends are included: Range(8, 12) is 8, 9, 10, 11, 12.
    std::vector<int> Range(int from, int to) const {
        std::vector<int> r;
        for (int i = from; i <= to; ++i) r.push_back(i);
        return r;
    }
};

}  // namespace

TEST_F(CanvasTest, LinesLeaveOutTheEndPointInEveryDirection) {
    struct Case {
        QPoint from, to;
        bool row;
        int at, first, last;
    };
    const Case cases[] = {
        {{8, 5}, {13, 5}, true, 5, 8, 12},   // rightwards
        {{13, 5}, {8, 5}, true, 5, 9, 13},   // leftwards: Qt's own flat cap would give 8-12
        {{5, 8}, {5, 13}, false, 5, 8, 12},  // down
        {{5, 13}, {5, 8}, false, 5, 9, 13},  // up
    };
    for (const Case& c : cases) {
        // Each case starts again from a white image.
        image.fill(Qt::white);
        {
            // The canvas goes out of scope before its pixels are read.
            Canvas canvas(image);
            canvas.SetPenColor(kRed);
            canvas.MoveTo(c.from.x(), c.from.y());
            canvas.LineTo(c.to.x(), c.to.y());
            EXPECT_EQ(canvas.PenPos(), c.to);
        }
        EXPECT_EQ(Painted(c.row, c.at), Range(c.first, c.last)) << c.from.x() << "," << c.from.y();
        // The start point is always drawn, in the pen colour.
        EXPECT_EQ(ColorAt(image, c.row ? c.first : c.at, c.row ? c.at : c.first), kRed);
    }
}

TEST_F(CanvasTest, DiagonalLinesTakeTheSamePixelsBothWaysButTheEnd) {
    const auto draw = [&](QPoint a, QPoint b) {
        image.fill(Qt::white);
        Canvas canvas(image);
        canvas.SetPenColor(0);
        canvas.MoveTo(a.x(), a.y());
        canvas.LineTo(b.x(), b.y());
    };
    draw({2, 3}, {14, 8});
    const QImage forward = image.copy();
    EXPECT_EQ(ColorAt(forward, 2, 3), 0);
    // The end point is left out, as on straight lines.
    EXPECT_EQ(ColorAt(forward, 14, 8), kWhite);
    // One pixel per column, no gaps.
    for (int x = 2; x < 14; ++x) EXPECT_EQ(Painted(false, x).size(), 1u) << x;
    draw({14, 8}, {2, 3});
    EXPECT_EQ(ColorAt(image, 14, 8), 0);
    EXPECT_EQ(ColorAt(image, 2, 3), kWhite);
    // Column 2 is drawn only forward and column 14 only backward, so the comparison covers columns
    // 3 to 13.
    for (int x = 3; x < 14; ++x)
        for (int y = 0; y < 20; ++y) EXPECT_EQ(ColorAt(image, x, y), ColorAt(forward, x, y)) << x << "," << y;
}

TEST_F(CanvasTest, PolylineDrawsEachCornerOnceAndLeavesOutTheLastPoint) {
    Canvas canvas(image);
    // XOR with white turns the white image black (0). A corner hit twice would turn white again.
    canvas.SetPenColor(0xFFFFFF);
    canvas.SetPenMode(PenMode::Xor);
    canvas.MoveTo(1, 1);
    const std::vector<QPoint> points{{2, 2}, {10, 2}, {10, 9}, {4, 9}};
    canvas.Polyline(points);
    EXPECT_EQ(canvas.PenPos(), QPoint(1, 1));  // a polyline leaves the pen where it was
    EXPECT_EQ(ColorAt(image, 2, 2), 0);
    EXPECT_EQ(ColorAt(image, 10, 2), 0);  // XOR twice would have left the corner white
    EXPECT_EQ(ColorAt(image, 10, 9), 0);
    // (5,9) lies on the last segment, and its end (4,9) is left out.
    EXPECT_EQ(ColorAt(image, 5, 9), 0);
    EXPECT_EQ(ColorAt(image, 4, 9), kWhite);
}

// Row 4 runs from 15 down to 5, dots 0 to 10, and every even dot is drawn. The corner (4,4) is dot
// 11, so going down, dots 12, 14 and 16 fall at y 5, 7 and 9.
TEST_F(CanvasTest, DotsAreOneOnOneOffFromTheStart) {
    Canvas canvas(image);
    canvas.SetPenColor(0);
    canvas.SetPenStyle(PenStyle::Dot);
    canvas.MoveTo(15, 4);
    canvas.LineTo(4, 4);
    canvas.LineTo(4, 10);  // the pattern carries on round the corner
    EXPECT_EQ(Painted(true, 4), (std::vector<int>{5, 7, 9, 11, 13, 15}));
    EXPECT_EQ(Painted(false, 4), (std::vector<int>{5, 7, 9}));  // (4, 4) is dot 11: off
}

// The horizontal line also paints row 5, and the vertical one column 13. Row 7 stays empty because
// the vertical line's end point is left out.
TEST_F(CanvasTest, WidthTwoAddsTheRowAboveOrTheColumnLeft) {
    Canvas canvas(image);
    canvas.SetPenColor(0);
    canvas.SetPenWidth(2);
    canvas.MoveTo(3, 6);
    canvas.LineTo(8, 6);
    canvas.MoveTo(14, 3);
    canvas.LineTo(14, 7);
    EXPECT_EQ(Painted(false, 3), (std::vector<int>{5, 6}));
    EXPECT_EQ(Painted(true, 4), (std::vector<int>{13, 14}));
    EXPECT_EQ(Painted(true, 7), std::vector<int>{});
}

TEST_F(CanvasTest, ClearPenMovesWithoutDrawingAndFarLinesStayCheap) {
    Canvas canvas(image);
    canvas.SetPenStyle(PenStyle::Clear);
    canvas.MoveTo(0, 0);
    canvas.LineTo(19, 19);
    EXPECT_EQ(canvas.PenPos(), QPoint(19, 19));
    canvas.SetPenStyle(PenStyle::Solid);
    canvas.SetPenColor(0);
    // Four billion steps long; only the twenty inside the image are visited.
    canvas.MoveTo(INT_MIN, 7);
    canvas.LineTo(INT_MAX, 7);
    // The reversed diagonal also crosses the image, covering both corners but not (3,4).
    canvas.MoveTo(INT_MAX, INT_MAX);
    canvas.LineTo(INT_MIN, INT_MIN);
    EXPECT_EQ(Painted(true, 7), Range(0, 19));
    EXPECT_EQ(ColorAt(image, 0, 0), 0);
    EXPECT_EQ(ColorAt(image, 19, 19), 0);
    EXPECT_EQ(ColorAt(image, 3, 4), kWhite);
}

// Rectangle(2,2,5,5) covers 2 to 4 both ways: a black outline with only (3,3) left for the red
// brush.
TEST_F(CanvasTest, RectanglesLeaveOutTheRightColumnAndBottomRow) {
    {
        Canvas canvas(image);
        canvas.SetPenColor(0);
        canvas.SetBrushColor(kRed);
        canvas.Rectangle(2, 2, 5, 5);
        // This is normalised to x 8 to 11 and y 10 to 13, with the far column and row left out.
        canvas.FillRect(12, 10, 8, 14);  // corners in any order
    }
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 5; ++x) {
            const bool inside = x >= 2 && x <= 4 && y >= 2 && y <= 4;
            EXPECT_EQ(ColorAt(image, x, y), !inside ? kWhite : (x == 3 && y == 3 ? kRed : 0))
                << x << "," << y;
        }
    EXPECT_EQ(Painted(false, 10), Range(10, 13));
    EXPECT_EQ(Painted(true, 13), Range(8, 11));
    EXPECT_EQ(ColorAt(image, 12, 13), kWhite);
}

TEST_F(CanvasTest, ClearBrushFillsNothing) {
    Canvas canvas(image);
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.SetPenStyle(PenStyle::Clear);
    canvas.FillRect(0, 0, 20, 20);
    canvas.Rectangle(0, 0, 20, 20);
    canvas.PaintRegion(QRegion(0, 0, 20, 20));
    EXPECT_EQ(Painted(true, 5), std::vector<int>{});
}

// Different values at each pixel, so any pixel left wrong shows up.
TEST_F(CanvasTest, XorAndInversionTwiceRestoreTheImageByteForByte) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) image.setPixel(x, y, qRgb(x * 13, y * 11, (x * y) % 256));
    const QImage before = image.copy();
    {
        Canvas canvas(image);
        canvas.SetPenMode(PenMode::Xor);
        canvas.SetPenColor(0x123456);
        canvas.MoveTo(0, 0);
        canvas.LineTo(17, 19);
        canvas.InvertRect(3, 4, 11, 15);
    }
    EXPECT_NE(image, before);
    EXPECT_NE(ColorAt(image, 3, 4), ColorAt(before, 3, 4));
    // Column 11 is the inverted rectangle's excluded right edge, and the diagonal passes near x 4
    // on row 5, so (11,5) is untouched.
    EXPECT_EQ(image.pixel(11, 5), before.pixel(11, 5));
    {
        Canvas canvas(image);
        // Undone in the reverse order. Each operation undoes itself, so the bytes must match
        // exactly.
        canvas.InvertRect(3, 4, 11, 15);
        canvas.SetPenMode(PenMode::Xor);
        canvas.SetPenColor(0x123456);
        canvas.MoveTo(0, 0);
        canvas.LineTo(17, 19);
    }
    ASSERT_EQ(image.sizeInBytes(), before.sizeInBytes());
    EXPECT_EQ(0,
              std::memcmp(image.constBits(), before.constBits(), static_cast<size_t>(image.sizeInBytes())));
}

// Pixels writes the colour directly: a second XOR write of red still leaves red.
TEST_F(CanvasTest, PixelsOutsideAreIgnoredAndIgnoreThePenMode) {
    Canvas canvas(image);
    canvas.SetPenMode(PenMode::Xor);
    canvas.Pixels(3, 4, kRed);
    canvas.Pixels(3, 4, kRed);
    // Coordinates from 0 to 19 are inside the image; anything else is dropped without error.
    canvas.Pixels(-1, 0, kRed);
    canvas.Pixels(20, 0, kRed);
    canvas.Pixels(0, 20, kRed);
    EXPECT_EQ(ColorAt(image, 3, 4), kRed);
    EXPECT_EQ(ColorAt(image, 0, 0), kWhite);
    EXPECT_EQ(ColorAt(image, 19, 0), kWhite);
}

TEST_F(CanvasTest, ClipKeepsDrawingInsideTheRegionUntilCleared) {
    Canvas canvas(image);
    canvas.SetBrushColor(kRed);
    canvas.SetClipRegion(QRegion(5, 0, 3, 20));  // columns 5-7
    canvas.FillRect(0, 0, 20, 1);
    canvas.SetPenColor(0);
    canvas.MoveTo(0, 2);
    canvas.LineTo(20, 2);
    // This region covers columns 0 to 6, so the clip leaves 5 and 6.
    canvas.PaintRegion(QRegion(0, 4, 7, 1));
    canvas.ClearClipRegion();
    // After the clip is cleared, FillRect(0,6,2,7) paints columns 0 and 1 only.
    canvas.FillRect(0, 6, 2, 7);
    EXPECT_EQ(Painted(true, 0), Range(5, 7));
    EXPECT_EQ(Painted(true, 2), Range(5, 7));
    EXPECT_EQ(Painted(true, 4), Range(5, 6));
    EXPECT_EQ(Painted(true, 6), Range(0, 1));
}

// A canvas built on someone else's painter must restore its composition mode and clip when it goes
// away.
TEST_F(CanvasTest, ABorrowedPainterGetsItsStateBack) {
    QPainter painter(&image);
    painter.setClipRect(0, 0, 10, 10);
    {
        Canvas canvas(painter);
        canvas.SetPenMode(PenMode::Xor);
        canvas.SetPenColor(kWhite);
        canvas.SetClipRegion(QRegion(0, 0, 2, 2));
        canvas.MoveTo(0, 0);
        canvas.LineTo(5, 0);
    }
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    EXPECT_EQ(painter.clipRegion(), QRegion(0, 0, 10, 10));
    painter.end();
    // The line was clipped to the canvas's region, columns 0 and 1, within the painter's clip.
    EXPECT_EQ(Painted(true, 0), Range(0, 1));
}

// A translated painter moves the origin; what lies left of or above it is still on the image, and what
// lies past the image's far edges is not.
TEST_F(CanvasTest, ATranslatedPainterDrawsEitherSideOfItsOrigin) {
    // Shifting the painter by (10,10) puts canvas (-4,-6) at image (6,4), and canvas column 7 at
    // image column 17.
    QPainter painter(&image);
    painter.translate(10, 10);
    {
        Canvas canvas(painter);
        canvas.SetPenColor(kRed);
        canvas.MoveTo(-4, -6);  // a row left of the origin and on past the right edge
        canvas.LineTo(30, -6);
        canvas.MoveTo(7, -3);  // a column from above the origin down past the bottom
        canvas.LineTo(7, 30);
        canvas.SetBrushColor(kRed);
        // This maps to image x -2 to 1 on row 15, so only columns 0 and 1 show.
        canvas.FillRect(-12, 5, -8, 6);  // cut at the image's left edge
        // (-10,9) maps to image (0,19); (-11,9) would be x -1.
        canvas.Pixels(-10, 9, kRed);
        canvas.Pixels(-11, 9, kRed);  // outside: ignored
    }
    painter.end();
    EXPECT_EQ(Painted(true, 4), Range(6, 19));
    std::vector<int> column{4};  // where the row crosses it
    for (int y = 7; y <= 19; ++y) column.push_back(y);
    EXPECT_EQ(Painted(false, 17), column);
    EXPECT_EQ(Painted(true, 15), (std::vector<int>{0, 1, 17}));
    EXPECT_EQ(Painted(true, 19), (std::vector<int>{0, 17}));
}

// A canvas on a null image is inactive: drawing does nothing and its width is 0.
TEST_F(CanvasTest, NullImageDrawsNothing) {
    QImage none;
    Canvas canvas(none);
    EXPECT_FALSE(canvas.IsActive());
    canvas.MoveTo(0, 0);
    canvas.LineTo(5, 5);
    canvas.FillRect(0, 0, 5, 5);
    canvas.InvertRect(0, 0, 5, 5);
    EXPECT_EQ(canvas.Width(), 0);
}

TEST(ToQColorTest, RedIsTheLowByte) {
    EXPECT_EQ(ToQColor(0xFF0000), QColor(0, 0, 255));
    // 16512 is 0x004080: 0x80 (128) red in the low byte, 0x40 (64) green.
    EXPECT_EQ(ToQColor(16512), QColor(128, 64, 0));
    EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0xFFFFFF), QColor(255, 255, 255));
}
