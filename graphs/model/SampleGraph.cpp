/*
 * Fills a time graph with a fixed demonstration day of six readings, spaced evenly across the
 * span, and then with the caller's colours and the white-coat flag.
 */
#include "graphs/model/SampleGraph.h"

#include <array>

#include "core/text/DateTime.h"

namespace quelvin {

namespace {

struct SampleReading {
    int32_t Sys;
    int32_t Dia;
    int32_t Hrt;
};

constexpr std::array<SampleReading, 6> kReadings = {{
    {180, 100, 92},
    {120, 70, 64},
    {130, 75, 83},
    {160, 100, 71},
    {150, 80, 65},
    {130, 75, 68},
}};

}  // namespace

void FillSampleGraph(TTimeGraph& graph, const TGraphColors& colors) {
    graph.StartTime = EncodeDate(2000, 4, 1) + EncodeTime(8, 0, 0, 0);
    graph.EndTime = EncodeDate(2000, 4, 2) + EncodeTime(8, 0, 0, 0);
    graph.MinPrs = 55;
    graph.MaxPrs = 200;
    graph.SetThresholds(140, 90, 120, 80, EncodeTime(7, 0, 0, 0), EncodeTime(22, 0, 0, 0));

    const auto count = static_cast<int32_t>(kReadings.size());
    // The span is exactly one day, so this is a sixth of a day, four hours.
    const TDateTime sixth = (graph.EndTime - graph.StartTime) / count;
    // The count is set before readings 0 to 5 are written through the per-index setters.
    graph.SetReadingCount(count);
    for (int32_t i = 0; i < count; ++i) {
        const SampleReading& reading = kReadings[static_cast<std::size_t>(i)];
        // Each reading sits in the middle of its four-hour sixth. Reading 0 falls at 10:00 and
        // reading 5 at 06:00 the next day.
        graph.set_prs_time(i, graph.StartTime + (i + 0.5) * sixth);
        graph.set_sys(i, reading.Sys);
        graph.set_dia(i, reading.Dia);
        graph.set_hrt(i, reading.Hrt);
        graph.set_tag(i, 0);
    }
    graph.Colors = colors;
    graph.WhiteCoat = true;
}

}  // namespace quelvin
