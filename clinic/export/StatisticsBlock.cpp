/*
 * Writes the statistics of the study's current test as delimited cells, each group a heading line
 * followed by a value line. WriteStatisticsBlock recomputes the statistics, then emits the
 * threshold, above-threshold and load groups, the per-variable summaries through WriteSummaryLines
 * for each variable and period, and the dips. The boolean passed with a cell ends its line.
 */
#include "clinic/export/StatisticsBlock.h"

#include "core/runtime/ResourceDLL.h"
#include "core/stats/Statistics.h"
#include "core/text/SysUtils.h"

#include <array>
#include <initializer_list>

namespace quelvin {

namespace {

void Texts(ExportCells& cells, int first, int last) {
    for (int text = first; text <= last; ++text) cells.Text(GetResourceString(text), text == last);
}

// The counter marks the last value so that it alone closes the line; an empty list writes no cell
// and ends no line.
void Integers(ExportCells& cells, std::initializer_list<int64_t> values) {
    std::size_t i = 0;
    for (const int64_t value : values) cells.Integer(value, ++i == values.size());
}

int32_t Load(TStatistics& statistics, int variable, int category) {
    TLoadRec load;
    statistics.GetLoad(variable, category, load);
    return load.Percent;
}

// Label texts of each variable for the awake period; asleep and 24 hours follow them.
struct SummaryVariable {
    int Variable;
    int FirstLabel;
};
// The labels of each variable are consecutive: systolic uses 109 for awake, 110 for asleep and 111
// for 24 hours, matching the +1 and +2 in the loop below.
constexpr std::array<SummaryVariable, 5> kSummaries{
    {{svSys, 109}, {svDia, 112}, {svHR, 115}, {svMAP, 118}, {svPP, 470}}};

}  // namespace

void WriteSummaryLines(ExportCells& cells, TStatistics& statistics, int variable, int category, int label) {
    const std::string name = GetResourceString(label);
    for (int text = 91; text <= 94; ++text) cells.Text(name + GetResourceString(text), text == 94);
    TStatValues values;
    statistics.GetSummary(variable, category, values);
    cells.Integer(RoundHalfEven(values.Mean));
    cells.Integer(values.Max);
    cells.Integer(values.Min);
    cells.Decimal(values.SD, true);
}

void WriteStatisticsBlock(ExportCells& cells, TQuelvinProFile& study, TStatistics& statistics,
                          TConfigFile& settings) {
    statistics.Calculate(&study, &settings);
    statistics.ComputeSummary();
    statistics.ComputeLoads();

    Texts(cells, 95, 98);
    Integers(cells, {statistics.GetThreshold(svSys, scAwake), statistics.GetThreshold(svSys, scAsleep),
                     statistics.GetThreshold(svDia, scAwake), statistics.GetThreshold(svDia, scAsleep)});
    Texts(cells, 99, 102);
    THistogramData histograms;
    statistics.GetHistograms(5, histograms);
    Integers(cells, {histograms.AwakeSysAbove, histograms.AsleepSysAbove, histograms.AwakeDiaAbove,
                     histograms.AsleepDiaAbove});
    Texts(cells, 103, 108);
    Integers(cells, {Load(statistics, svSys, scAwake), Load(statistics, svSys, scAsleep),
                     Load(statistics, svDia, scAwake), Load(statistics, svDia, scAsleep),
                     Load(statistics, svSys, scAll), Load(statistics, svDia, scAll)});
    // Five variables times three periods times two lines give 30 of the block's 38 lines; the
    // three heading and value pairs above and the dip pair below make up the other 8.
    for (const SummaryVariable& s : kSummaries) {
        WriteSummaryLines(cells, statistics, s.Variable, scAwake, s.FirstLabel);
        WriteSummaryLines(cells, statistics, s.Variable, scAsleep, s.FirstLabel + 1);
        WriteSummaryLines(cells, statistics, s.Variable, scAll, s.FirstLabel + 2);
    }
    Texts(cells, 473, 474);
    cells.Decimal(statistics.GetSysDipPercent());
    cells.Decimal(statistics.GetDiaDipPercent(), true);
}

}  // namespace quelvin
