#pragma once
// The monitor-configuration view's text: how the monitor was programmed for a test, one line per setting,
// laid out by monitor model from the language library's numbered patterns.

#include "core/studyfile/AMUConfig.h"
#include "core/studyfile/QuelvinProFile.h"

#include <string>
#include <vector>

namespace quelvin {

// The view shows at most this many reading periods, although the record can count eight.
inline constexpr int MaxShownPeriods = 6;

// The lines for a test of monitor `kind` with the decoded record `config`; `modelText` names the
// second-generation model on its first line. The first- and second-generation layouts begin with an empty
// line. A pattern whose placeholders do not fit its arguments renders harmlessly (core Format).
std::vector<std::string> MonitorConfigLines(TMonitorKind kind, const TAMUConfig& config,
                                            const std::string& modelText);

// The lines joined as the label shows them.
std::string JoinConfigLines(const std::vector<std::string>& lines);

}  // namespace quelvin
