// The painters on the sample graph, into a white 400 x 200 picture with 24 distinct colours, so that each
// pixel names the element that painted it.
#include "graphs/TimeGraphPainters.h"
#include "graphs/model/SampleGraph.h"
#include "platform/canvas/Canvas.h"

#include "support/ImageColor.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <functional>
#include <string>

using namespace quelvin;
using testsupport::ColorAt;
using testsupport::kWhite;

namespace {

// The picture is 400 by 200 pixels; IndexAt and AnyPixelOf read exactly this rectangle.
constexpr int kWidth = 400;
constexpr int kHeight = 200;
// Both sentinels are negative, so they never equal a real colour index (0 to 23) and never fall
// inside a non-negative range passed to AnyPixelOf.
constexpr int kWhiteIndex = -1;
constexpr int kOther = -2;

// Colour i: red 10·i, green 250 - 10·i, blue 64 + i; none of them white.
TGraphColors DistinctColors() {
    // Each colour is packed as red + 256·green + 65536·blue. For example, i = 23 gives red 230,
    // green 20 and blue 87. Red grows by 10 with each step, so all 24 colours differ. Red never
    // goes above 230 and green never above 250, so no colour is white.
    TGraphColors colors{};
    for (int i = 0; i < 24; ++i)
        colors[static_cast<size_t>(i)] = 10 * i + 256 * (250 - 10 * i) + 65536 * (64 + i);
    return colors;
}

// Each test gets a fresh sample graph and a white picture, so what one test paints never reaches
// another.
struct PaintersTest : ::testing::Test, testsupport::QtAppFirst {
    PaintersTest() {
        graph.Width = kWidth;
        graph.Height = kHeight;
        // The sample graph takes its colours from this table, so a pixel's index in the table
        // names the element that painted it.
        FillSampleGraph(graph, colors);
    }

    // Each call wraps the same image in a new Canvas. Successive calls therefore paint over
    // earlier ones rather than starting blank.
    void Paint(const std::function<void(Canvas&)>& paint) {
        Canvas canvas(image);
        paint(canvas);
    }
    // The colour index of the pixel, kWhiteIndex for white, kOther for anything else (a gradient step).
    int IndexAt(int x, int y) const {
        // The search is linear over the 24 colours. A pixel that matches none, such as a blended
        // gradient step, becomes kOther.
        const TColor c = ColorAt(image, x, y);
        if (c == kWhite) return kWhiteIndex;
        const auto it = std::find(colors.begin(), colors.end(), c);
        return it == colors.end() ? kOther : static_cast<int>(it - colors.begin());
    }
    // Both bounds are inclusive, and the scan stops at the first matching pixel. For example, (0,
    // 5) asks whether any of colours 0 to 5 was painted.
    bool AnyPixelOf(int firstIndex, int lastIndex) const {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int index = IndexAt(x, y);
                if (index >= firstIndex && index <= lastIndex) return true;
            }
        return false;
    }

    // This member is declared before graph and image, so the table is ready when the constructor
    // body hands it to FillSampleGraph.
    const TGraphColors colors = DistinctColors();
    TTimeGraph graph;
    QImage image = testsupport::WhiteImage(kWidth, kHeight);
};

}  // namespace

TEST_F(PaintersTest, LineGraphAndGridOfTheSampleGraph) {
    Paint([&](Canvas& canvas) {
        PaintLineGraph(graph, canvas);
        PaintGrid(graph, canvas);
    });
    struct Pixel {
        int x, y, index;
        const char* why;
    };
    // Each row gives a pixel, the colour index expected there and a reason. The failure message
    // prints the reason.
    const Pixel table[] = {
        {15, 5, 22, "white-coat hour is columns 0-15"},
        {16, 5, kWhiteIndex, "white-coat hour ends before 16"},
        {33, 60, 1, "systolic above the limit (reading 0)"},
        {96, 100, 2, "systolic below the limit (reading 1)"},
        {33, 145, 4, "diastolic above the limit"},
        {96, 165, 5, "diastolic below the limit"},
        {100, 83, 7, "threshold line"},
        {290, 5, 23, "asleep band, columns 222-364"},
        {222, 5, kWhiteIndex, "first column of the fade"},
        {365, 5, kWhiteIndex, "right edge of the band left out"},
        {230, 5, 23, "flat part"},
        {357, 5, 23, "first column of the fade out (w = 8)"},
        {16, 193, 9, "grid: 09:00 column, 60 mmHg row"},
    };
    for (const Pixel& p : table) EXPECT_EQ(IndexAt(p.x, p.y), p.index) << p.x << "," << p.y << ": " << p.why;
}

TEST_F(PaintersTest, BandDivisorZeroPaintsTheBandFlat) {
    // A divisor of zero gives no fade. The band then runs solid from column 222 to 364, where the
    // line graph test finds column 222 white.
    graph.BandDivisor = 0;
    Paint([&](Canvas& canvas) { PaintLineGraph(graph, canvas); });
    EXPECT_EQ(IndexAt(222, 5), 23);
    EXPECT_EQ(IndexAt(364, 5), 23);
    EXPECT_EQ(IndexAt(365, 5), kWhiteIndex);
    EXPECT_EQ(IndexAt(221, 5), kWhiteIndex);
}

TEST_F(PaintersTest, BarModeDrawsABarWithFivePixelTicks) {
    // With the white-coat band off, the top-left corner stays white. That makes the check at (5,
    // 5) meaningful.
    graph.WhiteCoat = false;
    Paint([&](Canvas& canvas) { PaintBarGraph(graph, canvas); });
    // The ticks at rows 28 and 138 span columns 30 to 34, five pixels centred on the bar's column
    // 32. Columns 29 and 35 are checked to lie outside them.
    for (int x = 30; x <= 34; ++x) {
        EXPECT_EQ(IndexAt(x, 28), 8) << x;
        EXPECT_EQ(IndexAt(x, 138), 8) << x;
    }
    for (int y = 29; y <= 137; ++y) EXPECT_EQ(IndexAt(32, y), 8) << y;
    EXPECT_NE(IndexAt(29, 28), 8);
    EXPECT_NE(IndexAt(35, 28), 8);
    EXPECT_EQ(IndexAt(100, 83), 7);  // the step line
    EXPECT_EQ(IndexAt(5, 5), kWhiteIndex);
    EXPECT_FALSE(AnyPixelOf(0, 5));  // no curves or areas in bar mode
}

TEST_F(PaintersTest, AllReadingsExcludedLeavesNoCurveOrArea) {
    // Every reading gets tag 1. Only colours 0 to 6 must then vanish, while the step line and both
    // bands remain.
    for (int i = 0; i < graph.ReadingCount(); ++i) graph.set_tag(i, 1);
    Paint([&](Canvas& canvas) {
        PaintLineGraph(graph, canvas);
        PaintGrid(graph, canvas);
    });
    EXPECT_FALSE(AnyPixelOf(0, 6));
    EXPECT_EQ(IndexAt(100, 83), 7);  // the step line and the bands stay
    EXPECT_EQ(IndexAt(290, 5), 23);
    EXPECT_EQ(IndexAt(1, 1), 22);
}

TEST_F(PaintersTest, NoReadingsOrTooFewHoursChangeNothing) {
    // The copy is taken before anything is painted. Both halves of the test then require the
    // picture to come out pixel for pixel unchanged.
    const QImage before = image.copy();
    graph.SetReadingCount(0);
    Paint([&](Canvas& canvas) {
        PaintLineGraph(graph, canvas);
        PaintBarGraph(graph, canvas);
        PaintHourlyAverages(graph, canvas, 0);
    });
    EXPECT_EQ(image, before);

    // 24 hourly points: one short of the 25 slots.
    graph.SetReadingCount(24);
    for (int h = 0; h < 24; ++h) {
        graph.set_prs_time(h, graph.StartTime + h / 24.0);
        graph.SetAvgSys(0, h, 120 + h);
    }
    graph.AvgGraphLines = {agSys, agDia, agHrt, agPP, agMAP, agPRP};
    // The three modes paint one after another onto the same image. The final equality therefore
    // shows that none of them painted anything.
    for (const int mode : {0, 1, 2}) Paint([&](Canvas& canvas) { PaintHourlyAverages(graph, canvas, mode); });
    EXPECT_EQ(image, before);
    EXPECT_EQ(graph.GetAvgSys(0, 24), 0);  // hour 24 not written either
}

TEST_F(PaintersTest, HourlyCurvesInTheirColoursWithStubsAndDottedComparison) {
    graph.WhiteCoat = false;
    graph.SetReadingCount(25);
    for (int h = 0; h < 25; ++h) graph.set_prs_time(h, graph.StartTime + h / 24.0);
    for (int h = 0; h < 24; ++h) {
        // Hours 3 and 4 hold zero for study 0. The curve must stop after the stub into hour 3 and
        // resume at hour 5.
        const bool gap = h == 3 || h == 4;
        graph.SetAvgSys(0, h, gap ? 0 : 150);
        graph.SetAvgSys(1, h, 100);
        graph.SetAvgDia(0, h, 80);
    }
    graph.AvgGraphLines = {agSys, agDia};
    Paint([&](Canvas& canvas) { PaintHourlyAverages(graph, canvas, 1); });
    const int y150 = graph.PressureToY(150);
    const int y100 = graph.PressureToY(100);
    const int y80 = graph.PressureToY(80);
    const int x2 = graph.TimeToX(graph.get_prs_time(2));
    const int x3 = graph.TimeToX(graph.get_prs_time(3));
    const int x5 = graph.TimeToX(graph.get_prs_time(5));
    EXPECT_EQ(IndexAt(x2 + 1, y150), 10);           // the stub from hour 2 to hour 3
    EXPECT_EQ(IndexAt(x3 + 1, y150), kWhiteIndex);  // nothing from hour 3 to hour 5
    EXPECT_EQ(IndexAt(x5, y150), 10);
    EXPECT_EQ(IndexAt(x5 + 2, y80), 11);
    // Study 1 dotted: every other column of its level line.
    int dots = 0;
    // Ten columns are scanned starting at hour 5. Exactly five hits means alternate columns of
    // study 1's level line are inked.
    for (int x = x5; x < x5 + 10; ++x) dots += IndexAt(x, y100) == 10 ? 1 : 0;
    EXPECT_EQ(dots, 5);
    EXPECT_EQ(graph.GetAvgSys(1, 24), 100);  // the day is closed
}

TEST_F(PaintersTest, DifferenceModeDrawsTheZeroLineDotted) {
    graph.WhiteCoat = false;
    // The pressure range straddles zero, so the zero line falls inside the picture. Each hour's
    // difference, 130 - 110 = 20, sits at y20.
    graph.MinPrs = -100;
    graph.MaxPrs = 100;
    graph.SetReadingCount(25);
    for (int h = 0; h < 25; ++h) graph.set_prs_time(h, graph.StartTime + h / 24.0);
    for (int h = 0; h < 24; ++h) {
        graph.SetAvgSys(0, h, 130);
        // Study 1 has no value at hour 10, so the difference curve breaks at that hour.
        graph.SetAvgSys(1, h, h == 10 ? 0 : 110);
    }
    graph.AvgGraphLines = {agSys};
    Paint([&](Canvas& canvas) { PaintHourlyAverages(graph, canvas, 2); });
    const int zero = graph.PressureToY(0);
    const int y20 = graph.PressureToY(20);
    const int x9 = graph.TimeToX(graph.get_prs_time(9));
    const int x10 = graph.TimeToX(graph.get_prs_time(10));
    const int x11 = graph.TimeToX(graph.get_prs_time(11));
    EXPECT_EQ(IndexAt(x9 + 1, y20), 10);            // the level stub into hour 10
    EXPECT_EQ(IndexAt(x10 + 1, y20), kWhiteIndex);  // broken where study 1 lacks the hour
    EXPECT_EQ(IndexAt(x11, y20), 10);
    // Two neighbouring columns of the zero line differ, and one of them has colour 9. This is the
    // dotted pattern, checked without fixing its phase.
    EXPECT_NE(IndexAt(x9, zero), IndexAt(x9 + 1, zero));
    EXPECT_TRUE(IndexAt(x9, zero) == 9 || IndexAt(x9 + 1, zero) == 9);
}
