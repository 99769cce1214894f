// The 24-hour dial widget, painted on the offscreen platform.
#include "monitor/dialogs/ClockGraph.h"

#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

using namespace quelvin;

namespace {

// Checks the 24-hour dial widget by drawing it offscreen, both through its time-to-point
// arithmetic and through sampled pixels. The fixture builds a 200 x 120 dial with a title at each
// quarter and a margin of 5. From the font metrics it derives the ellipse's bounds: left and right
// are inset by the side titles' widths plus the margin, and top and bottom by the font height plus
// the margin. Tests then place times on those bounds, or grab the widget into an image and read
// colours just inside the ellipse. At builds a time-of-day value from an hour and a minute, with
// no date part.
TDateTime At(int hour, int minute) {
    return EncodeTime(hour, minute, 0, 0);
}

// In TColor the red byte is the low byte, so 255 is pure red; by the same packing 65280 is green,
// 16711680 is blue and 12632256 is grey 192.
constexpr TColor kRed = 255;

// The dial of the program-study dialog: 200 x 120, titles at the four quarters, margin 5.
class ClockGraphTest : public testing::Test, public testsupport::QtAppFirst {
protected:
    // The bounds mirror the dial's layout: a title's advance plus the margin is cut from each
    // side, so a 30-pixel "18:00" gives left = 35.
    ClockGraphTest() {
        dial.resize(200, 120);
        dial.SetTitleTop("00:00");
        dial.SetTitleRight("06:00");
        dial.SetTitleBottom("12:00");
        dial.SetTitleLeft("18:00");
        dial.SetMargin(5);
        const QFontMetrics metrics(dial.font());
        left = metrics.horizontalAdvance("18:00") + 5;
        top = metrics.height() + 5;
        right = 200 - (metrics.horizontalAdvance("06:00") + 5);
        bottom = 120 - (metrics.height() + 5);
    }

    // The widget is grabbed again on every call, so each sample reflects any setter called since
    // the last one.
    QColor PixelAt(int x, int y) {
        const QImage image = dial.grab().toImage();
        EXPECT_EQ(image.size(), QSize(200, 120));
        return image.pixelColor(x, y);
    }

    TClockGraph dial;
    int left = 0, top = 0, right = 0, bottom = 0;
};

}  // namespace

TEST_F(ClockGraphTest, Defaults) {
    TClockGraph fresh;
    EXPECT_EQ(fresh.Count(), 0);
    EXPECT_EQ(fresh.Hours(), 24);
    EXPECT_EQ(fresh.Margin(), 5);
    EXPECT_EQ(fresh.BackColor(), 12632256);
    EXPECT_EQ(fresh.RangeColor(0), 16777215);
    EXPECT_EQ(fresh.RangeColor(1), 0);
    EXPECT_EQ(fresh.RangeColor(2), 16711680);
    EXPECT_TRUE(fresh.TitleTop().isEmpty());
}

TEST_F(ClockGraphTest, TimeToPointPutsTheQuartersAtTheEllipsesEdges) {
    ASSERT_LT(left, right);
    ASSERT_LT(top, bottom);
    // Integer halving: an odd span loses its last pixel, so the expected points use rx and ry
    // rather than right and bottom.
    const int rx = (right - left) / 2, ry = (bottom - top) / 2;
    // 00:00 sits at the top centre and the dial runs clockwise, with 06:00 at the right edge,
    // 12:00 at the bottom and 18:00 at the left.
    EXPECT_EQ(dial.TimeToPoint(rx, ry, At(0, 0)), QPoint(left + rx, top));
    EXPECT_EQ(dial.TimeToPoint(rx, ry, At(6, 0)), QPoint(left + 2 * rx, top + ry));
    EXPECT_EQ(dial.TimeToPoint(rx, ry, At(12, 0)), QPoint(left + rx, top + 2 * ry));
    EXPECT_EQ(dial.TimeToPoint(rx, ry, At(18, 0)), QPoint(left, top + ry));
    // Hours below 1 count as 24.
    dial.SetHours(0);
    EXPECT_EQ(dial.TimeToPoint(rx, ry, At(6, 0)), QPoint(left + 2 * rx, top + ry));
    // With 12 hours the dial makes a full turn in half a day, so 3:00 lands where 06:00 did.
    dial.SetHours(12);
    EXPECT_EQ(dial.TimeToPoint(rx, ry, At(3, 0)), QPoint(left + 2 * rx, top + ry));
}

TEST_F(ClockGraphTest, RangeAcrossMidnightCoversTheTopOfTheDial) {
    // The start is later than the end, so the sector wraps through midnight: it covers 00:00 at
    // the top and 06:00 at the right, but not 12:00 or 18:00.
    dial.SetRange(0, At(22, 0), At(7, 0));
    dial.SetRangeColor(0, kRed);
    dial.SetCount(1);
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    // Samples sit a few pixels inside the edge so that they hit the fill and not the outline.
    EXPECT_EQ(PixelAt(cx, top + 2), QColor(255, 0, 0)) << "just below the top of the ellipse";
    EXPECT_EQ(PixelAt(cx, bottom - 3), QColor(192, 192, 192)) << "the bottom keeps the back colour";
    EXPECT_EQ(PixelAt(left + 3, cy), QColor(192, 192, 192)) << "18:00 lies outside 22:00 -> 07:00";
    EXPECT_EQ(PixelAt(right - 3, cy), QColor(255, 0, 0)) << "06:00 lies inside";

    // Count 0 draws no sector.
    dial.SetCount(0);
    EXPECT_EQ(PixelAt(cx, top + 2), QColor(192, 192, 192));
}

TEST_F(ClockGraphTest, RangeWhoseStartEqualsItsEndFillsTheEllipse) {
    // Equal start and end give a full ellipse rather than an empty sector; range 2's default
    // colour 16711680 decodes to blue.
    dial.SetRange(2, At(8, 0), At(8, 0));
    dial.SetCount(3);  // ranges 0 and 1 are 00:00 -> 00:00 too, painted under range 2
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    const QColor blue(0, 0, 255);
    for (const QPoint p : {QPoint(cx, top + 2), QPoint(cx, bottom - 3), QPoint(left + 3, cy),
                           QPoint(right - 3, cy), QPoint(cx, cy)}) {
        EXPECT_EQ(PixelAt(p.x(), p.y()), blue) << p.x() << "," << p.y();
    }
}

// Only indices 0 to 2 are stored, so indices 3 and -1 leave every range and colour unchanged.
TEST_F(ClockGraphTest, RangeIndexOutsideTheThreeDoesNothing) {
    dial.SetRange(1, At(1, 0), At(2, 0));
    dial.SetRange(3, At(5, 0), At(6, 0));
    dial.SetRange(-1, At(5, 0), At(6, 0));
    dial.SetRangeColor(3, kRed);
    EXPECT_EQ(dial.RangeStart(1), At(1, 0));
    EXPECT_EQ(dial.RangeEnd(1), At(2, 0));
    EXPECT_EQ(dial.RangeStart(2), 0.0);
    EXPECT_EQ(dial.RangeStart(0), 0.0);
    EXPECT_EQ(dial.RangeColor(2), 16711680);
    // Count is clamped to 0..3: 7 becomes 3 and -1 becomes 0.
    dial.SetCount(7);
    EXPECT_EQ(dial.Count(), 3);
    dial.SetCount(-1);
    EXPECT_EQ(dial.Count(), 0);
}

TEST_F(ClockGraphTest, BackColorFillsTheEllipse) {
    dial.SetBackColor(65280);  // green
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    EXPECT_EQ(PixelAt(cx, cy), QColor(0, 255, 0));
    EXPECT_EQ(PixelAt(cx, top + 2), QColor(0, 255, 0));
}
