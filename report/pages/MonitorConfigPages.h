#pragma once
// The monitor-configuration section: the configuration the monitor recorded the current test with, laid out
// by the kind of monitor. Returns the vertical position, 0 when nothing is printed.

#include <string_view>

namespace quelvin {

class ReportWriter;
class TReportBuilder;

double PrintMonitorConfigPage(TReportBuilder& builder, ReportWriter& writer);

// The three layouts: the older model, the first and the second generation. Each returns the position.
double PrintKestrelboxConfig(TReportBuilder& builder, ReportWriter& writer);
double PrintM1Config(TReportBuilder& builder, ReportWriter& writer);
double PrintM2Config(TReportBuilder& builder, ReportWriter& writer);

// A language library whose text 1 is this word is a service library: the second generation's page then
// shows the monitor's diagnostic counters. A switch for service staff, not a secret: it shows counters only.
inline constexpr std::string_view ServiceLanguageName = "SERVICE";

}  // namespace quelvin
