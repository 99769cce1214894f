#pragma once
// The text-and-table sections: the interpretive summary, the patient's page, the statistics page and the
// caliper statistics page. Each returns the vertical position (inches) where it ended.

namespace quelvin {

class ReportWriter;
class TReportBuilder;
class TQuelvinProFile;
class TStatistics;
struct TCalipersRec;

double PrintSummaryPage(TReportBuilder& builder, ReportWriter& writer);
double PrintPatientInfo(TReportBuilder& builder, ReportWriter& writer);
double PrintStatisticsPage(TReportBuilder& builder, ReportWriter& writer);
double PrintCaliperPage(TReportBuilder& builder, ReportWriter& writer);

// The boxed statistics table of category 0 (whole test), 1 (awake), 2 (asleep) or 3 (first hour) from the
// current line; the position ends on the line after it.
double PrintStatisticsTable(TReportBuilder& builder, ReportWriter& writer, TQuelvinProFile& study,
                            int category, TStatistics& statistics);
// The same table for the time window of one caliper, titled with its name; no dipping or AASI line.
double PrintCaliperStatistics(TReportBuilder& builder, ReportWriter& writer, const TCalipersRec& caliper,
                              TStatistics& statistics);

}  // namespace quelvin
