// The date correction for old secondary controllers, as a table of the rules, and applied where it
// belongs in a download from a simulated old-clock monitor.

#include "LinkBench.h"

#include "monitor_link/FixDate.h"

namespace {

using namespace linktest;
using m2link::FixDate;

TM2DateTime Start(uint16_t year, uint16_t month, uint16_t day) {
    return TM2DateTime{0, 9, 0, 0, month, day, year, 1};
}

// Each case runs FixDate and checks the code and the corrected date. In 2010 the old clock counted
// a 29 February, so 5 March becomes 6 March (code 5), 29 February becomes 1 March (7) and 20
// February stays (6). In 2012 the clock skipped the leap day, so 5 March becomes 4 March (9).
// Version 0x0100 gives 1 and 52 gives 2, while 51 is still corrected. Impossible dates become 1
// March with code 12.
TEST(FixDateRules, TheFirstRuleThatHoldsDecides) {
    const struct {
        const char* name;
        uint16_t version;
        TM2DateTime start;
        uint16_t y, m, d;
        uint16_t code;
        uint16_t y2, m2, d2;
    } cases[] = {
        {"false leap year, after February", 30, Start(2010, 2, 10), 2010, 3, 5, 5, 2010, 3, 6},
        {"false leap year, the leap day", 30, Start(2010, 2, 10), 2010, 2, 29, 7, 2010, 3, 1},
        {"false leap year, before March", 30, Start(2010, 2, 10), 2010, 2, 20, 6, 2010, 2, 20},
        {"false leap year, year end", 30, Start(2010, 1, 3), 2010, 12, 31, 5, 2011, 1, 1},
        {"missed leap year, after February", 30, Start(2012, 1, 20), 2012, 3, 5, 9, 2012, 3, 4},
        {"missed leap year, the leap day is real", 30, Start(2012, 1, 20), 2012, 2, 29, 10, 2012, 2, 29},
        {"missed leap year, study began on 29 February", 30, Start(2012, 2, 29), 2012, 3, 5, 12, 2012, 3, 5},
        {"study began after February", 30, Start(2010, 4, 2), 2010, 3, 5, 4, 2010, 3, 5},
        {"study after February, impossible date", 30, Start(2010, 4, 2), 2010, 2, 31, 12, 2010, 3, 1},
        {"no controller version", 0x0100, Start(2010, 2, 10), 2010, 3, 5, 1, 2010, 3, 5},
        {"a new controller", 52, Start(2010, 2, 10), 2010, 3, 5, 2, 2010, 3, 5},
        {"51 is still old", 51, Start(2010, 2, 10), 2010, 3, 5, 5, 2010, 3, 6},
        {"no rule for 2011", 30, Start(2011, 2, 10), 2011, 3, 5, 11, 2011, 3, 5},
        {"no rule for 2020 (both count it)", 30, Start(2020, 2, 10), 2020, 3, 5, 11, 2020, 3, 5},
        {"impossible date in a rule year", 30, Start(2010, 2, 10), 2010, 2, 30, 12, 2010, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies, because FixDate rewrites its date arguments in place.
        uint16_t y = c.y, m = c.m, d = c.d;
        EXPECT_EQ(FixDate(y, m, d, c.version, c.start, false), c.code);
        EXPECT_EQ(y, c.y2);
        EXPECT_EQ(m, c.m2);
        EXPECT_EQ(d, c.d2);
    }
    TM2DateTime unknown = Start(2010, 2, 10);
    unknown.Index = 255;
    uint16_t y = 2010, m = 3, d = 5;
    // An unknown study start gives fdNoStudyStart.
    EXPECT_EQ(FixDate(y, m, d, 30, unknown, false), m2link::fdNoStudyStart);
    // The last argument forces fdOverridden, and d stays 5 where the rule would make it 6.
    EXPECT_EQ(FixDate(y, m, d, 30, Start(2010, 2, 10), true), m2link::fdOverridden);
    EXPECT_EQ(d, 5);
}

// The old clock treats 2010 and 2014 as leap years and misses 2012 and 2016; 2020 and 2024 are
// counted right, and 2011 is neither.
TEST(FixDateRules, LeapRulesOfTheOldClock) {
    EXPECT_TRUE(m2link::ClockFalseLeapYear(2010));
    EXPECT_TRUE(m2link::ClockFalseLeapYear(2014));
    EXPECT_FALSE(m2link::ClockFalseLeapYear(2020));
    EXPECT_TRUE(m2link::ClockMissedLeapYear(2012));
    EXPECT_TRUE(m2link::ClockMissedLeapYear(2016));
    EXPECT_FALSE(m2link::ClockMissedLeapYear(2024));
    EXPECT_FALSE(m2link::ClockMissedLeapYear(2011));
}

class DateCorrection : public LinkTest {};

// OverrideFixDate returns true only for the exact override value, which turns correction off. Any
// other value, here one above it, turns correction back on, and 5 March 2010 again becomes 6
// March.
TEST_F(DateCorrection, TheOverrideValueSwitchesItOff) {
    auto& bench = Bench();
    bench.Link.SetToshVersion(30);
    bench.Link.SetStudyStart(Start(2010, 2, 10));
    EXPECT_TRUE(bench.Link.OverrideFixDate(m2link::kFixDateOverrideValue));
    EXPECT_EQ(m2link::kFixDateOverrideValue, 0x5A5A);
    uint16_t y = 2010, m = 3, d = 5;
    EXPECT_EQ(bench.Link.FixDate(y, m, d), m2link::fdOverridden);
    EXPECT_FALSE(bench.Link.OverrideFixDate(0x5A5B));
    EXPECT_EQ(bench.Link.FixDate(y, m, d), m2link::fdFalseLeapAfterFebruary);
    EXPECT_EQ(d, 6);
}

// The simulated old clock stores dates as it counted them. Download corrects each timestamp after
// the false 29 February by one day: 29 February becomes 1 March, 4 March becomes 5 March, and the
// clock and timestamp 4 become 6 March. The study start and 20 February stay unchanged.
TEST_F(DateCorrection, ADownloadFromAnOldClockGivesTrueDatesExceptTheStudyStart) {
    auto& bench = Bench();
    auto& state = bench.Device.State();
    state.ToshVersion = 0x011E;
    bench.Device.Clock().SetOldLeapRule(true);
    // The study began on 10 February 2010; the clock has since counted a 29 February.
    state.Timestamps[0] = {true, {2010, 2, 10, 9, 0, 0}};
    state.Timestamps[1] = {true, {2010, 2, 20, 9, 0, 0}};
    state.Timestamps[2] = {true, {2010, 2, 29, 12, 0, 0}};
    state.Timestamps[3] = {true, {2010, 3, 4, 8, 0, 0}};
    state.Timestamps[4] = {true, {2010, 3, 5, 8, 0, 0}};
    bench.Device.Clock().Set({2010, 3, 5, 10, 0, 0}, bench.Clock.Now());
    state.Readings = m2sim::GenerateReadings(5);

    int16_t count = 0;
    ASSERT_TRUE(bench.Link.WakeUp(count));
    TM2UploadRecord r{};
    ASSERT_TRUE(bench.Link.Download(r));

    auto date = [](const TM2DateTime& t) { return std::array<int, 3>{t.Year, t.Month, t.Day}; };
    EXPECT_EQ(date(r.Timestamps[0]), (std::array<int, 3>{2010, 2, 10})) << "the study start as stored";
    EXPECT_EQ(date(r.Timestamps[1]), (std::array<int, 3>{2010, 2, 20}));
    EXPECT_EQ(date(r.Timestamps[2]), (std::array<int, 3>{2010, 3, 1}));
    EXPECT_EQ(date(r.Timestamps[3]), (std::array<int, 3>{2010, 3, 5}));
    EXPECT_EQ(date(r.Timestamp4), (std::array<int, 3>{2010, 3, 6}));
    EXPECT_EQ(date(r.Clock), (std::array<int, 3>{2010, 3, 6}));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r.Timestamps[k].Valid, 1);

    // The clock read for a timestamp is taken as the monitor shows it.
    TM2DateTime raw{};
    // Unlike the Clock field of the download, this read still shows 5 March.
    ASSERT_TRUE(bench.Link.ReadClock(false, raw));
    EXPECT_EQ(date(raw), (std::array<int, 3>{2010, 3, 5}));
}

}  // namespace
