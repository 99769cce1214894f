#pragma once
// Graphs the model tests share: the sample graph at its settings size, and a graph with one day per column.

#include "core/settings/ConfigRecords.h"
#include "core/text/DateTime.h"
#include "graphs/model/SampleGraph.h"
#include "graphs/model/TimeGraph.h"

namespace graphtest {

using namespace quelvin;

inline TDateTime At(int year, int month, int day, int hour, int minute = 0) {
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, 0, 0);
}

// 2000-04-01 08:00 to 2000-04-02 08:00 on 400 x 200 pixels.
inline void MakeSample(TTimeGraph& graph) {
    graph.Width = 400;
    graph.Height = 200;
    FillSampleGraph(graph, DefaultGraphColors);
}

inline constexpr TDateTime DayZero = 40000;

// Plot width 100 over 100 days from DayZero: column x is day x, exactly.
inline void MakeDayGraph(TTimeGraph& graph) {
    graph.Width = 120;
    graph.Height = 100;
    graph.StartTime = DayZero;
    graph.EndTime = DayZero + 100;
    graph.MinPrs = 0;
    graph.MaxPrs = 100;
}

}  // namespace graphtest
