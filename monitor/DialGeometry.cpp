/*
 * Turns a clock time into an angle clockwise from the top of the dial, then into a point on the
 * ellipse or into the painter's counter-clockwise start and span angles. DialGeometry shrinks the
 * control by the titles and the margin, and DialPieAngles uses its radii with DialTimeToPoint to
 * detect a pie of no width.
 */
#include "monitor/DialGeometry.h"

#include <cmath>
#include <numbers>

#include "core/text/SysUtils.h"

namespace quelvin {

namespace {

int Round(double value) {
    return static_cast<int>(RoundHalfEven(value));
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// fmod keeps the sign of its argument, so -30 becomes -30 and then 330.
double Degrees0To360(double degrees) {
    const double d = std::fmod(degrees, 360.0);
    return d < 0 ? d + 360.0 : d;
}

}  // namespace

int DialHours(int hours) {
    return hours < 1 ? 24 : hours;
}

TDialGeometry DialGeometry(int width, int height, int margin, int hours, const TDialTitleExtents& titles) {
    TDialGeometry g;
    g.Left = titles.Left.Width + margin;
    g.Top = titles.Top.Height + margin;
    g.Right = width - (titles.Right.Width + margin);
    g.Bottom = height - (titles.Bottom.Height + margin);
    g.Hours = DialHours(hours);
    return g;
}

double DialAngle(TDateTime time, int hours) {
    uint16_t hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(time, hour, minute, second, msec);
    // Example: 06:30 on a 24-hour dial gives (6*360 + 30*6) / 24 = 2340 / 24 = 97.5 degrees.
    return (hour * 360.0 + minute * 6.0) / DialHours(hours);
}

TDialPoint DialTimeToPoint(const TDialGeometry& g, int rx, int ry, TDateTime time) {
    const double a = Radians(DialAngle(time, g.Hours));
    return {g.Left + rx + Round(rx * std::sin(a)), g.Top + ry - Round(ry * std::cos(a))};
}

TDialPie DialPieAngles(const TDialGeometry& g, TDateTime start, TDateTime end) {
    const double from = DialAngle(start, g.Hours);
    const double to = DialAngle(end, g.Hours);
    const int rx = g.RadiusX(), ry = g.RadiusY();
    // A pie whose two radial points coincide is the whole ellipse, as the old canvas drew it (the painter
    // draws nothing for a span of 0).
    const int startAngle = Round(Degrees0To360(90.0 - to) * 16.0) % FullCircle16;
    // Compares rounded points rather than angles, so two times that are different but land on one
    // pixel also give the whole ellipse.
    if (DialTimeToPoint(g, rx, ry, start) == DialTimeToPoint(g, rx, ry, end))
        return {startAngle, FullCircle16};
    // Example: start 06:00 (90°) and end 18:00 (270°) give a start of (90 - 270 = -180, wrapped to
    // 180) * 16 = 2880 and a span of 180 * 16 = 2880. The pie starts at 9 o'clock and sweeps
    // counter-clockwise through the bottom.
    return {startAngle, Round(Degrees0To360(to - from) * 16.0)};
}

}  // namespace quelvin
