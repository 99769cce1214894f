#pragma once
// The histogram page: eight frequency histograms of the current test in two columns and four rows.

namespace quelvin {

class ReportWriter;
class TReportBuilder;

double PrintHistogramPage(TReportBuilder& builder, ReportWriter& writer);

}  // namespace quelvin
