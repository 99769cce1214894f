/*
 * Tests the date routines, where a TDateTime is a double: whole days counted from 1899-12-30, with
 * the time of day as the fraction. EncodeDate and TryEncodeDate build values, and DecodeDate and
 * DecodeDateTime split them after rounding to whole milliseconds. DateTimeToIniText writes the
 * "mm/dd/yyyy hh:nn" form and StrToDateTimeFmt reads it back. The Try forms return false and leave
 * their output alone, while EncodeDate and EncodeTime throw EConvertError and StrToDateTimeFmt
 * gives 0. The usable range is 0001-01-01 (day -693593) to 9999-12-31 (day 2958465).
 */
#include "core/text/DateParse.h"
#include "core/text/DateTime.h"
#include "core/text/Exceptions.h"
#include "core/text/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>

using namespace quelvin;

namespace {

// Day number plus time fraction. At(2005, 12, 31, 23, 59) is 38717 + 1439/1440, about 38717.9993.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

TEST(EncodeDate, CountsDaysFromTheEpochInTheProlepticCalendar) {
    struct Case {
        int y, m, d;
        double value;
    } cases[] = {
        {1899, 12, 30, 0},  {1900, 1, 1, 2},         {2000, 1, 1, 36526},  {2005, 12, 31, 38717},
        {1, 1, 1, -693593}, {9999, 12, 31, 2958465}, {2000, 2, 29, 36585}, {1600, 3, 1, -109511},
    };
    for (const auto& c : cases) {
        // -1 is a starting value that no case expects, so a write by TryEncodeDate shows. A start
        // of 0 would not show it, because 0 is itself 1899-12-30.
        TDateTime v = -1;
        ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, v)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(v, c.value) << c.y << "-" << c.m << "-" << c.d;
        uint16_t y = 0, m = 0, d = 0;
        ASSERT_TRUE(DecodeDate(v, y, m, d));
        // Packing year, month and day into one number compares all three in one assertion. For
        // example, 2000-02-29 becomes 20000229.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
}

TEST(EncodeDate, RefusesImpossibleDatesAndTimes) {
    TDateTime v = 123;
    // 1900 is a century not divisible by 400, so it has no 29 February. 2001 is not divisible by
    // 4. Years 0 and 10000 lie outside the range, and the others are impossible days or months.
    for (auto [y, m, d] : {std::tuple{1900, 2, 29},
                           {2001, 2, 29},
                           {0, 1, 1},
                           {10000, 1, 1},
                           {2005, 13, 1},
                           {2005, 4, 31},
                           {2005, 1, 0}})
        EXPECT_FALSE(TryEncodeDate(y, m, d, v)) << y << "-" << m << "-" << d;
    for (auto [h, mi, s, ms] :
         {std::tuple{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}})
        EXPECT_FALSE(TryEncodeTime(h, mi, s, ms, v)) << h << ":" << mi << ":" << s << "." << ms;
    // v still holds 123 after twelve refused calls, so a failing Try call never writes its output.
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
    // DayOfWeek counts 1 for Sunday, so Saturday is 7.
    EXPECT_EQ(p.DayOfWeek, 7);  // a Saturday

    // Before the epoch the days count back and the time forward.
    ASSERT_TRUE(DecodeDateTime(-1.25, p));
    // -1.25 splits into day -1, which is 1899-12-29, and a quarter day, which is 6 hours after
    // that day's midnight.
    EXPECT_EQ(std::tuple(p.Year, p.Month, p.Day, p.Hour), std::tuple(1899, 12, 29, 6));
}

TEST(DecodeDateTime, RefusesWhatIsNoDate) {
    // NaN, infinity and huge values, together with day numbers just outside -693593 to 2958465.
    for (double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -693595.0, 2958467.0, 1e300, -1e300}) {
        uint16_t y = 1, m = 1, d = 1;
        EXPECT_FALSE(DecodeDate(bad, y, m, d)) << bad;
        // The outputs start at 1 and must sum to 0, so a refusal zeroes all three.
        EXPECT_EQ(y + m + d, 0);
    }
}

TEST(EncodeDate, KnownDayNumbersAndWeekdaysAcrossTheCalendar) {
    // Century and 400-year leap rules, the Gregorian switch dates (no gap: the calendar is proleptic), the
    // first and last days of the range. Day numbers and weekdays (1 = Sunday) taken from an outside calendar.
    struct Case {
        // The weekday counts 1 for Sunday, as DayOfWeek does.
        int y, m, d, value, weekday;
    } cases[] = {
        {1, 1, 1, -693593, 2},     {1, 1, 2, -693592, 3},      {1, 2, 28, -693535, 4},
        {1, 3, 1, -693534, 5},     {1, 12, 31, -693229, 2},    {4, 2, 29, -692439, 1},
        {100, 2, 28, -657376, 1},  {100, 3, 1, -657375, 2},    {400, 2, 29, -547803, 3},
        {1000, 6, 15, -328551, 1}, {1582, 10, 4, -115869, 2},  {1582, 10, 15, -115858, 6},
        {1600, 2, 29, -109512, 3}, {1700, 2, 28, -72988, 1},   {1700, 3, 1, -72987, 2},
        {1752, 9, 2, -53809, 7},   {1752, 9, 14, -53797, 5},   {1800, 12, 31, -36158, 4},
        {1899, 12, 29, -1, 6},     {1899, 12, 31, 1, 1},       {1900, 2, 28, 60, 4},
        {1900, 3, 1, 61, 5},       {1904, 2, 29, 1521, 2},     {1970, 1, 1, 25569, 5},
        {1999, 12, 31, 36525, 6},  {2000, 2, 29, 36585, 3},    {2000, 3, 1, 36586, 4},
        {2004, 2, 29, 38046, 1},   {2038, 1, 19, 50424, 3},    {2100, 2, 28, 73109, 1},
        {2100, 3, 1, 73110, 2},    {2400, 2, 29, 182682, 3},   {2400, 12, 31, 182988, 1},
        {5000, 7, 4, 1132438, 6},  {9000, 3, 1, 2593283, 7},   {9999, 1, 1, 2958101, 6},
        {9999, 2, 28, 2958159, 1}, {9999, 12, 31, 2958465, 6},
    };
    for (const auto& c : cases) {
        TDateTime v = 0;
        ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, v)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(v, c.value) << c.y << "-" << c.m << "-" << c.d;
        DateTimeParts p;
        // Noon: before the epoch the fraction is subtracted (-1.5 is 12/29 12:00, -0.5 would be 12/30).
        ASSERT_TRUE(DecodeDateTime(c.value < 0 ? c.value - 0.5 : c.value + 0.5, p));
        EXPECT_EQ(std::tuple(p.Year, p.Month, p.Day, p.Hour, p.DayOfWeek),
                  std::tuple(c.y, c.m, c.d, 12, c.weekday))
            << c.value;
    }
    // 100, 1700, 1900 and 2100 are centuries not divisible by 400, and 9999 and 1 are not
    // divisible by 4, so none has a 29 February. The other rows have days or months out of range,
    // or negative.
    for (auto [y, m, d] : {std::tuple{100, 2, 29},
                           {1700, 2, 29},
                           {1900, 2, 29},
                           {2100, 2, 29},
                           {9999, 2, 29},
                           {1, 2, 29},
                           {2005, 6, 31},
                           {2005, 1, 32},
                           {2005, 0, 1},
                           {-1, 1, 1},
                           {2005, 1, -1},
                           // Month and day numbers that wrap to a valid one in a byte.
                           {2005, 257, 1},
                           {2005, 1, 257},
                           {2005, 1, 256 + 31}}) {
        TDateTime v = 7;
        EXPECT_FALSE(TryEncodeDate(y, m, d, v)) << y << "-" << m << "-" << d;
        // v keeps its 7, so nothing is written on any of these refusals.
        EXPECT_EQ(v, 7);
    }
}

TEST(DecodeDateTime, EveryDayOfTheRangeFollowsTheOneBefore) {
    // 3,652,059 days from 0001-01-01 to 9999-12-31: each decodes to the calendar day after the previous one,
    // encodes back to its number, and is the next day of the week.
    DateTimeParts previous;
    // MinDateTime is day -693593, which decodes to 0001-01-01, a Monday (2).
    ASSERT_TRUE(DecodeDateTime(MinDateTime, previous));
    ASSERT_EQ(std::tuple(previous.Year, previous.Month, previous.Day, previous.DayOfWeek),
              std::tuple(1, 1, 1, 2));
    int leapDays = 0;
    int64_t days = 1;
    // Walks every whole day number after MinDateTime up to MaxDateTime, counting each day in days.
    for (int n = static_cast<int>(MinDateTime) + 1; n <= static_cast<int>(MaxDateTime); ++n, ++days) {
        DateTimeParts p;
        ASSERT_TRUE(DecodeDateTime(n, p)) << n;
        const bool newMonth = p.Day == 1;
        const bool newYear = newMonth && p.Month == 1;
        // A first day of a month must follow a day of 28 or more, and the month, or the year after
        // December, must step by one. Any other day must keep the year and month and step the day
        // by one.
        const bool ok =
            newMonth ? (newYear ? p.Year == previous.Year + 1 && previous.Month == 12
                                : p.Year == previous.Year && p.Month == previous.Month + 1) &&
                           previous.Day >= 28
                     : p.Year == previous.Year && p.Month == previous.Month && p.Day == previous.Day + 1;
        ASSERT_TRUE(ok) << n << ": " << p.Year << "-" << p.Month << "-" << p.Day;
        // Weekdays cycle 1..7. For example, 7 % 7 + 1 gives 1, so Saturday is followed by Sunday.
        ASSERT_EQ(p.DayOfWeek, previous.DayOfWeek % 7 + 1) << n;
        if (newMonth) {
            static constexpr int kLength[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            // February's expected length comes from the day just seen. The leap-year rule itself
            // is checked by the leapDays total below.
            const int expected =
                kLength[previous.Month] + (previous.Month == 2 && previous.Day == 29 ? 1 : 0);
            ASSERT_EQ(previous.Day, expected) << n;
        }
        if (p.Month == 2 && p.Day == 29) ++leapDays;
        TDateTime back = 0;
        ASSERT_TRUE(TryEncodeDate(p.Year, p.Month, p.Day, back));
        // Each decoded date must encode back to exactly the day number it came from.
        ASSERT_EQ(back, n);
        previous = p;
    }
    // 2958465 - (-693593) + 1 = 3652059, counting MinDateTime itself, which is why days starts at
    // 1.
    EXPECT_EQ(days, 3652059);
    EXPECT_EQ(leapDays, 2424);  // 2499 years divisible by 4, less 99 centuries, plus 24 divisible by 400
    EXPECT_EQ(std::tuple(previous.Year, previous.Month, previous.Day), std::tuple(9999, 12, 31));
}

TEST(DecodeDateTime, NegativeValuesAndTheEdgesOfTheRange) {
    // The day part is cut towards zero after rounding to whole milliseconds; the fraction counts forward.
    struct Case {
        double value;
        bool ok;
        int y, m, d, h, mi, s, ms, weekday;
    } cases[] = {
        {-0.5, true, 1899, 12, 30, 12, 0, 0, 0, 7},  // the same as +0.5
        {0.5, true, 1899, 12, 30, 12, 0, 0, 0, 7},
        {-2.75, true, 1899, 12, 28, 18, 0, 0, 0, 5},
        {-0.999999999, true, 1899, 12, 29, 0, 0, 0, 0, 6},  // rounds to -1 whole day
        {-36158.0 - 1.0 / 86400000.0, true, 1800, 12, 31, 0, 0, 0, 1, 4},
        {-693593.5, true, 1, 1, 1, 12, 0, 0, 0, 2},
        {-693593.0 - 86399999.0 / 86400000.0, true, 1, 1, 1, 23, 59, 59, 999, 2},
        {-693593.9999999999, false, 0, 0, 0, 0, 0, 0, 0, 0},  // rounds to day -693594
        {-693594.0, false, 0, 0, 0, 0, 0, 0, 0, 0},
        {MaxDateTime, true, 9999, 12, 31, 23, 59, 59, 999, 6},
        {2958465.9999999999, false, 0, 0, 0, 0, 0, 0, 0, 0},  // rounds to day 2958466
        {1e-9, true, 1899, 12, 30, 0, 0, 0, 0, 7},
    };
    for (const auto& c : cases) {
        DateTimeParts p;
        // Both the result and the parts are checked. The failing rows expect every part, the
        // weekday included, to be zero.
        EXPECT_EQ(DecodeDateTime(c.value, p), c.ok) << c.value;
        EXPECT_EQ(std::tuple(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.MSec, p.DayOfWeek),
                  std::tuple(c.y, c.m, c.d, c.h, c.mi, c.s, c.ms, c.weekday))
            << std::setprecision(17) << c.value;
    }
}

TEST(DateTimeToIniText, WritesTheFixedFormOrNothing) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.4375, "12/30/1899 10:30"},
        {At(2005, 12, 31, 23, 59, 59, 999), "12/31/2005 23:59"},  // seconds are dropped, not rounded
        {EncodeDate(2005, 12, 31) + 86399999.6 / 86400000.0, "01/01/2006 00:00"},
        {At(1, 1, 1), "01/01/0001 00:00"},
        {At(9999, 12, 31, 23, 59), "12/31/9999 23:59"},
        {std::nan(""), ""},
        {3e6, ""},
        {-7e5, ""},
    };
    // DateTimeToIniText gives an empty text for NaN and for values beyond the date range, such as
    // 3e6 or -7e5.
    for (const auto& c : cases) EXPECT_EQ(DateTimeToIniText(c.value), c.text) << c.value;
}

TEST(StrToDateTimeFmt, ReadsDatesInTheOrderTheFormatGives) {
    // 2005-12-31 23:59, which the formats below reach in different orders.
    const TDateTime expected = At(2005, 12, 31, 23, 59);
    struct Case {
        const char* format;
        const char* text;
        double value;
    } cases[] = {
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
        // The text may carry seconds that the format does not name, and extra blanks around and
        // between its parts. Only the order of year, month and day is taken from the format.
        const TDateTime v = StrToDateTimeFmt(c.format, c.text);
        // Equal to the millisecond.
        EXPECT_NEAR(v, c.value, 0.5 / 86400000.0) << c.format << " | " << c.text;
    }
    // 38717 is 2005-12-31 and 1439/1440 is 23:59, which adds up to the expected
    // 38717.999305555555.
    EXPECT_NEAR(StrToDateTimeFmt("mm/dd/yyyy hh:nn", "12/31/2005 23:59"), 38717.999305555555, 1e-9);
}

TEST(StrToDateTimeFmt, GivesZeroForAnythingElse) {
    // Each text is rejected: a wrong order, impossible dates or times, a two-digit year, an AM/PM
    // suffix, other separators, extra digits, a trailing colon, month 00, and empty or non-date
    // input.
    for (const char* text : {"31/12/2005 23:59", "13/45/2005 10:00", "02/29/2005", "12/31/05 10:00",
                             "12/31/2005 24:00", "12/31/2005 10:60", "12/31/2005 10", "12/31/2005 10:00 PM",
                             "12/31/2005T10:00", "12/31/2005 10:00:", "123/1/2005", "12-31-2005", "", "abc",
                             "12/31/20055", "12/31/2005 10:00:61", "00/10/2005"}) {
        TDateTime v = 5;
        EXPECT_FALSE(TryStrToDateTimeFmt("mm/dd/yyyy hh:nn", text, v)) << text;
        // The failed parse leaves v at 5.
        EXPECT_EQ(v, 5);
        // The non-Try form gives 0 for each of these texts.
        EXPECT_EQ(StrToDateTimeFmt("mm/dd/yyyy hh:nn", text), 0) << text;
    }
    // Reading with another order leaves the shared defaults as they were.
    EXPECT_NE(StrToDateTimeFmt("dd/mm/yyyy", "31/12/2005"), 0);
    // After reading day-first text, the default settings still hold "/" and FormatDateTime still
    // writes the month first.
    EXPECT_EQ(DefaultFormatSettings().DateSeparator, "/");
    EXPECT_EQ(FormatDateTime("mm/dd/yyyy", EncodeDate(2005, 12, 31)), "12/31/2005");
}

TEST(StrToDateTimeFmt, ReadsBackEveryWrittenText) {
    // The values include both ends of the range and a negative one. Texts are compared rather than
    // values, because the text drops seconds and milliseconds.
    for (double v : {0.0, 0.4375, 38717.999305555555, -693593.0, 2958465.5, -1.25, 41000.123}) {
        const std::string text = DateTimeToIniText(v);
        EXPECT_EQ(DateTimeToIniText(StrToDateTimeFmt(IniDateTimeFormat, text)), text) << v;
    }
}

TEST(Now, IsTodayInTheLocalCalendar) {
    const TDateTime now = Now();
    uint16_t y = 0, m = 0, d = 0;
    ASSERT_TRUE(DecodeDate(now, y, m, d));
    // Loose bounds: the clock's date must decode, and it must lie after the dates these tests were
    // written against.
    EXPECT_GE(y, 2024);
    EXPECT_GT(now, 45000.0);
}

}  // namespace
