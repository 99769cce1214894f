#pragma once
// What the text pages share: text with the bold markup ("\B" on, "\b" off) and tabs, clock times, durations
// and the statistics table of one category or window.

#include "core/stats/Statistics.h"
#include "core/text/DateTime.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

class ReportWriter;
class TReportBuilder;
struct TabStop;

namespace textpages {

// Prints `text` from x on the current line, bold at first when `bold`: "\B" switches bold on, "\b" off, a tab
// moves to the writer's next tab stop and the text after it aligns there. X ends after the last run.
void PrintMarkup(ReportWriter& writer, std::string_view text, double x, bool bold);

// "hh:mm" of a date-time.
std::string Clock(TDateTime value);
// A span as "%2.2d:%2.2d": whole hours (days counted as 24 hours) and minutes, rounded to whole minutes.
std::string SpanText(TDateTime span);
// "%2.2d:%2.2d" of hours and minutes.
std::string HoursMinutes(int hours, int minutes);

// Everything one statistics table prints.
struct StatisticsTableText {
    std::string Title;  // with its markup, starting bold
    std::array<TStatValues, StatVariableCount> Values{};
    std::string Load;
    std::optional<std::string> Dip;   // the whole test's table only
    std::optional<std::string> Aasi;  // the whole test's table, with "Enable AASI"
};

// The table's lines from the title's baseline to its last line's: the title, the headings, five rows, the
// load line, and the dipping and AASI lines when present. The load line may wrap into more.
double StatisticsTableSpan(const StatisticsTableText& table);

// Prints the table from the current line (body font, origin the left text position + 0.1 inch) and frames
// it; the position ends on the line after its last line. Returns Y.
double PrintStatisticsTableText(TReportBuilder& builder, ReportWriter& writer,
                                const StatisticsTableText& table);

}  // namespace textpages
}  // namespace quelvin
