/*
 * Builds the table from each report section to the printer that lays it out. Every entry is a
 * lambda with the same two parameters that calls one page function and drops the vertical position
 * it returns. The two graph entries share one printer with different flags.
 */
#include "report/pages/ReportPages.h"

#include "report/ReportBuilder.h"
#include "report/pages/GraphsOnPaper.h"
#include "report/pages/HistogramPage.h"
#include "report/pages/MonitorConfigPages.h"
#include "report/pages/SummaryPages.h"
#include "report/pages/TablePages.h"

namespace quelvin {

ReportSections ReportPages() {
    ReportSections sections;
    // The lambdas drop each printer's returned position; the table's entries return nothing.
    sections[rsSummary] = [](TReportBuilder& b, ReportWriter& w) { PrintSummaryPage(b, w); };
    sections[rsPatientInfo] = [](TReportBuilder& b, ReportWriter& w) { PrintPatientInfo(b, w); };
    sections[rsStatistics] = [](TReportBuilder& b, ReportWriter& w) { PrintStatisticsPage(b, w); };
    sections[rsCalipers] = [](TReportBuilder& b, ReportWriter& w) { PrintCaliperPage(b, w); };
    // The graph page lists the excluded readings too when their page is chosen with it.
    sections[rsReadingsGraph] = [](TReportBuilder& b, ReportWriter& w) {
        PrintGraphPage(b, w, true, b.ActiveReportFormat().PageFlags[4]);
    };
    sections[rsExcludedReadings] = [](TReportBuilder& b, ReportWriter& w) {
        // The excluded-readings section calls the same printer as the graph section. Its first
        // flag is false here, where the graph section passes true, and its second flag is always
        // true.
        PrintGraphPage(b, w, false, true);
    };
    sections[rsHourlyAverages] = [](TReportBuilder& b, ReportWriter& w) { PrintHourlyPage(b, w); };
    sections[rsComparison] = [](TReportBuilder& b, ReportWriter& w) { PrintComparisonPage(b, w); };
    sections[rsHistograms] = [](TReportBuilder& b, ReportWriter& w) { PrintHistogramPage(b, w); };
    sections[rsMonitorConfig] = [](TReportBuilder& b, ReportWriter& w) { PrintMonitorConfigPage(b, w); };
    return sections;
}

}  // namespace quelvin
