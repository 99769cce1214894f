// A study's test loaded into a time graph: the time span, the pressure range, the readings and the
// thresholds, on study files made through the core.

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/model/StudyGraph.h"

#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quelvin;
using testsupport::JuneReading;

namespace {

constexpr double kMinute = 1.0 / (24 * 60);

class StudyGraphTest : public ::testing::Test {
protected:
    StudyGraphTest() {
        settings.Open(dir.file("quelcfg32.ini"));
        settings.SelectConfig("Default");
        settings.SetAwakeSysThresh(141);
        settings.SetAwakeDiaThresh(91);
        settings.SetAsleepSysThresh(121);
        settings.SetAsleepDiaThresh(81);
        study.Open(dir.file("study.qvp"));
    }

    // A new test with the readings, a configuration awake from 07 and asleep from 22, and the dates given
    // (else the first and last readings' times).
    void AddTest(const std::vector<TBPRec>& readings, TDateTime begin = 0, TDateTime end = 0) {
        study.SelectNewTest();
        study.SetMerlo2Config(testsupport::Merlo2Config(7, 22));
        testsupport::WriteReadings(study, readings);
        if (begin == 0 && !readings.empty()) begin = testsupport::TimeOf(readings.front());
        if (end == 0 && !readings.empty()) end = testsupport::TimeOf(readings.back());
        study.SetTestBeginDate(begin);
        study.SetTestEndDate(end);
    }

    testsupport::TempDir dir;
    TConfigFile settings;
    TQuelvinProFile study;
    TTimeGraph graph;
};

TEST_F(StudyGraphTest, TimeSpanIsAtLeastHalfADay) {
    AddTest({JuneReading(3, 8, 0), JuneReading(3, 11, 0)});
    const TDateTime begin = study.GetTestBeginDate();
    FillStudyGraph(graph, study, settings, true, true);
    EXPECT_DOUBLE_EQ(graph.StartTime, begin);
    EXPECT_DOUBLE_EQ(graph.EndTime, begin + 0.5);

    AddTest({JuneReading(3, 8, 0), JuneReading(4, 7, 0)});
    FillStudyGraph(graph, study, settings, true, true);
    EXPECT_DOUBLE_EQ(graph.EndTime, study.GetTestEndDate());

    // Without new times the span stays.
    const TDateTime end = graph.EndTime;
    AddTest({JuneReading(5, 8, 0), JuneReading(5, 9, 0)});
    FillStudyGraph(graph, study, settings, true, false);
    EXPECT_DOUBLE_EQ(graph.EndTime, end);
}

TEST_F(StudyGraphTest, PressureRangeFromTheValidReadings) {
    struct Case {
        uint16_t lowDia, lowHR, highSys;
        int32_t min, max;
    };
    const Case cases[] = {
        {8, 55, 130, 8, 160},    // a minimum of 10 or less is kept; the maximum is at least 160
        {60, 55, 130, 45, 160},  // the heart rate is lower
        {60, 70, 175, 50, 185},
        {11, 70, 150, 1, 160},
    };
    for (const Case& c : cases) {
        // An excluded reading beyond every extreme does not count.
        AddTest({JuneReading(3, 8, 0, c.highSys, 90, 80), JuneReading(3, 9, 0, 120, c.lowDia, 90),
                 JuneReading(3, 10, 0, 125, 85, c.lowHR), JuneReading(3, 11, 0, 250, 5, 30, bpsExcluded)});
        FillStudyGraph(graph, study, settings, true, true);
        EXPECT_EQ(graph.MinPrs, c.min) << "dia " << c.lowDia << " hr " << c.lowHR;
        EXPECT_EQ(graph.MaxPrs, c.max) << "sys " << c.highSys;
    }

    // Without a new range it stays, unless the graph has no maximum yet.
    AddTest({JuneReading(4, 8, 0, 200, 100, 70)});
    FillStudyGraph(graph, study, settings, false, true);
    EXPECT_EQ(graph.MaxPrs, 160);
    graph.MaxPrs = 0;
    FillStudyGraph(graph, study, settings, false, true);
    EXPECT_EQ(graph.MaxPrs, 210);
}

TEST_F(StudyGraphTest, OneEntryPerReading) {
    graph.SetTimeCursorStart(38000);
    AddTest({JuneReading(3, 8, 5, 131, 81, 71), JuneReading(3, 23, 40, 0, 0, 0, bpsEventMarker),
             JuneReading(4, 0, 10, 119, 79, 61, bpsExcluded)});
    FillStudyGraph(graph, study, settings, true, true);
    EXPECT_EQ(graph.TimeCursorStart(), 0);
    ASSERT_EQ(graph.ReadingCount(), 3);
    EXPECT_EQ(graph.ReadingSys(), (std::vector<int32_t>{131, 0, 119}));
    EXPECT_EQ(graph.ReadingDia(), (std::vector<int32_t>{81, 0, 79}));
    EXPECT_EQ(graph.ReadingHrt(), (std::vector<int32_t>{71, 0, 61}));
    EXPECT_EQ(graph.ReadingTags(), (std::vector<uint8_t>{0, 3, 1}));
    EXPECT_NEAR(graph.get_prs_time(1), EncodeDate(2005, 6, 3) + EncodeTime(23, 40, 0, 0), 1e-9);
    EXPECT_NEAR(graph.get_prs_time(2), EncodeDate(2005, 6, 4) + 10 * kMinute, 1e-9);
}

// Mend: a reading stored as valid or excluded without a pressure was drawn as a valid reading at 0 mmHg, and
// pulled the pressure range down to 0, while the grid marked it "!"; the graph takes the status the grid
// shows.
TEST_F(StudyGraphTest, AReadingWithoutPressureIsNotDrawnAsValid) {
    AddTest({JuneReading(3, 8, 0, 0, 0, 70), JuneReading(3, 9, 0, 125, 0, 70, bpsExcluded),
             JuneReading(3, 10, 0, 125, 85, 70), JuneReading(3, 11, 0, 0, 0, 0, bpsEventMarker)});
    FillStudyGraph(graph, study, settings, true, true);
    EXPECT_EQ(graph.ReadingTags(), (std::vector<uint8_t>{2, 2, 0, 3}));
    EXPECT_EQ(study.GetReadingStatus(1), 0);  // the file is not touched
    // Nor do they stretch the range to 0: the lowest valid value is Dia 85, HR 70.
    EXPECT_EQ(graph.MinPrs, 60);
    EXPECT_EQ(graph.MaxPrs, 160);
}

// Mend: a test without readings used to leave the previous test's curve in the graph.
TEST_F(StudyGraphTest, ATestWithoutReadingsEmptiesTheGraph) {
    AddTest({JuneReading(3, 8, 0), JuneReading(3, 9, 0)});
    FillStudyGraph(graph, study, settings, true, true);
    ASSERT_EQ(graph.ReadingCount(), 2);
    const TDateTime begin = EncodeDate(2005, 7, 1) + 0.25;
    AddTest({}, begin, begin + 1);
    FillStudyGraph(graph, study, settings, false, false);
    EXPECT_EQ(graph.ReadingCount(), 0);
    EXPECT_DOUBLE_EQ(graph.StartTime, begin);
    EXPECT_DOUBLE_EQ(graph.EndTime, begin + 1);
}

TEST_F(StudyGraphTest, ThresholdsOfThePatientOrTheProfile) {
    AddTest({JuneReading(3, 8, 0), JuneReading(4, 8, 0)});
    TQuelvinProPatientData patient = study.GetPatientData();
    patient.AwakeSysThresh = 0;  // the others set: still the profile's four
    patient.AwakeDiaThresh = 70;
    patient.AsleepSysThresh = 110;
    patient.AsleepDiaThresh = 60;
    study.SetPatientData(patient);
    FillStudyGraph(graph, study, settings, true, true);
    EXPECT_EQ(graph.AwakeSysThreshold(), 141);
    EXPECT_EQ(graph.AwakeDiaThreshold(), 91);
    EXPECT_EQ(graph.AsleepSysThreshold(), 121);
    EXPECT_EQ(graph.AsleepDiaThreshold(), 81);
    EXPECT_NEAR(graph.WakeTimeOfDay(), 7.0 / 24, 1e-9);
    EXPECT_NEAR(graph.SleepTimeOfDay(), 22.0 / 24, 1e-9);

    patient.AwakeSysThresh = 135;
    study.SetPatientData(patient);
    SetStudyGraphThresholds(graph, study, settings, false);
    EXPECT_EQ(graph.AwakeSysThreshold(), 135);
    EXPECT_EQ(graph.AwakeDiaThreshold(), 70);
    EXPECT_EQ(graph.AsleepSysThreshold(), 110);
    EXPECT_EQ(graph.AsleepDiaThreshold(), 60);

    SetStudyGraphThresholds(graph, study, settings, true);
    for (int32_t limit : {graph.AwakeSysThreshold(), graph.AwakeDiaThreshold(), graph.AsleepSysThreshold(),
                          graph.AsleepDiaThreshold()})
        EXPECT_EQ(limit, 1000);
    EXPECT_GT(graph.ThresholdCount(), 0);
    for (int32_t i = 0; i < graph.ThresholdCount(); ++i) EXPECT_EQ(graph.GetThresholdSys(i), 1000);
}

TEST_F(StudyGraphTest, EqualWakeAndSleepBecomeSevenAndTwentyTwo) {
    // A test without a configuration takes the fallback starts; equal ones stand for no night at all.
    const PeriodStarts saved = TQuelvinProFile::FallbackPeriodStarts();
    TQuelvinProFile::SetFallbackPeriodStarts({0.25, 0.25});
    study.SelectNewTest();
    testsupport::WriteReadings(study, {JuneReading(3, 0, 0), JuneReading(3, 23, 0)});
    study.SetTestBeginDate(EncodeDate(2005, 6, 3));
    study.SetTestEndDate(EncodeDate(2005, 6, 4));
    FillStudyGraph(graph, study, settings, true, true);
    TQuelvinProFile::SetFallbackPeriodStarts(saved);

    std::vector<std::pair<double, bool>> periods;  // start hour, awake
    TDateTime start = 0;
    TDateTime end = 0;
    bool awake = false;
    for (int32_t n = 0; graph.GetPeriod(n, start, awake, end); ++n)
        periods.emplace_back((start - EncodeDate(2005, 6, 3)) * 24, awake);
    ASSERT_EQ(periods.size(), 3u);
    EXPECT_NEAR(periods[0].first, 0, 1e-6);
    EXPECT_FALSE(periods[0].second);
    EXPECT_NEAR(periods[1].first, 7, 1e-6);
    EXPECT_TRUE(periods[1].second);
    EXPECT_NEAR(periods[2].first, 22, 1e-6);
    EXPECT_FALSE(periods[2].second);
}

}  // namespace
