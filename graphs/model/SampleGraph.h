#pragma once
// The sample graph the colour settings show, and the tests' fixture: one day from 2000-04-01 08:00 with six
// readings, limits 140/90 awake from 07:00 and 120/80 asleep from 22:00, and the white-coat hour shaded.

#include "core/settings/ConfigRecords.h"
#include "graphs/model/TimeGraph.h"

namespace quelvin {

// Fills the graph's span, pressure range (55 to 200 mmHg), readings and step line, sets its colours and
// its white-coat flag. Its size stays the owner's.
void FillSampleGraph(TTimeGraph& graph, const TGraphColors& colors);

}  // namespace quelvin
