#pragma once
// The histogram page: eight frequency histograms of the current test in two columns and four rows.

#include "report/pages/Histogram.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quelvin {

class ReportWriter;
class TReportBuilder;
struct THistogramData;

// One of the page's eight histograms.
struct HistogramPageCell {
    int Row = 1;                // 1 .. 4, top to bottom
    int Column = 1;             // 1 left, 2 right
    std::size_t Histogram = 0;  // index of THistogramData::Histograms
    int32_t Marker = 0;         // threshold, 0 for none
    int32_t Total = 0;
    int Title = 0;  // language texts
    int Caption = 0;
    HistogramRange Range;
    int32_t LabelDivisor = 1;
};

// The eight histograms of the page in print order: the pressures awake and asleep over a shared range with
// the study's thresholds as markers, then heart rate, MAP, RPP x 10 (labels / 10) and PP over their own.
std::vector<HistogramPageCell> HistogramPageCells(const THistogramData& data, int32_t awakeSys,
                                                  int32_t awakeDia, int32_t asleepSys, int32_t asleepDia);

double PrintHistogramPage(TReportBuilder& builder, ReportWriter& writer);

// Axes, bars of `bins` as percentages of `total` in the settings' below- and above-threshold colours (blue
// without a marker) and the marker on top; with a total of 0 only axes and marker.
void DrawHistogram(TReportBuilder& builder, THistogram& histogram, const std::array<int32_t, 201>& bins,
                   int32_t total);

}  // namespace quelvin
