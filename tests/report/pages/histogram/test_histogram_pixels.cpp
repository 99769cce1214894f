// The plotter's pixels on a real picture at 96 pixels per inch: the plot area moved to its corner, the frame
// and ticks on both sides of it, bars as filled outlines, the marker over them, nothing without a canvas.
#include "report/pages/Histogram.h"

#include "platform/canvas/Canvas.h"
#include "support/ImageColor.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace quelvin;
using testsupport::ColorAt;
using testsupport::kWhite;

namespace {

constexpr TColor kBlack = 0;
constexpr TColor kRed = 0x0000FF;

// Plot area 2 x 1 inch at (0.3, 0.15): 192 x 96 pixels from (29, 14); x 100-160, y 0-100.
struct HistogramPixels : ::testing::Test, testsupport::QtAppFirst {
    HistogramPixels() {
        image = testsupport::WhiteImage(249, 139);
        SetPixelsPerInch(image, 96);
        painter.begin(&image);
        histogram.SetCanvas(&painter);
        histogram.Left = 0.3;
        histogram.Top = 0.15;
        histogram.Width = 2.0;
        histogram.Height = 1.0;
        histogram.XMinimum = 100;
        histogram.XMaximum = 160;
    }
    // The colour at plot pixel (x, y), read after the painter ended.
    TColor At(int x, int y) {
        if (painter.isActive()) painter.end();
        return ColorAt(image, 29 + x, 14 + y);
    }
    QImage image;
    QPainter painter;
    THistogram histogram;
};

}  // namespace

TEST(HistogramFieldsTest, StartValues) {
    const THistogram h;
    EXPECT_EQ(h.GetCanvas(), nullptr);
    EXPECT_EQ(h.Left, 0);
    EXPECT_EQ(h.Width, 0);
    EXPECT_EQ(h.YMinimum, 0);
    EXPECT_EQ(h.YMaximum, 100);
    EXPECT_EQ(h.XMinimum, 0);
    EXPECT_EQ(h.XMaximum, 0);
    EXPECT_EQ(h.YMinorDivisions, 1);
    EXPECT_EQ(h.XMinorDivisions, 1);
    EXPECT_EQ(h.Marker, 0);
    EXPECT_EQ(h.MajorTick, 0.05);
    EXPECT_EQ(h.MinorTick, 0.025);
    EXPECT_EQ(h.XLabelDivisor, 1);
}

TEST_F(HistogramPixels, MeasuresFromTheCanvasDevice) {
    EXPECT_EQ(histogram.PixelsPerInchX, 96);
    EXPECT_EQ(histogram.PixelsPerInchY, 96);
    EXPECT_EQ(histogram.InchToPixelX(0.3), 29);   // 28.8
    EXPECT_EQ(histogram.InchToPixelY(0.15), 14);  // 14.4
    EXPECT_EQ(histogram.ValueToX(100), 0);
    EXPECT_EQ(histogram.ValueToX(130), 96);
    EXPECT_EQ(histogram.ValueToX(101), 3);  // 3.2, truncated
    EXPECT_EQ(histogram.ValueToY(0), 96);
    EXPECT_EQ(histogram.ValueToY(50), 48);
    EXPECT_EQ(histogram.ValueToY(33), 64);  // 96 - 31.68 = 64.32
    histogram.XMaximum = histogram.XMinimum;
    histogram.YMaximum = histogram.YMinimum;
    EXPECT_EQ(histogram.ValueToX(130), 0);
    EXPECT_EQ(histogram.ValueToY(50), 0);

    QImage fine = testsupport::WhiteImage(10, 10);
    SetPixelsPerInch(fine, 120);
    QPainter other(&fine);
    histogram.SetCanvas(&other);
    EXPECT_EQ(histogram.PixelsPerInchX, 120);
    EXPECT_EQ(histogram.InchToPixelX(0.3), 36);
}

TEST_F(HistogramPixels, AxesAroundThePlotAreaAndTheOriginPutBack) {
    histogram.DrawAxes();
    EXPECT_TRUE(painter.transform().isIdentity());
    // The frame: columns 0..191, rows 0..95.
    EXPECT_EQ(At(0, 0), kBlack);
    EXPECT_EQ(At(191, 95), kBlack);
    EXPECT_EQ(At(192, 40), kWhite);
    EXPECT_EQ(At(100, 96 + 3), kWhite);  // no tick at 131.25
    // A major tick at 130 goes down 5 pixels from the bottom edge, a minor one at 135 two.
    for (int y = 96; y < 101; ++y) EXPECT_EQ(At(96, y), kBlack) << y;
    EXPECT_EQ(At(112, 96), kBlack);
    EXPECT_EQ(At(112, 97), kBlack);
    EXPECT_EQ(At(112, 98), kWhite);
    // Left of the plot area: the major tick at y 50 runs 5 pixels to the left from the edge, a minor one at
    // 55 two.
    for (int x = -4; x <= 0; ++x) EXPECT_EQ(At(x, 48), kBlack) << x;
    EXPECT_EQ(At(-5, 48), kWhite);
    EXPECT_EQ(At(-1, 43), kBlack);  // 96 - 52.8 = 43.2
    EXPECT_EQ(At(-2, 43), kWhite);
    // Labels: something dark left of the ticks beside "50" and under the tick at 140.
    bool labelLeft = false, labelBelow = false;
    for (int x = -28; x < -10; ++x)
        for (int y = 40; y < 56; ++y) labelLeft = labelLeft || At(x, y) != kWhite;
    for (int x = 120; x < 136; ++x)
        for (int y = 101; y < 114; ++y) labelBelow = labelBelow || At(x, y) != kWhite;
    EXPECT_TRUE(labelLeft);
    EXPECT_TRUE(labelBelow);
}

TEST_F(HistogramPixels, ABarIsItsOutlineWithBothEdgesAndTheFillInside) {
    histogram.DrawBar({50, 5, 130, kBlack, kRed, BrushStyle::Solid});
    histogram.DrawBar({0, 5, 145, kBlack, kRed, BrushStyle::Solid});  // 0 %: no pixel
    EXPECT_TRUE(painter.transform().isIdentity());
    // Columns 96 .. 112, rows 48 .. 96.
    EXPECT_EQ(At(96, 60), kBlack);
    EXPECT_EQ(At(112, 60), kBlack);
    EXPECT_EQ(At(113, 60), kWhite);
    EXPECT_EQ(At(95, 60), kWhite);
    EXPECT_EQ(At(100, 48), kBlack);
    EXPECT_EQ(At(100, 47), kWhite);
    EXPECT_EQ(At(100, 96), kBlack);
    EXPECT_EQ(At(100, 97), kWhite);
    EXPECT_EQ(At(104, 70), kRed);
    for (int x = 140; x <= 160; ++x)
        for (int y = 0; y <= 97; ++y) ASSERT_EQ(At(x, y), kWhite) << x << "," << y;
}

TEST_F(HistogramPixels, TheMarkerIsAColumnOverTheBarsInsideTheRangeOnly) {
    histogram.DrawBar({50, 5, 130, kBlack, kRed, BrushStyle::Solid});
    histogram.Marker = 130;
    histogram.DrawMarker(HistogramBlue);
    EXPECT_TRUE(painter.transform().isIdentity());
    for (int y = 1; y <= 96; ++y) EXPECT_EQ(At(96, y), HistogramBlue) << y;
    EXPECT_EQ(At(96, 0), kWhite);  // the line leaves out its end
    EXPECT_EQ(At(97, 70), kRed);

    for (const int32_t marker : {0, -5, 99, 161}) {
        image.fill(Qt::white);
        painter.begin(&image);
        histogram.Marker = marker;
        histogram.DrawMarker(HistogramBlue);
        painter.end();
        for (int x = -29; x < 220; ++x) ASSERT_NE(At(x, 50), HistogramBlue) << marker;
    }
}

TEST_F(HistogramPixels, NothingWithoutACanvas) {
    painter.end();
    THistogram loose;
    loose.Width = 1;
    loose.Height = 1;
    loose.XMaximum = 100;
    loose.Marker = 50;
    loose.SetCanvas(&painter);  // not active
    EXPECT_EQ(loose.GetCanvas(), nullptr);
    loose.DrawAxes();
    loose.DrawBar({50, 5, 10, kBlack, kRed, BrushStyle::Solid});
    loose.DrawMarker(HistogramBlue);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_EQ(ColorAt(image, x, y), kWhite);
}

// Pixels wider than tall (192 across, 96 down): the origin takes both offsets in horizontal pixels, ticks
// to the left are measured across and ticks downwards down.
TEST(HistogramUnevenPixels, EachLengthInItsOwnDirection) {
    testsupport::EnsureQtApp();
    QImage image = testsupport::WhiteImage(500, 150);
    image.setDotsPerMeterX(7559);  // 192 per inch
    image.setDotsPerMeterY(3780);  // 96 per inch
    QPainter painter(&image);
    THistogram histogram;
    histogram.SetCanvas(&painter);
    ASSERT_EQ(histogram.PixelsPerInchX, 192);
    ASSERT_EQ(histogram.PixelsPerInchY, 96);
    histogram.Left = 0.3;  // 58 pixels
    histogram.Top = 0.15;  // 29 pixels, across
    histogram.Width = 2.0;
    histogram.Height = 1.0;
    histogram.XMinimum = 100;
    histogram.XMaximum = 160;
    histogram.DrawAxes();
    painter.end();
    const int x0 = 58, y0 = 29;
    EXPECT_EQ(ColorAt(image, x0, y0), kBlack);           // the frame's corner
    EXPECT_EQ(ColorAt(image, x0 - 1, y0 + 48), kBlack);  // the tick at y 50, 10 pixels long
    EXPECT_EQ(ColorAt(image, x0 - 9, y0 + 48), kBlack);
    EXPECT_EQ(ColorAt(image, x0 - 10, y0 + 48), kWhite);
    EXPECT_EQ(ColorAt(image, x0 + 192, y0 + 96 + 4), kBlack);  // the tick at x 130, 5 pixels long
    EXPECT_EQ(ColorAt(image, x0 + 192, y0 + 96 + 5), kWhite);
}
