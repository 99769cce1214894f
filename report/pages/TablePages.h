#pragma once
// The table sections: the readings graph page with the accepted and excluded readings, the hourly-average
// page and the comparison page. Long tables go on over further pages. Each returns the vertical position.

#include "graphs/model/StudyComparison.h"

namespace quelvin {

class ReportWriter;
class TReportBuilder;

double PrintGraphPage(TReportBuilder& builder, ReportWriter& writer, bool accepted, bool excluded);
double PrintHourlyPage(TReportBuilder& builder, ReportWriter& writer);
double PrintComparisonPage(TReportBuilder& builder, ReportWriter& writer);

// The accepted (status 0) or excluded (any other status) readings of the current test from reading
// `startIndex` on. A table that goes on past the page ends with `startIndex` at the next reading to print,
// a complete one with 0. Returns the position of the box's end.
double PrintReadingsTable(TReportBuilder& builder, ReportWriter& writer, int& startIndex, bool accepted);

// The grid of `table` (rows 1 to 27) from `startRow` on, three lines per row. A table that goes on past the
// page ends with `startRow` at the next row to print, a complete one with 0. On a page just started
// (`freshPage`) at least one row is printed however little room there is. Returns the vertical position.
double PrintComparisonTable(TReportBuilder& builder, ReportWriter& writer, const TStudyComparison& table,
                            int& startRow, bool freshPage);

}  // namespace quelvin
