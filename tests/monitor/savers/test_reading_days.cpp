// The days of second-generation readings, which carry only their time of day: counted forward from a study
// start, and, without one, back from the download so that the last reading is not after it.
#include "monitor/savers/ReadingDays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quelvin;

// Named, not unnamed: the file shares a unity batch with others whose helpers have the same names.
namespace rd {

// Joins a date and a time of day into one value; seconds default to 0.
TDateTime At(int year, int month, int day, int hour, int minute, int second = 0) {
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
}

// Parses each "hh:mm" into minutes past midnight, for example "08:15" into 8 * 60 + 15 = 495.
std::vector<int> Minutes(std::initializer_list<const char*> times) {
    std::vector<int> minutes;
    for (const std::string t : times)
        minutes.push_back(std::stoi(t.substr(0, 2)) * 60 + std::stoi(t.substr(3)));
    return minutes;
}

// Each reading as "mm/dd/yyyy hh:nn": its day plus its own time of day.
std::vector<std::string> Dated(const std::vector<int>& minutes, const std::vector<TDateTime>& days) {
    std::vector<std::string> out;
    // Loops over days, so days and minutes must be the same length; minutes / 1440.0 is the
    // fraction of a day, 495 giving 0.34375.
    for (std::size_t i = 0; i < days.size(); ++i)
        out.push_back(DateTimeToIniText(days[i] + minutes[i] / 1440.0));
    return out;
}

// One DaysBackFrom case: the download time, the readings' minutes in order, and the text expected
// for each reading.
struct BackCase {
    const char* name;
    TDateTime latest;
    std::vector<int> minutes;
    std::vector<std::string> expected;
};

}  // namespace rd

TEST(ReadingDays, WithoutAStudyStartTheLastReadingIsTheLatestNotAfterTheDownload) {
    const TDateTime download = rd::At(2025, 6, 15, 8, 15, 40);
    // A reading earlier in the day than the one before it starts a new day, and an equal or later
    // one stays on the same day. The last reading lands on the download's day unless its minute is
    // after the download's minute, as 08:16 is after 08:15:40 while 08:15 is not.
    const std::vector<rd::BackCase> cases = {
        {"one morning",
         download,
         rd::Minutes({"06:00", "07:00", "08:00"}),
         {"06/15/2025 06:00", "06/15/2025 07:00", "06/15/2025 08:00"}},
        {"the last in the download's minute",
         download,
         rd::Minutes({"07:00", "08:15"}),
         {"06/15/2025 07:00", "06/15/2025 08:15"}},
        {"the last a minute after the download's time of day",
         download,
         rd::Minutes({"08:00", "08:16"}),
         {"06/14/2025 08:00", "06/14/2025 08:16"}},
        {"over midnight",
         download,
         rd::Minutes({"21:00", "23:40", "00:20", "06:00"}),
         {"06/14/2025 21:00", "06/14/2025 23:40", "06/15/2025 00:20", "06/15/2025 06:00"}},
        {"over midnight, the last later in the day than the download",
         download,
         rd::Minutes({"21:00", "23:40", "00:20", "09:00"}),
         {"06/13/2025 21:00", "06/13/2025 23:40", "06/14/2025 00:20", "06/14/2025 09:00"}},
        {"two midnights",
         download,
         rd::Minutes({"22:00", "10:00", "02:00", "07:00"}),
         {"06/13/2025 22:00", "06/14/2025 10:00", "06/15/2025 02:00", "06/15/2025 07:00"}},
        {"two readings in one minute",
         download,
         rd::Minutes({"07:30", "07:30"}),
         {"06/15/2025 07:30", "06/15/2025 07:30"}},
        {"a minute either side of midnight",
         download,
         rd::Minutes({"23:59", "00:00"}),
         {"06/14/2025 23:59", "06/15/2025 00:00"}},
        {"downloaded just after midnight",
         rd::At(2025, 6, 15, 0, 0, 30),
         rd::Minutes({"23:40", "00:00"}),
         {"06/14/2025 23:40", "06/15/2025 00:00"}},
        {"downloaded just after midnight, the last before it",
         rd::At(2025, 6, 15, 0, 0, 30),
         rd::Minutes({"23:40"}),
         {"06/14/2025 23:40"}},
        {"over the new year",
         rd::At(2025, 1, 1, 0, 10),
         rd::Minutes({"23:50", "00:05"}),
         {"12/31/2024 23:50", "01/01/2025 00:05"}},
        {"over a leap day",
         rd::At(2024, 3, 1, 6, 0),
         rd::Minutes({"12:00", "12:00", "05:00"}),
         {"02/29/2024 12:00", "02/29/2024 12:00", "03/01/2024 05:00"}},
        {"no readings", download, {}, {}},
    };
    for (const rd::BackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Dated prints each day with the reading's own time, so a wrong day shows up as a wrong
        // date.
        EXPECT_EQ(rd::Dated(c.minutes, DaysBackFrom(c.minutes, c.latest)), c.expected);
    }
}

TEST(ReadingDays, ADamagedHourPastTheDayCountsAsAfterTheDownload) {
    // Minute 1500 is hour 25: a later day than any time of the download's, so the day before.
    const std::vector<TDateTime> days =
        DaysBackFrom(std::vector<int>{600, 1500}, rd::At(2025, 6, 15, 23, 59));
    EXPECT_EQ(days, (std::vector<TDateTime>{EncodeDate(2025, 6, 14), EncodeDate(2025, 6, 14)}));
}

TEST(ReadingDays, FromAStudyStartAReadingEarlierInTheDayIsOnTheNextDay) {
    struct Case {
        const char* name;
        int startMinute;
        std::vector<int> minutes;
        std::vector<std::string> expected;
    };
    // The study's first day; the start minute says where on it the study began.
    const TDateTime first = EncodeDate(2010, 2, 10);
    // 630 is 10:30 and 1425 is 23:45; after the first reading, each fall in the time of day adds a
    // day, as 23:00 to 01:00 does.
    const std::vector<Case> cases = {
        {"after the start, over midnight",
         630,
         rd::Minutes({"23:50", "00:10"}),
         {"02/10/2010 23:50", "02/11/2010 00:10"}},
        {"the start's own minute",
         630,
         rd::Minutes({"10:30", "10:30"}),
         {"02/10/2010 10:30", "02/10/2010 10:30"}},
        {"the first reading after the midnight that follows the start",
         1425,
         rd::Minutes({"00:00", "00:30"}),
         {"02/11/2010 00:00", "02/11/2010 00:30"}},
        {"no start minute: the first reading is on the first day",
         0,
         rd::Minutes({"00:00", "23:00", "01:00"}),
         {"02/10/2010 00:00", "02/10/2010 23:00", "02/11/2010 01:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rd::Dated(c.minutes, DaysForward(c.minutes, first, c.startMinute)), c.expected);
    }
}
