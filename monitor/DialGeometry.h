#pragma once
// The geometry of the 24-hour dial: the ellipse inside the four titles, the point of a time on it, and a
// range's pie as start and span angles. Pure, so the program-study dialogs and the thresholds dialog share it
// and tests check it without painting.

#include "core/settings/ConfigRecords.h"
#include "core/text/DateTime.h"

namespace quelvin {

struct TTextExtent {
    int Width = 0;
    int Height = 0;
};

struct TDialTitleExtents {
    TTextExtent Top, Bottom, Left, Right;
};

struct TDialPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TDialPoint&) const = default;
};

// Angles in 1/16 degree, counter-clockwise from 3 o'clock (the painter's convention).
struct TDialPie {
    int StartAngle = 0;
    int SpanAngle = 0;
    bool operator==(const TDialPie&) const = default;
};

inline constexpr int FullCircle16 = 360 * 16;

// One sector of a program-study dialog's dial, from Start clockwise to End, in a colour R + 256 G + 65536 B.
struct TDialRange {
    TDateTime Start = 0;
    TDateTime End = 0;
    TColor Color = 0;
};

inline constexpr TColor DialAwakeColor = 0xFFFFFF;    // white
inline constexpr TColor DialAsleepColor = 0x000000;   // black
inline constexpr TColor DialSpecialColor = 16711680;  // blue

// The ellipse's bounding box (right and bottom exclusive) and the hours of one full turn.
struct TDialGeometry {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Hours = 24;

    int RadiusX() const { return (Right - Left) / 2; }
    int RadiusY() const { return (Bottom - Top) / 2; }
};

// Hours per turn below 1 count as 24.
int DialHours(int hours);

// left = left title's width + margin, top = top title's height + margin, right and bottom likewise from the
// control's far edges.
TDialGeometry DialGeometry(int width, int height, int margin, int hours, const TDialTitleExtents& titles);

// Degrees clockwise from the top: (hour * 360 + minute * 6) / hours; seconds are ignored.
double DialAngle(TDateTime time, int hours);

// (Left + rx + rx sin a, Top + ry - ry cos a), each product rounded half to even: with 24 hours 00:00 is at
// the top, 06:00 on the right, 12:00 at the bottom and 18:00 on the left.
TDialPoint DialTimeToPoint(const TDialGeometry& g, int rx, int ry, TDateTime time);

// The pie from `start` clockwise to `end`. When both fall on one point the pie is the whole ellipse.
TDialPie DialPieAngles(const TDialGeometry& g, TDateTime start, TDateTime end);

}  // namespace quelvin
