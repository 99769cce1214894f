// The 24-hour dial's geometry: the ellipse inside the titles, the points of times and the pies of ranges.
#include "monitor/DialGeometry.h"

#include <gtest/gtest.h>

using namespace quelvin;

namespace {

TDateTime At(int hour, int minute) {
    return EncodeTime(hour, minute, 0, 0);
}

// A 200 x 120 control whose titles are 30 pixels wide and 13 high, margin 5: the ellipse spans 35..165 and
// 18..102, radii 65 and 42.
TDialGeometry Dial(int hours = 24) {
    const TTextExtent title{30, 13};
    return DialGeometry(200, 120, 5, hours, {title, title, title, title});
}

}  // namespace

TEST(DialGeometry, EllipseSitsInsideTheTitlesAndTheMargin) {
    const TDialGeometry g = DialGeometry(200, 120, 5, 24, {{40, 13}, {50, 14}, {20, 15}, {10, 16}});
    EXPECT_EQ(g.Left, 25);
    EXPECT_EQ(g.Top, 18);
    EXPECT_EQ(g.Right, 185);
    EXPECT_EQ(g.Bottom, 101);
    EXPECT_EQ(g.RadiusX(), 80);
    EXPECT_EQ(g.RadiusY(), 41);
    EXPECT_EQ(DialGeometry(200, 120, 0, 24, {}).Right, 200);
}

TEST(DialGeometry, TimesFallOnTheEllipseClockwiseFromTheTop) {
    const TDialGeometry g = Dial();
    ASSERT_EQ(g.RadiusX(), 65);
    ASSERT_EQ(g.RadiusY(), 42);
    struct Case {
        int hour, minute, x, y;
    };
    for (const Case c : {Case{0, 0, 100, 18}, Case{6, 0, 165, 60}, Case{12, 0, 100, 102}, Case{18, 0, 35, 60},
                         // 45 degrees: 65 * 0.7071 = 45.96 and 42 * 0.7071 = 29.70
                         Case{3, 0, 146, 30}, Case{21, 0, 54, 30}, Case{9, 0, 146, 90},
                         // 07:00 is 105 degrees: 65 * 0.9659 = 62.79 and 42 * -0.2588 = -10.87
                         Case{7, 0, 163, 71}}) {
        const TDialPoint p = DialTimeToPoint(g, g.RadiusX(), g.RadiusY(), At(c.hour, c.minute));
        EXPECT_EQ(p, (TDialPoint{c.x, c.y})) << c.hour << ":" << c.minute;
    }
    // Seconds do not move the point.
    EXPECT_EQ(DialTimeToPoint(g, 65, 42, EncodeTime(6, 0, 59, 0)), (TDialPoint{165, 60}));
}

TEST(DialGeometry, HoursBelowOneCountAsTwentyFour) {
    for (int hours : {0, -3}) {
        EXPECT_EQ(DialTimeToPoint(Dial(hours), 65, 42, At(6, 0)), (TDialPoint{165, 60})) << hours;
    }
    // A 12-hour dial goes round twice a day: 15:00 is on the right.
    EXPECT_EQ(DialTimeToPoint(Dial(12), 65, 42, At(15, 0)), (TDialPoint{165, 60}));
    EXPECT_DOUBLE_EQ(DialAngle(At(7, 15), 24), 108.75);
    EXPECT_DOUBLE_EQ(DialAngle(At(7, 15), 0), 108.75);
}

TEST(DialGeometry, PieRunsClockwiseFromStartToEnd) {
    const TDialGeometry g = Dial();
    // 22:00 is 330 degrees from the top, 07:00 105: the painter starts at 07:00 (-15 degrees, that is 345)
    // and turns 135 degrees counter-clockwise through midnight to 22:00.
    EXPECT_EQ(DialPieAngles(g, At(22, 0), At(7, 0)), (TDialPie{345 * 16, 135 * 16}));
    // The other way round: from 22:00 (90 - 330 = -240, that is 120 degrees) 225 degrees to 07:00.
    EXPECT_EQ(DialPieAngles(g, At(7, 0), At(22, 0)), (TDialPie{120 * 16, 225 * 16}));
    EXPECT_EQ(DialPieAngles(g, At(0, 0), At(6, 0)), (TDialPie{0, 90 * 16}));
    // 07:30 is 112.5 degrees from the top (337.5 for the painter); a quarter hour is 3.75 degrees.
    EXPECT_EQ(DialPieAngles(g, At(7, 15), At(7, 30)), (TDialPie{5400, 60}));
}

TEST(DialGeometry, PieOfOnePointIsTheWholeEllipse) {
    const TDialGeometry g = Dial();
    EXPECT_EQ(DialPieAngles(g, At(8, 0), At(8, 0)).SpanAngle, FullCircle16);
    EXPECT_EQ(DialPieAngles(g, 0.0, 0.0).SpanAngle, FullCircle16);
    // Seconds apart is the same point.
    EXPECT_EQ(DialPieAngles(g, At(8, 0), EncodeTime(8, 0, 30, 0)).SpanAngle, FullCircle16);
    // On a tiny dial one minute apart falls on one pixel, which the old canvas filled whole too.
    const TDialGeometry tiny = DialGeometry(12, 12, 0, 24, {});
    EXPECT_EQ(DialPieAngles(tiny, At(8, 0), At(8, 1)).SpanAngle, FullCircle16);
    // A 12-hour dial: 01:00 and 13:00 meet.
    EXPECT_EQ(DialPieAngles(Dial(12), At(1, 0), At(13, 0)).SpanAngle, FullCircle16);
}
