#pragma once
// The table sections: the readings graph page with the accepted and excluded readings, the hourly-average
// page and the comparison page. Long tables go on over further pages. Each returns the vertical position.

namespace quelvin {

class ReportWriter;
class TReportBuilder;

double PrintGraphPage(TReportBuilder& builder, ReportWriter& writer, bool accepted, bool excluded);
double PrintHourlyPage(TReportBuilder& builder, ReportWriter& writer);
double PrintComparisonPage(TReportBuilder& builder, ReportWriter& writer);

}  // namespace quelvin
