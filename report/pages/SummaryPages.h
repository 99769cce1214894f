#pragma once
// The text-and-table sections: the interpretive summary, the patient's page, the statistics page and the
// caliper statistics page. Each returns the vertical position (inches) where it ended.

namespace quelvin {

class ReportWriter;
class TReportBuilder;

double PrintSummaryPage(TReportBuilder& builder, ReportWriter& writer);
double PrintPatientInfo(TReportBuilder& builder, ReportWriter& writer);
double PrintStatisticsPage(TReportBuilder& builder, ReportWriter& writer);
double PrintCaliperPage(TReportBuilder& builder, ReportWriter& writer);

}  // namespace quelvin
