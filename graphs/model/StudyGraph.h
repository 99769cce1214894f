#pragma once
// A study's current test loaded into a time graph: its readings, the time span, the pressure range and the
// day-and-night thresholds. The main window's readings graph and the report's graphs on paper both load
// through here, so a graph shows the same test the same way wherever it is drawn.

#include "graphs/model/TimeGraph.h"

namespace quelvin {

class TConfigFile;
class TQuelvinProFile;

// Limit of the placeholder thresholds: above any pressure, so the step line stays off the scale.
inline constexpr int32_t PlaceholderThreshold = 1000;

// Loads the current test of `study`: the time cursor goes to 0; new times take the test's begin and end
// (at least half a day); a new range (or a graph whose maximum is still 0) takes the readings' extremes; then
// one entry per reading and the thresholds. A test without readings empties the graph and takes the test's
// times, so no earlier test's curve stays on screen or on paper. Raises what reading the study raises.
void FillStudyGraph(TTimeGraph& graph, TQuelvinProFile& study, TConfigFile& settings, bool newRange,
                    bool newTimes);

// The four limits of `study` (patient's or the profile's), or PlaceholderThreshold four times; the awake and
// asleep starts of the test, 07:00 and 22:00 when both are equal.
void SetStudyGraphThresholds(TTimeGraph& graph, TQuelvinProFile& study, TConfigFile& settings,
                             bool placeholders);

}  // namespace quelvin
