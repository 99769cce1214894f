#include "core/text/DateTime.h"
#include "core/text/Exceptions.h"
#include "core/text/Format.h"
#include "core/text/DateParse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quelvin;

namespace {

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

}  // namespace

TEST(EncodeDate, CountsDaysFromTheEpochInTheProlepticCalendar) {
    struct Case { int y, m, d; double value; } cases[] = {
        {1899, 12, 30, 0}, {1900, 1, 1, 2}, {2000, 1, 1, 36526}, {2005, 12, 31, 38717},
        {1, 1, 1, -693593}, {9999, 12, 31, 2958465}, {2000, 2, 29, 36585}, {1600, 3, 1, -109511},
    };
    for (const auto& c : cases) {
        TDateTime v = -1;
        ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, v)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(v, c.value) << c.y << "-" << c.m << "-" << c.d;
        uint16_t y = 0, m = 0, d = 0;
        ASSERT_TRUE(DecodeDate(v, y, m, d));
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
}

TEST(EncodeDate, RefusesImpossibleDatesAndTimes) {
    TDateTime v = 123;
    for (auto [y, m, d] : {std::tuple{1900, 2, 29}, {2001, 2, 29}, {0, 1, 1}, {10000, 1, 1}, {2005, 13, 1},
                           {2005, 4, 31}, {2005, 1, 0}})
        EXPECT_FALSE(TryEncodeDate(y, m, d, v)) << y << "-" << m << "-" << d;
    for (auto [h, mi, s, ms] : {std::tuple{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}})
        EXPECT_FALSE(TryEncodeTime(h, mi, s, ms, v)) << h << ":" << mi << ":" << s << "." << ms;
    EXPECT_EQ(v, 123);
    EXPECT_THROW(EncodeDate(2005, 2, 30), EConvertError);
    EXPECT_THROW(EncodeTime(25, 0, 0, 0), EConvertError);
}

TEST(DecodeDateTime, RoundsToWholeMillisecondsBeforeSplitting) {
    // 0.4 ms before midnight rounds up into the next day, not to hour 24.
    const TDateTime almostMidnight = EncodeDate(2005, 12, 31) + 86399999.6 / 86400000.0;
    DateTimeParts p;
    ASSERT_TRUE(DecodeDateTime(almostMidnight, p));
    EXPECT_EQ(std::tuple(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.MSec),
              std::tuple(2006, 1, 1, 0, 0, 0, 0));

    ASSERT_TRUE(DecodeDateTime(At(2005, 12, 31, 23, 59, 59, 999), p));
    EXPECT_EQ(std::tuple(p.Day, p.Hour, p.Minute, p.Second, p.MSec), std::tuple(31, 23, 59, 59, 999));
    EXPECT_EQ(p.DayOfWeek, 7);  // a Saturday

    // Before the epoch the days count back and the time forward.
    ASSERT_TRUE(DecodeDateTime(-1.25, p));
    EXPECT_EQ(std::tuple(p.Year, p.Month, p.Day, p.Hour), std::tuple(1899, 12, 29, 6));
}

TEST(DecodeDateTime, RefusesWhatIsNoDate) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -693595.0, 2958467.0, 1e300, -1e300}) {
        uint16_t y = 1, m = 1, d = 1;
        EXPECT_FALSE(DecodeDate(bad, y, m, d)) << bad;
        EXPECT_EQ(y + m + d, 0);
    }
}

TEST(DateTimeToIniText, WritesTheFixedFormOrNothing) {
    struct Case { double value; const char* text; } cases[] = {
        {0.4375, "12/30/1899 10:30"},
        {At(2005, 12, 31, 23, 59, 59, 999), "12/31/2005 23:59"},  // seconds are dropped, not rounded
        {EncodeDate(2005, 12, 31) + 86399999.6 / 86400000.0, "01/01/2006 00:00"},
        {At(1, 1, 1), "01/01/0001 00:00"},
        {At(9999, 12, 31, 23, 59), "12/31/9999 23:59"},
        {std::nan(""), ""},
        {3e6, ""},
        {-7e5, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DateTimeToIniText(c.value), c.text) << c.value;
}

TEST(StrToDateTimeFmt, ReadsDatesInTheOrderTheFormatGives) {
    const TDateTime expected = At(2005, 12, 31, 23, 59);
    struct Case { const char* format; const char* text; double value; } cases[] = {
        {"mm/dd/yyyy hh:nn", "12/31/2005 23:59", expected},
        {"mm/dd/yyyy hh:nn", "12/31/2005 23:59:00", expected},
        {"mm/dd/yyyy hh:nn", "  12/31/2005   23:59  ", expected},
        {"m/d/yyyy", "12/31/2005 23:59", expected},
        {"dd/mm/yyyy", "31/12/2005 23:59", expected},
        {"yyyy/mm/dd", "2005/12/31 23:59", expected},
        {"mm/dd/yyyy hh:nn", "1/2/2005 3:04:05", At(2005, 1, 2, 3, 4, 5)},
        {"mm/dd/yyyy hh:nn", "01/02/2005", At(2005, 1, 2)},
        {"mm/dd/yyyy hh:nn", "12/29/1899 06:00", -1.25},
    };
    for (const auto& c : cases) {
        const TDateTime v = StrToDateTimeFmt(c.format, c.text);
        // Equal to the millisecond.
        EXPECT_NEAR(v, c.value, 0.5 / 86400000.0) << c.format << " | " << c.text;
    }
    EXPECT_NEAR(StrToDateTimeFmt("mm/dd/yyyy hh:nn", "12/31/2005 23:59"), 38717.999305555555, 1e-9);
}

TEST(StrToDateTimeFmt, GivesZeroForAnythingElse) {
    for (const char* text : {"31/12/2005 23:59", "13/45/2005 10:00", "02/29/2005", "12/31/05 10:00", "12/31/2005 24:00",
                             "12/31/2005 10:60", "12/31/2005 10", "12/31/2005 10:00 PM", "12/31/2005T10:00",
                             "12/31/2005 10:00:", "123/1/2005", "12-31-2005", "", "abc", "12/31/20055",
                             "12/31/2005 10:00:61", "00/10/2005"}) {
        TDateTime v = 5;
        EXPECT_FALSE(TryStrToDateTimeFmt("mm/dd/yyyy hh:nn", text, v)) << text;
        EXPECT_EQ(v, 5);
        EXPECT_EQ(StrToDateTimeFmt("mm/dd/yyyy hh:nn", text), 0) << text;
    }
    // Reading with another order leaves the shared defaults as they were.
    EXPECT_NE(StrToDateTimeFmt("dd/mm/yyyy", "31/12/2005"), 0);
    EXPECT_EQ(DefaultFormatSettings().DateSeparator, "/");
    EXPECT_EQ(FormatDateTime("mm/dd/yyyy", EncodeDate(2005, 12, 31)), "12/31/2005");
}

TEST(StrToDateTimeFmt, ReadsBackEveryWrittenText) {
    for (double v : {0.0, 0.4375, 38717.999305555555, -693593.0, 2958465.5, -1.25, 41000.123}) {
        const std::string text = DateTimeToIniText(v);
        EXPECT_EQ(DateTimeToIniText(StrToDateTimeFmt(IniDateTimeFormat, text)), text) << v;
    }
}

TEST(Now, IsTodayInTheLocalCalendar) {
    const TDateTime now = Now();
    uint16_t y = 0, m = 0, d = 0;
    ASSERT_TRUE(DecodeDate(now, y, m, d));
    EXPECT_GE(y, 2024);
    EXPECT_GT(now, 45000.0);
}
