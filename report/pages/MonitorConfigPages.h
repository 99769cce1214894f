#pragma once
// The monitor-configuration section: the configuration the monitor recorded the current test with, laid out
// by the kind of monitor. Returns the vertical position, 0 when nothing is printed.

namespace quelvin {

class ReportWriter;
class TReportBuilder;

double PrintMonitorConfigPage(TReportBuilder& builder, ReportWriter& writer);

}  // namespace quelvin
