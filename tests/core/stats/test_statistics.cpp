/*
 * Checks TStatistics, THourlyAverages and GetStudyThresholds against study files written fresh for
 * each case. The fixture writes a settings file with default thresholds and writes readings as
 * test 1 of a new study file. It can supply period queries taken from each Reading's awake and
 * firstHour flags, and Calculated builds statistics from that study. Tests cover summaries, loads,
 * dips, success percentages, time windows, histograms and quarter-hour averages, and require the
 * same window answers whatever the reading order. Others count IniDocument lookups and parses, and
 * check that damaged or missing records raise at the same point with either period source.
 */
#include "core/stats/Statistics.h"

#include "core/ini/IniDocument.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/HourlyAverages.h"
#include "core/stats/StudyThresholds.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/studyfile/StudyFileErrors.h"
#include "core/studyfile/StudyFileFormat.h"
#include "core/text/DateParse.h"

#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <optional>
#include <string>

using namespace quelvin;
using testsupport::KestrelboxConfig;
using testsupport::TempDir;

namespace {

// One reading as a test wants it: pressures, time of day on the given day, stored status, and the
// period flags that Periods reports for it. The defaults give a valid awake 120/80 at 10:00 on day
// 15.
struct Reading {
    int sys = 120, dia = 80, hr = 70;
    int hour = 10, minute = 0;
    uint8_t status = bpsValid;
    bool awake = true;
    bool firstHour = false;
    int day = 15;
};

// Per-patient thresholds that Write stores in the study's patient data only when given; when
// absent, the tests expect the settings' defaults.
struct PatientThresholds {
    int16_t awakeSys, awakeDia, asleepSys, asleepDia;
};

// Fixture holding a temporary directory, the settings file and the study file; each Write reopens
// the study on a new file, so one case's readings do not carry into the next.
class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Defaults that every threshold expectation below relies on: awake 135/85, asleep 120/70.
        settings.Open(dir.write("quelcfg32.ini",
                                "[Defaults]\r\nAwake Sys Thresh=135\r\nAwake Dia Thresh=85\r\n"
                                "Asleep Sys Thresh=120\r\nAsleep Dia Thresh=70\r\n"));
    }

    // Writes the readings as test 1 of a new study file and opens it.
    void Write(const std::vector<Reading>& list, std::optional<PatientThresholds> patient = std::nullopt) {
        // Kept so the period lambdas can answer by reading number after Write returns.
        readings = list;
        // The pre-incremented counter gives study1.qvp, study2.qvp and so on, so each call writes
        // a fresh file rather than adding to the previous one.
        study.Open(dir.file("study" + std::to_string(++files) + ".qvp"));
        auto batch = study.Batch();
        if (patient) {
            TQuelvinProPatientData data;
            data.Name = "Test Patient";
            data.AwakeSysThresh = patient->awakeSys;
            data.AwakeDiaThresh = patient->awakeDia;
            data.AsleepSysThresh = patient->asleepSys;
            data.AsleepDiaThresh = patient->asleepDia;
            study.SetPatientData(data);
        }
        study.SelectNewTest();
        std::vector<TBPRec> records;
        // Status passes through unchanged, so a reading can be stored as an event marker, excluded
        // or without pressure.
        for (const Reading& r : list)
            records.push_back(testsupport::JuneReading(r.day, r.hour, r.minute, static_cast<uint16_t>(r.sys),
                                                       static_cast<uint16_t>(r.dia),
                                                       static_cast<uint16_t>(r.hr), r.status));
        testsupport::WriteReadings(study, records);
    }

    // Builds period queries from the flags of the last written readings instead of the study's own
    // periods, so a test can place any reading in any period.
    ReadingPeriods Periods() {
        ReadingPeriods periods;
        // Readings the test did not write belong to no period.
        periods.IsAwake = [this](int32_t n) {
            // Reading numbers start at 1, so number n maps to readings[n - 1].
            return n <= static_cast<int32_t>(readings.size()) &&
                   readings[static_cast<std::size_t>(n - 1)].awake;
        };
        periods.IsFirstHour = [this](int32_t n) {
            return n <= static_cast<int32_t>(readings.size()) &&
                   readings[static_cast<std::size_t>(n - 1)].firstHour;
        };
        return periods;
    }

    // Builds statistics for the study as last written, with the fixture's settings and Periods.
    TStatistics Calculated() { return TStatistics(&study, &settings, Periods()); }

    // Encodes a time on the given day the way reading times are stored, so expected MaxTime values
    // and window bounds compare equal to stored times.
    static TDateTime At(int day, int hour, int minute) {
        return TQuelvinProFile::EncodeReadingTime(5, 6, day, hour, minute);
    }

    TempDir dir;
    TConfigFile settings;
    TQuelvinProFile study;
    // Readings of the last Write; the Periods lambdas capture this and read this member, so a
    // later Write changes what they answer.
    std::vector<Reading> readings;
    // Number of studies written so far; it also names the extra files in
    // WindowSuccessCountsTheStudyAsItNowStands.
    int files = 0;
};

// Readings every `step` minutes from 08:00 with the given Sys values (Dia 70).
std::vector<Reading> SysSeries(const std::vector<int>& sys, bool awake = true, int step = 20) {
    std::vector<Reading> list;
    for (std::size_t i = 0; i < sys.size(); ++i) {
        Reading r;
        r.sys = sys[i];
        r.dia = 70;
        // Minutes since midnight of day 15. For example, i = 48 at step 20 gives 480 + 960 = 1440,
        // which becomes 00:00 on day 16.
        const int minutes = 8 * 60 + static_cast<int>(i) * step;
        r.hour = minutes / 60 % 24;
        r.minute = minutes % 60;
        r.day = 15 + minutes / 1440;
        r.awake = awake;
        list.push_back(r);
    }
    return list;
}

// Calculate with a null study or null settings returns 0 and keeps the rows of the previous
// calculation.
TEST_F(StatisticsTest, WithoutStudyOrSettingsNothingChanges) {
    Write(SysSeries({120, 130}));
    TStatistics stats = Calculated();
    EXPECT_EQ(stats.RowCount(), 2);
    EXPECT_EQ(stats.Calculate(nullptr, &settings, Periods()), 0);
    EXPECT_EQ(stats.Calculate(&study, nullptr, Periods()), 0);
    EXPECT_EQ(stats.RowCount(), 2);
}

TEST_F(StatisticsTest, EmptyTestGivesEmptyTables) {
    // Neither reading has pressures, so there are no rows, yet both still count as readings of
    // their categories.
    Write({{.status = bpsNoBloodPressure}, {.status = bpsEventMarker, .awake = false}});
    TStatistics stats = Calculated();
    EXPECT_EQ(stats.RowCount(), 0);
    for (int v = 0; v < StatVariableCount; ++v)
        for (int c = 0; c < StatCategoryCount; ++c) {
            TStatValues s;
            stats.GetSummary(v, c, s);
            EXPECT_EQ(s.Count, 0);
            EXPECT_EQ(s.Mean, 0);
            // Empty summaries keep the sentinels Max -1 and Min 10000 rather than zeros.
            EXPECT_EQ(s.Max, -1);
            EXPECT_EQ(s.Min, 10000);
            EXPECT_EQ(s.SD, 0);
        }
    TLoadRec load;
    stats.GetLoad(svSys, scAll, load);
    EXPECT_EQ(load.Percent, 0);
    EXPECT_EQ(load.Count, 0);
    EXPECT_EQ(stats.GetSysDipPercent(), 0);
    EXPECT_EQ(stats.GetDiaDipPercent(), 0);
    // The first reading is awake by default and the second asleep, hence 2 for all and 1 for
    // awake. With no valid reading, success is 0 percent.
    EXPECT_EQ(stats.GetCategoryReadingCount(scAll), 2);
    EXPECT_EQ(stats.GetCategoryReadingCount(scAwake), 1);
    EXPECT_EQ(stats.GetCategorySuccessPercent(scAll), 0);
}

TEST_F(StatisticsTest, SummaryValuesExtremesAndTheirTimes) {
    // Readings at 08:00, 08:20, 08:40 and 09:00 with Sys 118, 122, 120 and 122.
    std::vector<Reading> list = SysSeries({118, 122, 120, 122});
    list[1].dia = 60;
    list[3].dia = 90;
    list[2].hr = 90;
    Write(list);
    TStatistics stats = Calculated();
    TStatValues sys;
    stats.GetSummary(svSys, scAll, sys);
    EXPECT_EQ(sys.Count, 4);
    // 482 / 4 = 120.5.
    EXPECT_DOUBLE_EQ(sys.Mean, 120.5);
    EXPECT_EQ(sys.Max, 122);
    EXPECT_EQ(sys.MaxTime, At(15, 8, 20));  // the earlier of the two maxima
    EXPECT_EQ(sys.Min, 118);
    EXPECT_EQ(sys.MinTime, At(15, 8, 0));
    TStatValues pp;
    stats.GetSummary(svPP, scAll, pp);
    // Pulse pressure is Sys minus Dia: 122 - 60 = 62 at most and 122 - 90 = 32 at least.
    EXPECT_EQ(pp.Max, 62);
    EXPECT_EQ(pp.Min, 32);
    TStatValues map;
    stats.GetSummary(svMAP, scAll, map);
    EXPECT_EQ(map.Max, 101);  // 122/90: (122 + 2 * 90) / 3 = 100.67

    Write(SysSeries({118, 120, 122}));
    stats = Calculated();
    stats.GetSummary(svSys, scAwake, sys);
    // 118, 120 and 122 give squared deviations 4 + 0 + 4 = 8. Dividing by n - 1 = 2 gives 4 and an
    // SD of 2, so the sample SD is expected; the population form would be about 1.63.
    EXPECT_DOUBLE_EQ(sys.SD, 2.0);
    stats.GetSummary(svSys, scAsleep, sys);
    EXPECT_EQ(sys.Count, 0);
    Write(SysSeries({131}));
    stats = Calculated();
    stats.GetSummary(svSys, scAll, sys);
    // With one reading the expected SD is 0, not the undefined n - 1 = 0 form.
    EXPECT_EQ(sys.SD, 0);
    EXPECT_EQ(sys.Mean, 131);

    TStatValues outside;
    // A variable index of 5 or a category index of 4 is treated as outside, and the values come
    // back empty.
    stats.GetSummary(5, 0, outside);
    EXPECT_EQ(outside.Count, 0);
    stats.GetSummary(0, 4, outside);
    EXPECT_EQ(outside.Max, -1);
}

TEST_F(StatisticsTest, LoadsCountStrictlyAboveAndRoundHalfToEven) {
    // Load is the percent of rows strictly above the threshold (135 for awake Sys), rounded half
    // to even. 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38, and 135 alone is not
    // above 135.
    struct Case {
        std::vector<int> sys;
        int percent;
    } cases[] = {
        {{135, 136}, 50},
        {{135}, 0},
        {{136, 100, 100, 100, 100, 100, 100, 100}, 12},
        {{136, 136, 136, 100, 100, 100, 100, 100}, 38},
        {{140, 140, 140, 140}, 100},
    };
    for (const Case& c : cases) {
        Write(SysSeries(c.sys));
        TStatistics stats = Calculated();
        TLoadRec load;
        stats.GetLoad(svSys, scAwake, load);
        EXPECT_EQ(load.Percent, c.percent) << c.sys.size();
        // Count is every row of the category, not only those above the threshold.
        EXPECT_EQ(load.Count, static_cast<int32_t>(c.sys.size()));
    }
}

TEST_F(StatisticsTest, EachRowUsesItsOwnPeriodsThreshold) {
    // Awake thresholds 135/85, asleep 120/70. The first hour holds one awake and one asleep row.
    std::vector<Reading> list = {
        {.sys = 130, .dia = 80, .awake = true, .firstHour = true},   // not above 135
        {.sys = 130, .dia = 80, .awake = false, .firstHour = true},  // above 120 and 70
        {.sys = 100, .dia = 60, .awake = false},
    };
    Write(list);
    TStatistics stats = Calculated();
    TLoadRec load;
    // In the first hour the awake 130 is not above 135 and the asleep 130 is above 120, so 1 of 2
    // gives 50.
    stats.GetLoad(svSys, scFirstHour, load);
    EXPECT_EQ(load.Percent, 50);
    EXPECT_EQ(load.Count, 2);
    // For Dia over all rows, only the asleep 80 is above its 70: 1 of 3 gives 33.
    stats.GetLoad(svDia, scAll, load);
    EXPECT_EQ(load.Percent, 33);
    // Asleep Dia: 80 is above 70 and 60 is not, 1 of 2.
    stats.GetLoad(svDia, scAsleep, load);
    EXPECT_EQ(load.Percent, 50);
    // HR has no threshold, so its load counts no rows.
    stats.GetLoad(svHR, scAll, load);
    EXPECT_EQ(load.Count, 0);

    // The first hour reports the awake thresholds, and the all category has none and gives 0.
    EXPECT_EQ(stats.GetThreshold(svSys, scFirstHour), 135);
    EXPECT_EQ(stats.GetThreshold(svDia, scAwake), 85);
    EXPECT_EQ(stats.GetThreshold(svSys, scAsleep), 120);
    EXPECT_EQ(stats.GetThreshold(svDia, scAsleep), 70);
    EXPECT_EQ(stats.GetThreshold(svSys, scAll), 0);

    // All three readings have pressures and become rows; two carry the first-hour flag.
    EXPECT_EQ(stats.CountRowsWithFlags(sfFirstHour), 2);
    EXPECT_EQ(stats.CountAwakeRows(scFirstHour), 1);
    EXPECT_EQ(stats.CountAsleepRows(scAll), 2);
    // An out-of-range category counts no rows.
    EXPECT_EQ(stats.CountAsleepRows(9), 0);
    TStatRow row;
    // GetRow is zero-based: row 1 is the second reading, asleep and in the first hour, and index 3
    // is past the three rows.
    EXPECT_TRUE(stats.GetRow(1, row));
    EXPECT_EQ(row.Flags, sfAll | sfAsleep | sfFirstHour);
    EXPECT_FALSE(stats.GetRow(3, row));
    EXPECT_FALSE(stats.GetRow(-1, row));
}

// Patient thresholds replace the settings only when the patient's awake Sys is nonzero; then all
// four patient values are used, zeros included.
TEST_F(StatisticsTest, PatientThresholdsOnlyWithAnAwakeSystolicValue) {
    struct Case {
        PatientThresholds patient;
        bool fromSettings;
        int32_t awakeSys, asleepDia;
    } cases[] = {
        {{0, 80, 110, 65}, true, 135, 70},
        {{135, 0, 0, 0}, false, 135, 0},
        {{150, 95, 130, 75}, false, 150, 75},
    };
    for (const Case& c : cases) {
        Write(SysSeries({120}), c.patient);
        int32_t as = 0, ad = 0, ss = 0, sd = 0;
        // GetStudyThresholds returns true when the values came from the settings.
        EXPECT_EQ(GetStudyThresholds(study, settings, as, ad, ss, sd), c.fromSettings);
        EXPECT_EQ(as, c.awakeSys);
        EXPECT_EQ(sd, c.asleepDia);
        TStatistics stats = Calculated();
        EXPECT_EQ(stats.ThresholdsFromSettings(), c.fromSettings);
        EXPECT_EQ(stats.GetThreshold(svDia, scAsleep), c.asleepDia);
    }
}

TEST_F(StatisticsTest, DipsCountsAndSuccessBeforeAndAfterComputing) {
    std::vector<Reading> list = SysSeries({125, 125, 125, 125});
    for (Reading& r : SysSeries({110, 110}, false)) list.push_back(r);
    list.push_back({.status = bpsEventMarker});
    list.push_back({.status = bpsExcluded, .awake = false});
    list[4].dia = 63;  // asleep Dia 63 and 70: mean 66.5 against 70 awake
    Write(list);

    // One object is asked for dips and valid counts without ComputeSummary, the other after it,
    // and both must agree.
    TStatistics fresh = Calculated();
    const double sysDip = fresh.GetSysDipPercent();
    const double diaDip = fresh.GetDiaDipPercent();
    const int32_t valid = fresh.GetCategoryValidCount(scAwake);
    TStatistics computed = Calculated();
    computed.ComputeSummary();
    // Awake Sys 125 against asleep Sys 110: (125 - 110) / 125 = 12 percent. Awake Dia 70 against
    // asleep (63 + 70) / 2 = 66.5: 3.5 / 70 = 5 percent.
    EXPECT_DOUBLE_EQ(sysDip, 12.0);
    EXPECT_DOUBLE_EQ(diaDip, 5.0);
    EXPECT_EQ(computed.GetSysDipPercent(), sysDip);
    EXPECT_EQ(computed.GetDiaDipPercent(), diaDip);
    EXPECT_EQ(valid, 4);
    EXPECT_EQ(computed.GetCategoryValidCount(scAwake), 4);

    EXPECT_EQ(fresh.GetCategoryReadingCount(scAll), 8);
    EXPECT_EQ(fresh.GetCategoryReadingCount(scAwake), 5);  // the event marker counts as a reading
    EXPECT_EQ(fresh.GetCategoryValidCount(scAll), 6);
    // Success is valid over readings: all 6 of 8 gives 75, and awake 4 of 5, the marker included,
    // gives 80.
    EXPECT_EQ(fresh.GetCategorySuccessPercent(scAll), 75);
    EXPECT_EQ(fresh.GetCategorySuccessPercent(scAwake), 80);
    // Asleep holds the two valid rows and the excluded reading: 2 of 3 is 66.7, given as 67.
    EXPECT_EQ(fresh.GetCategorySuccessPercent(scAsleep), 67);
}

// A window's stop matches a reading by whole minute, so stops built in different ways for one
// minute all include that minute's reading and exclude the next minute's.
TEST_F(StatisticsTest, WindowsIncludeBothEndsByWholeMinutes) {
    // A minute of the day whose time built from day fractions lies just below the stored (encoded) time.
    int minute = -1;
    // Searches for a minute whose time summed from day fractions falls below the stored time of
    // that minute, so the summed stop lies just short of the reading.
    for (int m = 0; m < 1440 && minute < 0; ++m) {
        const TDateTime summed = EncodeDate(2005, 6, 15) + (m / 60) / 24.0 + (m % 60) / 1440.0;
        if (summed < At(15, m / 60, m % 60)) minute = m;
    }
    // The test needs such a minute and stops here if none exists.
    ASSERT_GE(minute, 0);
    const int hour = minute / 60, min = minute % 60;

    std::vector<Reading> list(3);
    list[0].hour = hour;
    list[0].minute = min;
    list[0].sys = 140;
    list[1].hour = (minute + 1) / 60;
    list[1].minute = (minute + 1) % 60;
    list[1].sys = 150;
    // A reading without pressure in the same minute counts as a reading but not as valid.
    list[2] = {.hour = hour, .minute = min, .status = bpsNoBloodPressure};
    Write(list);
    TStatistics stats = Calculated();

    const TDateTime encoded = At(15, hour, min);
    const TDateTime summed = EncodeDate(2005, 6, 15) + hour / 24.0 + min / 1440.0;
    TDateTime parsed = 0;
    ASSERT_TRUE(TryStrToDateTimeFmt(
        "mm/dd/yyyy hh:nn", "06/15/2005 " + std::to_string(hour) + ":" + std::to_string(min), parsed));
    // Four stops for one minute: the encoded time, the summed fractions just below it, the parsed
    // text, and 20 milliseconds past it, since a day has 86 400 000 milliseconds.
    for (TDateTime stop : {encoded, summed, parsed, encoded + 20.0 / 86400000.0}) {
        const TTimeWindow window{EncodeDate(2005, 6, 15), stop};
        std::array<TStatValues, StatVariableCount> values;
        stats.GetWindowSummary(window, values);
        EXPECT_EQ(values[svSys].Count, 1);
        EXPECT_EQ(values[svSys].Mean, 140);
        int32_t count = 0, valid = 0, percent = 0;
        stats.GetWindowSuccess(window, &study, count, valid, percent);
        // Readings 0 and 2 fall in the window and only reading 0 is valid: 1 of 2 is 50 percent.
        EXPECT_EQ(count, 2);
        EXPECT_EQ(valid, 1);
        EXPECT_EQ(percent, 50);
    }
    // Start equal to the second reading.
    const TTimeWindow late{At(15, list[1].hour, list[1].minute) - 1e-12, At(16, 0, 0)};
    // A start a hair before the second reading still falls in its minute, and the first reading a
    // minute earlier stays out. Its 150 is above 135, so the Sys load is 100 percent.
    std::array<TLoadRec, 2> loads;
    stats.GetWindowLoads(late, loads);
    EXPECT_EQ(loads[0].Count, 1);
    EXPECT_EQ(loads[0].Percent, 100);
    const TTimeWindow none{At(16, 0, 0), At(17, 0, 0)};
    // The outputs start at 1, so the check proves an empty window writes zero into all three.
    int32_t count = 1, valid = 1, percent = 1;
    stats.GetWindowSuccess(none, &study, count, valid, percent);
    EXPECT_EQ(count + valid + percent, 0);
    // A null study gives a count of 0 as well.
    stats.GetWindowSuccess(none, nullptr, count, valid, percent);
    EXPECT_EQ(count, 0);
}

// The cases fit one minus the slope of Dia against Sys: Dia = Sys / 2 gives 0.5 and constant Dia
// gives 1, while constant Sys and no readings both give 0.
TEST_F(StatisticsTest, AmbulatoryArterialStiffnessIndex) {
    struct Case {
        std::vector<std::pair<int, int>> pressures;
        long double aasi;
    } cases[] = {
        {{{100, 50}, {120, 60}, {140, 70}, {160, 80}}, 0.5L},
        {{{100, 70}, {120, 70}, {150, 70}}, 1.0L},
        {{{120, 60}, {120, 80}, {120, 70}}, 0.0L},
        {{}, 0.0L},
    };
    for (const Case& c : cases) {
        std::vector<Reading> list;
        for (std::size_t i = 0; i < c.pressures.size(); ++i)
            list.push_back(
                {.sys = c.pressures[i].first, .dia = c.pressures[i].second, .hour = 8 + static_cast<int>(i)});
        Write(list);
        TStatistics stats = Calculated();
        // Starts at -1 so a call that writes nothing fails the check.
        long double aasi = -1;
        stats.GetAASI({At(15, 0, 0), At(16, 0, 0)}, aasi);
        EXPECT_NEAR(static_cast<double>(aasi), static_cast<double>(c.aasi), 1e-12);
    }
}

TEST_F(StatisticsTest, HistogramsBinsWidthsAndSums) {
    Write({{.sys = 140, .dia = 90, .hr = 60}, {.sys = 141, .dia = 70, .hr = 60, .awake = false}});
    TStatistics stats = Calculated();
    THistogramData data;
    // At width 10 the bins hold 1..10, 11..20 and so on, so the index is (value - 1) / width: 140
    // gives 139 / 10 = 13 and 141 gives 14.
    stats.GetHistograms(10, data);
    EXPECT_EQ(data.Histograms[4][13], 1);  // 131..140
    EXPECT_EQ(data.Histograms[4][14], 1);
    // Histogram 0 counts the awake Sys 140, and histogram 2 the asleep Sys 141.
    EXPECT_EQ(data.Histograms[0][13], 1);
    EXPECT_EQ(data.Histograms[2][14], 1);
    EXPECT_EQ(data.AwakeSysAbove, 1);   // 140 > 135
    EXPECT_EQ(data.AwakeDiaAbove, 1);   // 90 > 85
    EXPECT_EQ(data.AsleepSysAbove, 1);  // 141 > 120
    EXPECT_EQ(data.AsleepDiaAbove, 0);  // 70 is not above 70
    EXPECT_EQ(data.Min[0], 140);
    EXPECT_EQ(data.Max[0], 141);
    // For values 140 and 141 at width 10, the axis runs from 140 to 150.
    EXPECT_EQ(data.AxisMin[0], 140);
    EXPECT_EQ(data.AxisMax[0], 150);
    EXPECT_EQ(data.Min[5], 84);  // RPP x 10 of 140 and 60
    THistogramData narrow, five;
    // A width of 3 is expected to give the same bins as width 5.
    stats.GetHistograms(3, narrow);
    stats.GetHistograms(5, five);
    EXPECT_EQ(narrow.Histograms, five.Histograms);
    EXPECT_EQ(five.Histograms[4][27], 1);  // 136..140

    // A default-constructed TStatistics has no rows, and its axes keep the sentinels 1000 and 10,
    // with the minimum above the maximum.
    THistogramData empty;
    TStatistics none;
    none.GetHistograms(5, empty);
    EXPECT_EQ(empty.Total, 0);
    EXPECT_EQ(empty.AxisMin[0], 1000);
    EXPECT_EQ(empty.AxisMax[0], 10);
}

// Sums each histogram's bins against the rows it draws from: histograms 0 and 1 from awake rows, 2
// and 3 from asleep rows, the rest from all rows.
TEST_F(StatisticsTest, EveryRowIsCountedOnceInEachHistogram) {
    std::vector<Reading> list;
    for (int i = 0; i < 300; ++i)  // one bin past what a byte could hold
        list.push_back(
            {.sys = 120, .dia = 80, .hr = 70, .hour = 8 + i / 60, .minute = i % 60, .awake = i % 3 != 0});
    // Systolic values above 255 are stored by their low byte below the diastolic value.
    list.push_back({.sys = 420, .dia = 170, .hr = 250});  // RPP x 10 = 1050: bin 209 at width 5
    list.push_back({.sys = 430, .dia = 180, .hr = 255, .awake = false});  // RPP x 10 = 1096.5 -> 1096
    list.push_back({.sys = 90, .dia = 90});                               // PP 0
    Write(list);
    TStatistics stats = Calculated();
    // Both widths must keep every row, including those far past the last bin.
    for (int width : {5, 10}) {
        THistogramData data;
        stats.GetHistograms(width, data);
        EXPECT_EQ(data.Total, stats.RowCount());
        // 200 of the first 300 awake and 100 asleep; of the last three, the second asleep.
        EXPECT_EQ(data.Total, 303);
        EXPECT_EQ(data.AwakeCount, 202);
        EXPECT_EQ(data.AsleepCount, 101);
        for (int h = 0; h < THistogramData::HistogramCount; ++h) {
            const auto& bins = data.Histograms[static_cast<std::size_t>(h)];
            const int64_t sum = std::accumulate(bins.begin(), bins.end(), int64_t{0});
            const int64_t expected = h < 2 ? data.AwakeCount : h < 4 ? data.AsleepCount : data.Total;
            EXPECT_EQ(sum, expected) << "histogram " << h << " width " << width;
        }
        // The 300 readings of Sys 120 share bin 119 / width (23 at width 5, 11 at width 10), which
        // must hold a count past 255.
        EXPECT_GE(data.Histograms[4][static_cast<std::size_t>(119 / width)], 300);
    }
    THistogramData data;
    stats.GetHistograms(5, data);
    // RPP x 10 of 430 and 255 comes out as 1096, and the axis ends at 1100.
    EXPECT_EQ(data.Max[5], 1096);
    EXPECT_EQ(data.AxisMax[5], 1100);
    EXPECT_EQ(data.Histograms[8][200], 2);  // beyond the last bin: counted in it
    EXPECT_EQ(data.Min[4], 0);
    EXPECT_EQ(data.Histograms[9][0], 1);  // PP 0 counts in the first bin
}

// GetAverage takes a start hour and minute and a span in minutes. The expectations fit a start
// taken as its quarter hour's bin and span / 15 whole bins, wrapping past midnight.
TEST_F(StatisticsTest, HourlyAveragesByQuarterHour) {
    Write({
        {.sys = 120, .dia = 80, .hr = 60, .hour = 23, .minute = 40},  // 23:30 bin
        {.sys = 121, .dia = 81, .hr = 61, .hour = 23, .minute = 50},  // 23:45
        {.sys = 120, .dia = 79, .hr = 60, .hour = 0, .minute = 0},    // 00:00
        {.sys = 200, .dia = 100, .hr = 60, .hour = 0, .minute = 14},  // 00:00
        {.sys = 130, .dia = 80, .hr = 60, .hour = 0, .minute = 20},   // 00:15
        {.sys = 250, .dia = 80, .hour = 0, .minute = 20, .status = bpsExcluded},
        {.sys = 250, .dia = 80, .hour = 24, .minute = 0},
        {.sys = 250, .dia = 80, .hour = 12, .minute = 60},
    });
    // Built from the study itself; the excluded reading at 00:20 and the readings at 24:00 and
    // 12:60 enter no bin.
    THourlyAverages hourly(study);
    THourlyBin bin;
    // The 23:45 and 00:00 bins: 121, 120 and 200.
    hourly.GetAverage(23, 45, 30, bin);
    EXPECT_EQ(bin.Count, 3);
    EXPECT_EQ(bin.Sys, 147);  // (121 + 120 + 200) / 3 = 147
    // Four bins from 23:30 take all five valid readings.
    hourly.GetAverage(23, 30, 60, bin);
    EXPECT_EQ(bin.Count, 5);
    // A span under 15 minutes covers no bin, even though 00:00 lies within 23:59 plus 14 minutes.
    hourly.GetAverage(23, 59, 14, bin);
    EXPECT_EQ(bin.Count, 0);
    // Starting at 23:40 gives the 23:30 bin, whose one reading is 120 with HR 60: RPP 120 * 60 /
    // 1000 = 7.2.
    hourly.GetAverage(23, 40, 15, bin);
    EXPECT_EQ(bin.Count, 1);
    EXPECT_EQ(bin.Sys, 120);
    EXPECT_NEAR(static_cast<double>(bin.RPP), 7.2, 1e-12);

    // Half to even: 120.5 gives 120, 121.5 gives 122.
    hourly.GetAverage(23, 30, 30, bin);
    EXPECT_EQ(bin.Count, 2);
    EXPECT_EQ(bin.Sys, 120);  // 120.5
    EXPECT_EQ(bin.Dia, 80);   // 80.5
    EXPECT_EQ(bin.HR, 60);    // 60.5
    // RPP is averaged as a real number, (7.2 + 7.381) / 2, and not rounded.
    EXPECT_NEAR(static_cast<double>(bin.RPP), (7.2 + 121 * 61 / 1000.0) / 2, 1e-12);
    hourly.GetAverage(23, 45, 15, bin);
    EXPECT_EQ(bin.Sys, 121);
    // The 00:00 bin holds 120/79 and 200/100.
    hourly.GetAverage(0, 0, 15, bin);
    EXPECT_EQ(bin.Sys, 160);  // 160
    EXPECT_EQ(bin.Dia, 90);   // 89.5 -> 90

    // The whole day holds every valid reading whose hour and minute are a time.
    hourly.GetAverage(0, 0, 1440, bin);
    EXPECT_EQ(bin.Count, 5);
    // Hour 24 or minute 60 names no bin and averages nothing.
    hourly.GetAverage(24, 0, 15, bin);
    EXPECT_EQ(bin.Count, 0);
    hourly.GetAverage(0, 60, 15, bin);
    EXPECT_EQ(bin.Count, 0);
    // Bin reads one quarter-hour bin directly; 00:00 holds the 00:00 and 00:14 readings.
    EXPECT_EQ(hourly.Bin(24, 0).Count, 0);
    EXPECT_EQ(hourly.Bin(0, 0).Count, 2);
}

// The windows find their rows by halving when the reading times ascend and pass over every row when they do
// not: each order of the same readings gives the same answers, and the ascending one those stated here.
TEST_F(StatisticsTest, WindowsAnswerAlikeWhateverTheOrderOfTheReadings) {
    // Ten readings 30 minutes apart from 08:00 on the 15th; Sys 121..130 (no ties, so extremes and their
    // times are one reading's), Dia varying; reading 4 an event marker, reading 7 without pressures.
    std::vector<Reading> ascending;
    // Times step by 30 minutes from 08:00, so i = 9 is at 12:30.
    for (int i = 0; i < 10; ++i) {
        Reading r{
            .sys = 121 + i, .dia = 70 + (i * 7) % 11, .hr = 60 + i, .hour = 8 + i / 2, .minute = i % 2 * 30};
        if (i == 3) r.status = bpsEventMarker;
        if (i == 6) r.status = bpsNoBloodPressure;
        ascending.push_back(r);
    }
    // Reversed, so the reading times descend throughout.
    std::vector<Reading> descending(ascending.rbegin(), ascending.rend());
    std::vector<Reading> oneOutOfPlace = ascending;
    // Swapping readings 2 and 8 breaks the ascending order in only two places.
    std::swap(oneOutOfPlace[2], oneOutOfPlace[8]);
    std::vector<Reading> sameMinute = ascending;  // two readings of one minute side by side
    // Reading 5 takes reading 4's time of 10:00, leaving the series ascending but not strictly.
    sameMinute[5].hour = sameMinute[4].hour;
    sameMinute[5].minute = sameMinute[4].minute;

    struct Window {
        TTimeWindow window;
        int32_t rows, readings;  // in the ascending series
    };
    // Window 1 spans 09:00 to 10:30, which is i = 2..5; the marker i = 3 has no row, so 3 rows of
    // 4 readings. Window 2 holds only the reading without pressures, and the last two windows
    // contain nothing.
    const Window windows[] = {
        {{At(15, 8, 0), At(15, 12, 30)}, 8, 10},   // all
        {{At(15, 9, 0), At(15, 10, 30)}, 3, 4},    // readings 3..6, the marker among them
        {{At(15, 10, 31), At(15, 11, 29)}, 0, 1},  // reading 7 only, without pressures
        {{At(15, 12, 30), At(15, 12, 30)}, 1, 1},  // the last
        {{At(15, 7, 0), At(15, 7, 59)}, 0, 0},     // before them all
        {{At(15, 11, 0), At(15, 9, 0)}, 0, 0},     // stop before start
    };

    struct Answers {
        std::array<TStatValues, StatVariableCount> summary;
        std::array<TLoadRec, 2> loads;
        long double aasi = 0;
        int32_t readings = 0, valid = 0, percent = 0;
    };
    // Each call writes the list as a new study, so the fixture's readings and Periods follow the
    // list. The last call leaves sameMinute as the current study.
    auto answersOf = [&](const std::vector<Reading>& list) {
        Write(list);
        const TStatistics stats = Calculated();
        std::vector<Answers> answers;
        for (const Window& w : windows) {
            Answers& a = answers.emplace_back();
            stats.GetWindowSummary(w.window, a.summary);
            stats.GetWindowLoads(w.window, a.loads);
            stats.GetAASI(w.window, a.aasi);
            stats.GetWindowSuccess(w.window, &study, a.readings, a.valid, a.percent);
        }
        return answers;
    };
    const std::vector<Answers> expected = answersOf(ascending);
    for (std::size_t w = 0; w < std::size(windows); ++w) {
        EXPECT_EQ(expected[w].summary[svSys].Count, windows[w].rows) << w;
        EXPECT_EQ(expected[w].loads[0].Count, windows[w].rows) << w;
        EXPECT_EQ(expected[w].readings, windows[w].readings) << w;
        EXPECT_EQ(expected[w].valid, windows[w].rows) << w;
    }
    // Sys 130 is reading 9, at 12:30.
    EXPECT_EQ(expected[0].summary[svSys].Max, 130);
    EXPECT_EQ(expected[0].summary[svSys].MaxTime, At(15, 12, 30));
    // Window 1's lowest Sys is reading 2's 123, and its success is 3 valid of 4 readings.
    EXPECT_EQ(expected[1].summary[svSys].Min, 123);
    EXPECT_EQ(expected[1].percent, 75);

    const struct {
        const char* name;
        const std::vector<Reading>& list;
    } orders[] = {{"descending", descending}, {"one out of place", oneOutOfPlace}};
    // The other orders must match the ascending answers window by window.
    for (const auto& order : orders) {
        const std::vector<Answers> answers = answersOf(order.list);
        for (std::size_t w = 0; w < std::size(windows); ++w) {
            SCOPED_TRACE(std::string(order.name) + ", window " + std::to_string(w));
            for (int v = 0; v < StatVariableCount; ++v) {
                const TStatValues &got = answers[w].summary[static_cast<std::size_t>(v)],
                                  &want = expected[w].summary[static_cast<std::size_t>(v)];
                EXPECT_EQ(got.Count, want.Count);
                EXPECT_EQ(got.Mean, want.Mean);  // integer sums over the same rows
                EXPECT_NEAR(got.SD, want.SD, 1e-9);
                EXPECT_EQ(got.Max, want.Max);
                EXPECT_EQ(got.Min, want.Min);
                if (v == svSys) {  // Sys has no ties
                    EXPECT_EQ(got.MaxTime, want.MaxTime);
                    EXPECT_EQ(got.MinTime, want.MinTime);
                }
            }
            for (std::size_t v = 0; v < 2; ++v) {
                EXPECT_EQ(answers[w].loads[v].Count, expected[w].loads[v].Count);
                EXPECT_EQ(answers[w].loads[v].Percent, expected[w].loads[v].Percent);
            }
            EXPECT_NEAR(static_cast<double>(answers[w].aasi), static_cast<double>(expected[w].aasi), 1e-9);
            EXPECT_EQ(answers[w].readings, expected[w].readings);
            EXPECT_EQ(answers[w].valid, expected[w].valid);
            EXPECT_EQ(answers[w].percent, expected[w].percent);
        }
    }
    // Two readings of one minute: both fall in a window of that minute.
    const std::vector<Answers> same = answersOf(sameMinute);
    EXPECT_EQ(same[0].summary[svSys].Count, 8);
    std::array<TStatValues, StatVariableCount> minute;
    // Calculated here builds from sameMinute, the last list answersOf wrote. A window of 10:00
    // alone catches both readings of that minute.
    Calculated().GetWindowSummary({At(15, 10, 0), At(15, 10, 0)}, minute);
    EXPECT_EQ(minute[svSys].Count, 2);
}

// The window success counts the readings of the study it is given as the study now stands: from the minutes
// kept by the calculation only while they are the same readings, each of them read plainly.
TEST_F(StatisticsTest, WindowSuccessCountsTheStudyAsItNowStands) {
    const TTimeWindow all{At(15, 0, 0), At(16, 0, 0)};
    struct Case {
        const char* name;
        std::function<void(TQuelvinProFile& other)> afterCalculate;
        int32_t readings, valid;
        bool other = false;  // asked of another study
    };
    // Readings 120, 130, 140 and an event marker give 4 readings, 3 valid. Excluding reading 2
    // afterwards leaves 2 valid, adding a valid reading 5 at 11:00 gives 5 and 4, and the other
    // study holds 2 valid readings.
    const Case cases[] = {
        {"unchanged", [](TQuelvinProFile&) {}, 4, 3},
        {"a reading excluded since", [this](TQuelvinProFile&) { study.SetReadingStatus(2, bpsExcluded); }, 4,
         2},
        {"a reading added since",
         [this](TQuelvinProFile&) {
             study.WriteReading(5, testsupport::JuneReading(15, 11, 0));
             study.SetReadingCount(5);
         },
         5, 4},
        {"another study", [](TQuelvinProFile&) {}, 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQuelvinProFile other;
        // The previous case's Write raised files, so each case opens a new other file.
        other.Open(dir.file(std::string("other") + std::to_string(files) + ".qvp"));
        {
            auto batch = other.Batch();
            other.SelectNewTest();
            testsupport::WriteReadings(
                other, {testsupport::JuneReading(15, 9, 0), testsupport::JuneReading(15, 9, 30)});
        }
        std::vector<Reading> list = SysSeries({120, 130, 140, 150});
        list[3].status = bpsEventMarker;
        Write(list);
        const TStatistics stats = Calculated();
        // The change runs after Calculated, so the calculation cannot see it.
        c.afterCalculate(other);
        int32_t counted = 0, valid = 0, percent = 0;
        stats.GetWindowSuccess(all, c.other ? &other : &study, counted, valid, percent);
        EXPECT_EQ(counted, c.readings);
        EXPECT_EQ(valid, c.valid);
    }

    // A reading whose checksum differs is read again by every call, which tells the handler each time.
    Write(SysSeries({120, 130, 140}));
    const std::string section = "TEST " + std::to_string(study.TestNumber());
    TNewINIFile& ini = *study.GetIniFile();
    // Reading 2's stored text sits under key "2" of the test's section. Flipping its last hex
    // digit between 0 and 1 makes the checksum disagree.
    std::string hex = ini.ReadTaggedString(section, "2", "");
    hex.back() = hex.back() == '0' ? '1' : '0';
    ini.WriteTaggedString(section, "2", hex);
    int told = 0;
    // With a handler set, the damaged read calls it instead of raising; the handler checks for
    // record 2 and counts the calls.
    study.OnChecksumError = [&told](TQuelvinProFile&, int record, uint8_t, uint8_t) {
        EXPECT_EQ(record, 2);
        ++told;
    };
    const TStatistics stats = Calculated();
    // The calculation reads the damaged reading once.
    ASSERT_EQ(told, 1);
    // Each GetWindowSuccess reads it again and calls the handler again, while still counting three
    // readings.
    for (int call = 1; call <= 2; ++call) {
        int32_t counted = 0, valid = 0, percent = 0;
        stats.GetWindowSuccess(all, &study, counted, valid, percent);
        EXPECT_EQ(counted, 3);
        EXPECT_EQ(told, 1 + call);
    }
    // Without a handler, the same read raises EChecksumError.
    study.OnChecksumError = nullptr;
    int32_t counted = 0, valid = 0, percent = 0;
    EXPECT_THROW(stats.GetWindowSuccess(all, &study, counted, valid, percent), EChecksumError);
}

// A reading stored as valid without a pressure (the grid shows "!") is no valid reading here either: it
// enters no row, no valid count and no hourly average, before the program rewrites its status as after.
TEST_F(StatisticsTest, AReadingStoredValidWithoutPressureCountsAsNoPressure) {
    Write({
        {.sys = 120, .dia = 80, .hour = 8, .minute = 0},
        {.sys = 0, .dia = 0, .hour = 8, .minute = 20},
        {.sys = 210, .dia = 0, .hour = 8, .minute = 40},
        {.sys = 130, .dia = 84, .hour = 9, .minute = 0},
    });
    TStatistics stats = Calculated();
    // Only 120/80 and 130/84 become rows; 0/0 and 210/0 are left out though they are stored as
    // valid.
    EXPECT_EQ(stats.RowCount(), 2);
    TStatValues sys, dia;
    stats.GetSummary(svSys, scAll, sys);
    stats.GetSummary(svDia, scAll, dia);
    EXPECT_DOUBLE_EQ(sys.Mean, 125);
    EXPECT_EQ(sys.Max, 130);
    EXPECT_EQ(dia.Min, 80);
    // All four still count as readings: 2 valid of 4 is 50 percent.
    EXPECT_EQ(stats.GetCategoryReadingCount(scAll), 4);
    EXPECT_EQ(stats.GetCategoryValidCount(scAll), 2);
    EXPECT_EQ(stats.GetCategorySuccessPercent(scAll), 50);

    int32_t all = 0, valid = 0, percent = 0;
    // The window success agrees with the calculation.
    stats.GetWindowSuccess({At(15, 8, 0), At(15, 9, 0)}, &study, all, valid, percent);
    EXPECT_EQ(all, 4);
    EXPECT_EQ(valid, 2);

    THourlyAverages hourly(study);
    THourlyBin bin;
    // The four bins from 08:00 hold 08:00, 08:20 and 08:40, and only the 120/80 is averaged.
    hourly.GetAverage(8, 0, 60, bin);
    EXPECT_EQ(bin.Count, 1);
    EXPECT_EQ(bin.Sys, 120);
}

TEST_F(StatisticsTest, HalfToEvenAverages) {
    // Each quarter hour at 09:00 and 10:00 holds two readings whose mean ends in .5.
    Write({{.sys = 120, .hour = 9},
           {.sys = 121, .hour = 9, .minute = 5},
           {.sys = 121, .hour = 10},
           {.sys = 122, .hour = 10, .minute = 5}});
    THourlyAverages hourly(study);
    THourlyBin bin;
    hourly.GetAverage(9, 0, 15, bin);
    EXPECT_EQ(bin.Sys, 120);  // 120.5
    hourly.GetAverage(10, 0, 15, bin);
    EXPECT_EQ(bin.Sys, 122);  // 121.5
}

// A reading count past the stored readings makes Calculate throw, and the earlier results stay.
TEST_F(StatisticsTest, AnUnreadableReadingRaisesAndLeavesTheObject) {
    Write(SysSeries({120, 130}));
    TStatistics stats = Calculated();
    study.SetReadingCount(3);  // reading 3 is not stored
    EXPECT_THROW(stats.Calculate(&study, &settings, Periods()), Exception);
    // The two rows of the first calculation survive the failed one.
    EXPECT_EQ(stats.RowCount(), 2);
    // Building hourly averages from the same study throws as well.
    EXPECT_THROW(THourlyAverages{study}, Exception);
}

// Counts IniDocument lookups and parses for histograms and loads over 100 and then 200 readings.
TEST_F(StatisticsTest, StudyFileLookupsGrowLinearlyAndNothingIsParsedAgain) {
    auto lookupsFor = [this](int n) {
        std::vector<int> sys(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) sys[static_cast<std::size_t>(i)] = 100 + i % 60;
        std::vector<Reading> list = SysSeries(sys, true, 20);
        // Every seventh reading is an event marker, so rows and readings differ in number.
        for (std::size_t i = 0; i < list.size(); i += 7) list[i].status = bpsEventMarker;
        Write(list);
        study.GetReadingCount();  // the document is loaded
        // The counters are process-wide, so only differences taken around the calls are compared.
        const uint64_t parses = IniDocument::ProcessCounters().Parses;
        const uint64_t before = IniDocument::ProcessCounters().Lookups;
        TStatistics stats(&study, &settings);  // with the study's own period queries
        THistogramData data;
        stats.GetHistograms(5, data);
        stats.ComputeLoads();
        const uint64_t lookups = IniDocument::ProcessCounters().Lookups - before;
        EXPECT_EQ(IniDocument::ProcessCounters().Parses, parses);
        // More than one lookup per reading, yet no new parse.
        EXPECT_GT(lookups, static_cast<uint64_t>(n));
        return lookups;
    };
    const uint64_t small = lookupsFor(100);
    const uint64_t large = lookupsFor(200);
    // Doubling the readings may at most double the lookups, plus a small allowance for fixed
    // costs.
    EXPECT_LE(large, 2 * small + 20) << small << " " << large;
}

TEST_F(StatisticsTest, TheStudysQueriesDecideThePeriods) {
    // No configuration record: awake from 06:00, asleep from 23:00; no end date: the first hour is the hour
    // from the first reading.
    Write({{.sys = 110, .hour = 5, .minute = 30},
           {.sys = 130, .hour = 6, .minute = 20},
           {.sys = 140, .hour = 6, .minute = 40},
           {.sys = 150, .hour = 22, .minute = 59},
           {.sys = 100, .hour = 23, .minute = 0}});
    // Default-constructed; Calculate without periods then uses the study's own queries.
    TStatistics stats;
    EXPECT_EQ(stats.Calculate(&study, &settings), 5);
    // 05:30 and 23:00 are asleep, while 06:20, 06:40 and 22:59 are awake.
    EXPECT_EQ(stats.CountRowsWithFlags(sfAwake), 3);
    EXPECT_EQ(stats.CountRowsWithFlags(sfAsleep), 2);
    EXPECT_EQ(stats.CountRowsWithFlags(sfFirstHour), 2);  // 05:30 and 06:20
    // In the first hour only 06:20 is awake, and its Sys of 130 beats the 110 at 05:30 for the
    // maximum.
    EXPECT_EQ(stats.CountAwakeRows(scFirstHour), 1);
    TStatValues first;
    stats.GetSummary(svSys, scFirstHour, first);
    EXPECT_EQ(first.Max, 130);
    // A null study returns 0 and keeps the five rows.
    EXPECT_EQ(stats.Calculate(nullptr, &settings), 0);
    EXPECT_EQ(stats.RowCount(), 5);
}

// A reading every 37 minutes from 05:00 on June 15th, so that both periods, midnight and the first hour are
// crossed at various minutes, with every status.
std::vector<Reading> DayOfReadings(int count) {
    std::vector<Reading> list;
    for (int i = 0; i < count; ++i) {
        // At 37 minutes a step, 60 readings run from 05:00 to 17:23 on day 16, crossing midnight
        // once.
        const int minutes = 5 * 60 + i * 37;
        Reading r;
        r.sys = 110 + i % 45;
        r.dia = 65 + i % 25;
        r.hour = minutes / 60 % 24;
        r.minute = minutes % 60;
        r.day = 15 + minutes / 1440;
        // Where i % 7 == 3 the status is i % 4, so i = 3, 10, 17 and 24 give 3, 2, 1 and 0.
        r.status = static_cast<uint8_t>(i % 7 == 3 ? i % 4 : bpsValid);
        list.push_back(r);
    }
    return list;
}

// The first record of each kind, with the given starts (the older model's is the shared KestrelboxConfig).
TMerlo1ConfigRec Merlo1(uint16_t wake, uint16_t sleep) {
    TMerlo1ConfigRec m{};
    PutRecordWord(m, Merlo1ConfigOfs::AwakeStart, wake);
    PutRecordWord(m, Merlo1ConfigOfs::AsleepStart, sleep);
    return m;
}
// Builds a zeroed second-generation record with the hour and minute of each start as single bytes.
TMerlo2ConfigRec Merlo2(int wakeH, int wakeM, int sleepH, int sleepM) {
    TMerlo2ConfigRec t{};
    t[Merlo2ConfigOfs::AwakeHour] = static_cast<uint8_t>(wakeH);
    t[Merlo2ConfigOfs::AwakeMinute] = static_cast<uint8_t>(wakeM);
    t[Merlo2ConfigOfs::AsleepHour] = static_cast<uint8_t>(sleepH);
    t[Merlo2ConfigOfs::AsleepMinute] = static_cast<uint8_t>(sleepM);
    return t;
}

// Everything a calculation keeps that the periods decide.
void ExpectSameRowsAndCounts(const TStatistics& once, const TStatistics& each, const std::string& what) {
    ASSERT_EQ(once.RowCount(), each.RowCount()) << what;
    for (int32_t i = 0; i < once.RowCount(); ++i) {
        TStatRow a, b;
        once.GetRow(i, a);
        each.GetRow(i, b);
        EXPECT_EQ(a.Flags, b.Flags) << what << " row " << i;
        EXPECT_EQ(a.Sys, b.Sys) << what << " row " << i;
        EXPECT_EQ(a.Time, b.Time) << what << " row " << i;
    }
    for (int c = 0; c < StatCategoryCount; ++c)
        EXPECT_EQ(once.GetCategoryReadingCount(c), each.GetCategoryReadingCount(c))
            << what << " category " << c;
}

// Calculate reads the study's period starts and first hour once; its answers must stay those of the study's
// queries asked reading by reading, for every kind of record and first hour.
TEST_F(StatisticsTest, PeriodsReadOncePlaceEveryReadingAsTheStudysQueriesDo) {
    constexpr int kReadings = 60;
    struct Case {
        const char* what;
        std::function<void(TQuelvinProFile&)> setup;
        bool firstDateImpossible = false;
    };
    const std::vector<Case> cases = {
        {"no record, no end date", [](TQuelvinProFile&) {}},
        {"older model across midnight, end date inside the first hour",
         [](TQuelvinProFile& f) {
             f.SetKestrelboxConfig(KestrelboxConfig(22, 30, 6, 0));
             f.SetTestEndDate(At(15, 5, 40));
         }},
        {"older model start that is no half hour",
         [](TQuelvinProFile& f) { f.SetKestrelboxConfig(KestrelboxConfig(7, 15, 21, 0)); }},
        {"first generation, end date after the hour",
         [](TQuelvinProFile& f) {
             f.SetMerlo1Config(Merlo1(715, 2245));
             f.SetTestEndDate(At(17, 12, 0));
         }},
        {"first generation start that is no time",
         [](TQuelvinProFile& f) { f.SetMerlo1Config(Merlo1(760, 2200)); }},
        {"second generation", [](TQuelvinProFile& f) { f.SetMerlo2Config(Merlo2(8, 5, 21, 50)); }},
        {"second generation, equal starts",
         [](TQuelvinProFile& f) { f.SetMerlo2Config(Merlo2(9, 0, 9, 0)); }},
        {"first reading with no date", [](TQuelvinProFile& f) { f.SetMerlo2Config(Merlo2(6, 30, 22, 0)); },
         true},
    };
    // Each case writes the same 60 readings, then its setup adds the record or end date before
    // either calculation.
    for (const Case& c : cases) {
        std::vector<Reading> list = DayOfReadings(kReadings);
        if (c.firstDateImpossible) list[0].day = 31;  // June 31st
        Write(list);
        c.setup(study);
        TStatistics once, each;
        // Only the calculation that reads the periods once is counted.
        const uint64_t before = IniDocument::ProcessCounters().Lookups;
        once.Calculate(&study, &settings);
        const uint64_t lookups = IniDocument::ProcessCounters().Lookups - before;
        // StudyReadingPeriods asks the study reading by reading and serves as the reference.
        each.Calculate(&study, &settings, StudyReadingPeriods(study));
        ExpectSameRowsAndCounts(once, each, c.what);
        // One lookup per reading, and a few for the count, thresholds, first hour and record.
        EXPECT_LE(lookups, static_cast<uint64_t>(kReadings + 30)) << c.what;
    }
}

// Compares the lookups of a calculation at 50 and at 250 readings, with a record and an end date
// set.
TEST_F(StatisticsTest, CalculateLooksUpEachReadingOnce) {
    auto lookupsFor = [this](int n) {
        Write(DayOfReadings(n));
        study.SetMerlo2Config(Merlo2(7, 0, 22, 0));
        study.SetTestEndDate(At(20, 0, 0));
        const uint64_t before = IniDocument::ProcessCounters().Lookups;
        TStatistics stats(&study, &settings);
        return IniDocument::ProcessCounters().Lookups - before;
    };
    const uint64_t small = lookupsFor(50);
    const uint64_t large = lookupsFor(250);
    // The study's queries asked reading by reading took about 17 lookups for each.
    EXPECT_LE(large - small, 200u) << small << " " << large;
    // Fifty readings may take at most 80 lookups: one each plus a fixed allowance of 30.
    EXPECT_LE(small, 50u + 30u);
}

// With the periods read once, a damaged record still raises only where the queries raised: at the first
// reading, after that reading itself was read.
TEST_F(StatisticsTest, ADamagedRecordRaisesWhereTheStudysQueriesRaised) {
    // Writes a Kestrelbox record and flips the last hex digit of its stored text, so reading it
    // back fails its checksum.
    auto damageRecord = [this] {
        study.SetKestrelboxConfig(KestrelboxConfig(6, 0, 23, 0));
        TNewINIFile& ini = *study.GetIniFile();
        const std::string section = "TEST " + std::to_string(study.TestNumber());
        std::string hex = ini.ReadTaggedString(section, studyfile::KeyKestrelboxConfig, "");
        hex.back() = hex.back() == '0' ? '1' : '0';  // wrong checksum
        ini.WriteTaggedString(section, studyfile::KeyKestrelboxConfig, hex);
    };
    Write(SysSeries({120, 130, 140}));
    damageRecord();
    TStatistics stats;
    // Both period sources raise the same error, and the default object gains no rows.
    EXPECT_THROW(stats.Calculate(&study, &settings), EChecksumError);
    EXPECT_THROW(stats.Calculate(&study, &settings, StudyReadingPeriods(study)), EChecksumError);
    EXPECT_EQ(stats.RowCount(), 0);

    // Without readings the record is never read.
    Write({});
    damageRecord();
    // With no readings, neither calculation reads the record and both return 0.
    EXPECT_EQ(stats.Calculate(&study, &settings), 0);
    EXPECT_EQ(stats.Calculate(&study, &settings, StudyReadingPeriods(study)), 0);

    // A missing first reading raises before the record is read.
    Write(SysSeries({120, 130}));
    damageRecord();
    // A count of 3 with key "1" deleted leaves the first reading missing, so reading it must fail
    // before the damaged record is touched.
    study.SetReadingCount(3);
    study.GetIniFile()->DeleteKey("TEST " + std::to_string(study.TestNumber()), "1");
    // Runs both period sources through the same checks.
    for (const bool once : {true, false}) {
        try {
            once ? stats.Calculate(&study, &settings)
                 : stats.Calculate(&study, &settings, StudyReadingPeriods(study));
            ADD_FAILURE() << "no exception";
        } catch (const EChecksumError&) {
            ADD_FAILURE() << "the record was read before the reading";
        } catch (const Exception& e) {
            // The missing reading raises a plain Exception with this message.
            EXPECT_STREQ(e.what(), "Index error");
        }
    }
}

// "[TEST 1]" CR LF "Count=2147483647[0001]" CR LF, written by hand: a count that claims every slot.
TEST_F(StatisticsTest, AHugeCountInATinyFileRaisesAtItsFirstMissingReading) {
    // The whole file is these 34 characters, checked next, against a stored count of 2147483647.
    const std::string text = "[TEST 1]\r\nCount=2147483647[0001]\r\n";
    ASSERT_EQ(text.size(), 34u);
    Write(SysSeries({120, 130}));
    TStatistics stats(&study, &settings);
    ASSERT_EQ(stats.RowCount(), 2);
    TQuelvinProFile tiny;
    tiny.Open(dir.write("tiny.qvp", text));
    // Selects test 1, the section written by hand.
    tiny.SetTestNumber(1);
    // The count is read as stored, the largest int32_t value.
    ASSERT_EQ(tiny.GetReadingCount(), 2147483647);
    // Not a failed reservation of room for every slot: the reading's own error.
    EXPECT_THROW(stats.Calculate(&tiny, &settings), Exception);
    EXPECT_THROW(stats.Calculate(&tiny, &settings, StudyReadingPeriods(tiny)), Exception);
    // The failed calculations leave the two rows of the first one.
    EXPECT_EQ(stats.RowCount(), 2);
}

}  // namespace
