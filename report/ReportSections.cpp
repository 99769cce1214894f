#include "report/ReportSections.h"

#include "core/settings/ConfigRecords.h"

namespace quelvin {

namespace {

// One row of the order: the page flag (1 to 10) that chooses the section, and its item.
struct SectionRow {
    int PageFlag;
    int Item;
};

constexpr SectionRow kOrder[] = {
    {1, rsSummary},       {2, rsPatientInfo},      {3, rsStatistics},     {10, rsCalipers},
    {4, rsReadingsGraph}, {5, rsExcludedReadings}, {6, rsHourlyAverages}, {7, rsComparison},
    {8, rsHistograms},    {9, rsMonitorConfig},
};

bool Flag(const TReportFormat& format, int pageFlag) {
    return format.PageFlags[static_cast<std::size_t>(pageFlag - 1)];
}

}  // namespace

std::vector<int> SectionsToPrint(const TReportFormat& format, int compareMode) {
    std::vector<int> items;
    for (const SectionRow& row : kOrder) {
        if (!Flag(format, row.PageFlag)) continue;
        // The graph page shows the excluded readings itself when both flags are set.
        if (row.Item == rsExcludedReadings && Flag(format, 4)) continue;
        if (row.Item == rsComparison && compareMode == 0) continue;
        items.push_back(row.Item);
    }
    return items;
}

}  // namespace quelvin
