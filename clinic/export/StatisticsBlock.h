#pragma once
// The statistics of a test in the delimited-text export: thresholds, readings above them, loads, the
// summary of every variable for the awake and asleep periods and 24 hours, and the dips.

#include "clinic/export/ExportCells.h"

namespace quelvin {

class TConfigFile;
class TQuelvinProFile;
class TStatistics;

// Rebuilds `statistics` for the study's current test with the settings, then writes the block's 38 lines
// (no empty line after them).
void WriteStatisticsBlock(ExportCells& cells, TQuelvinProFile& study, TStatistics& statistics,
                          TConfigFile& settings);

// The pair of lines of one variable and period: the label with texts 91 to 94, then the mean (rounded half
// to even), maximum, minimum and standard deviation.
void WriteSummaryLines(ExportCells& cells, TStatistics& statistics, int variable, int category, int label);

}  // namespace quelvin
