/*
 * Loads one test of a study into a TTimeGraph and sets its threshold step line. FillStudyGraph
 * decodes the readings once, takes the test's times when asked or when there is no reading, copies
 * each reading into the graph's arrays and takes a pressure range. It ends with
 * SetStudyGraphThresholds, which must come after the times because SetThresholds builds its step
 * line over the graph's StartTime..EndTime.
 */
#include "graphs/model/StudyGraph.h"

#include "core/settings/ConfigFile.h"
#include "core/stats/StudyThresholds.h"
#include "core/studyfile/DecodedReadings.h"
#include "core/studyfile/QuelvinProFile.h"

#include <algorithm>
#include <memory>

namespace quelvin {

namespace {

constexpr TDateTime kShortestSpan = 0.5;  // days
constexpr int32_t kRangeMargin = 10;
constexpr int32_t kLowestMaximum = 160;
constexpr TDateTime kDefaultWake = 7.0 / 24.0;
constexpr TDateTime kDefaultSleep = 22.0 / 24.0;

void TakeTestTimes(TTimeGraph& graph, TQuelvinProFile& study) {
    graph.StartTime = study.GetTestBeginDate();
    graph.EndTime = study.GetTestEndDate();
    // A short test is widened: a begin of 10:00 and an end of 14:00 give an end of 22:00, half a
    // day after the begin.
    if (graph.EndTime < graph.StartTime + kShortestSpan) graph.EndTime = graph.StartTime + kShortestSpan;
}

// The range of the valid readings (the extremes are 0 when there is none).
void TakeReadingRange(TTimeGraph& graph, TQuelvinProFile& study) {
    int32_t lowest = std::min(study.GetMinDia(), study.GetMinHR());
    // The margin is taken only above 10, so a floor of 10 or less is kept as it is: 48 becomes 38,
    // while 8 stays 8.
    if (lowest > kRangeMargin) lowest -= kRangeMargin;
    graph.MinPrs = lowest;
    // A maximum systolic of 180 gives 190; 130 gives 140, which is raised to 160.
    graph.MaxPrs = std::max(study.GetMaxSys() + kRangeMargin, kLowestMaximum);
}

}  // namespace

void FillStudyGraph(TTimeGraph& graph, TQuelvinProFile& study, TConfigFile& settings, bool newRange,
                    bool newTimes) {
    graph.SetTimeCursorStart(0);
    // Decoded once for the curves and the extremes of the range.
    const std::shared_ptr<const TDecodedReadings> readings = study.DecodedReadings();
    const int32_t count = readings ? readings->Count : 0;
    if (count <= 0) newTimes = true;  // the readings are emptied below
    if (newTimes) TakeTestTimes(graph, study);

    graph.SetReadingCount(std::max(count, 0));
    for (int32_t n = 1; n <= count; ++n) {
        const TBPRec reading = study.ReadReading(*readings, n);
        const int32_t i = n - 1;
        graph.set_sys(i, reading.Sys);
        graph.set_dia(i, reading.Dia);
        graph.set_hrt(i, reading.HR);
        graph.set_tag(i, ShownReadingStatus(reading));  // as the readings grid marks it
        graph.set_prs_time(i, TQuelvinProFile::EncodeReadingTime(reading.Year, reading.Month, reading.Day,
                                                                 reading.Hour, reading.Minute));
    }
    // A MaxPrs of 0 means no range was ever taken, so the first load always takes one.
    if (newRange || graph.MaxPrs == 0) TakeReadingRange(graph, study);
    SetStudyGraphThresholds(graph, study, settings, false);
}

void SetStudyGraphThresholds(TTimeGraph& graph, TQuelvinProFile& study, TConfigFile& settings,
                             bool placeholders) {
    int32_t awakeSys = PlaceholderThreshold;
    int32_t awakeDia = PlaceholderThreshold;
    int32_t asleepSys = PlaceholderThreshold;
    int32_t asleepDia = PlaceholderThreshold;
    // With placeholders the four limits stay at PlaceholderThreshold and GetStudyThresholds is not
    // called.
    if (!placeholders) GetStudyThresholds(study, settings, awakeSys, awakeDia, asleepSys, asleepDia);
    TDateTime wake = study.GetWakeTime();
    TDateTime sleep = study.GetSleepTime();
    if (wake == sleep) {
        wake = kDefaultWake;
        sleep = kDefaultSleep;
    }
    graph.SetThresholds(awakeSys, awakeDia, asleepSys, asleepDia, wake, sleep);
}

}  // namespace quelvin
