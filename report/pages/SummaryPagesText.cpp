/*
 * Helpers shared by the text pages. PrintMarkup splits text into runs at the bold switches and
 * tabs, and Clock, HoursMinutes and SpanText format times. PrintStatisticsTableText prints one
 * boxed table: it reads headings and row labels from a resource text layout, then prints the
 * title, a rule, the headings, one row per statistics variable and the load line, followed by the
 * optional dipping and AASI lines. StatisticsTableSpan counts the same lines from the constants
 * that mirror the printer's own line steps.
 */
#include "report/pages/SummaryPagesText.h"

#include "core/runtime/ResourceDLL.h"
#include "core/runtime/TextRec.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"
#include "report/ReportBuilder.h"
#include "report/document/ReportWriter.h"
#include "report/pages/ColumnStops.h"

#include <algorithm>
#include <cmath>

namespace quelvin::textpages {

namespace {

// Table key and stop count handed to NumberTableStops for the column positions; stop 0 is the
// labels' column and stops 1 to 4 hold the values.
constexpr const char* kStatisticsTable = "NUM_STATISTICS_TABLE_X";
constexpr int kStatisticsStops = 7;
// Layout records 0 to 3 are the four column headings and records from 4 on are the row labels, so
// 4 + StatVariableCount must stay within kLayoutItems.
constexpr const char* kStatisticsLayout = "TxtStatisticsTable";
constexpr int kLayoutItems = 20;
constexpr double kTableIndent = 0.1;
// Printed in the max and min cells of a variable with no counted values.
constexpr const char* kNoExtreme = "---  (--:--)";

// Resource string ids of the load, dipping and AASI labels.
enum : int { kTextLoad = 439, kTextDipping = 441, kTextAasi = 508 };

// Lines from the title's baseline: the rule's gap, the headings and the gap after them, rows 0 to 4, and
// the empty line before the load line.
constexpr double kTitleToHeadings = 0.4 + 0.8;
constexpr double kHeadingsToFirstRow = 2;
// From row 0's baseline to the last row takes StatVariableCount - 1 lines, and the row's NewLine
// plus the empty line add 2; with five variables this gives 6.
constexpr double kFirstRowToLoad = StatVariableCount - 1 + 2;

// Only hours and minutes are shown and seconds are dropped: 142 at 14:05:30 gives "142 (14:05)".
std::string Extreme(int32_t value, TDateTime time) {
    uint16_t hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(time, hour, minute, second, msec);
    return Format("%d (%2.2d:%2.2d)", {value, hour, minute});
}

}  // namespace

// Plain characters collect into a run that is flushed before each bold switch or tab, so each run
// prints in the bold state in force for it. A backslash not followed by B or b is printed as text.
void PrintMarkup(ReportWriter& writer, std::string_view text, double x, bool bold) {
    writer.SetXPos(x);
    writer.SetBold(bold);
    std::string run;
    auto flush = [&] {
        if (!run.empty()) writer.Print(run);
        run.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The i + 1 bound keeps a trailing backslash literal; ++i skips the letter after it.
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == 'B' || text[i + 1] == 'b')) {
            flush();
            writer.SetBold(text[i + 1] == 'B');
            ++i;
        } else if (c == '\t') {
            flush();
            writer.Tab();
        } else {
            run += c;
        }
    }
    flush();
    // Bold always ends off, whatever the markup last set, so text printed next on the writer
    // starts plain.
    writer.SetBold(false);
}

std::string Clock(TDateTime value) {
    return FormatDateTime("hh:mm", value);
}

std::string HoursMinutes(int hours, int minutes) {
    return Format("%2.2d:%2.2d", {hours, minutes});
}

std::string SpanText(TDateTime span) {
    // The span is in days, so it is scaled to minutes, rounded half to even, and clamped at 0 for
    // negative spans. For example, 1.25 days gives 1800 minutes and "30:00", and 0.0625 days gives
    // "01:30".
    const int64_t minutes = std::max<int64_t>(0, RoundHalfEven(span * 24 * 60));
    return HoursMinutes(static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
}

// With five variables the base is 1.2 + 2 + 6 = 9.2 lines, and each of the dipping and AASI lines
// adds 1.
double StatisticsTableSpan(const StatisticsTableText& table) {
    return kTitleToHeadings + kHeadingsToFirstRow + kFirstRowToLoad + (table.Dip ? 1 : 0) +
           (table.Aasi ? 1 : 0);
}

double PrintStatisticsTableText(TReportBuilder& builder, ReportWriter& writer,
                                const StatisticsTableText& table) {
    writer.SetFont(builder.Font.Body);
    writer.SetBold(false);
    const double origin = builder.Page.LeftTextPos + kTableIndent;
    const double lineHeight = writer.LineHeight();
    const std::vector<TabStop> stops =
        NumberTableStops(kStatisticsTable, kStatisticsStops, origin, builder.Page.SectionWidth, 1);
    writer.SetTabs(stops);
    writer.ResetLineState();

    // A cell on stop k (0 is the labels' column).
    auto cell = [&](std::size_t k, std::string_view text, TextAlign align) {
        if (align == TextAlign::Center) {
            writer.PrintCenter(text, stops[k].X);
        } else if (align == TextAlign::Right) {
            writer.PrintRight(text, stops[k].X);
        } else {
            writer.PrintLeft(text, stops[k].X);
        }
    };

    // Taken before the title so that the box drawn at the end frames the title as well.
    const double top = writer.YPos();
    PrintMarkup(writer, table.Title, origin, true);
    // These 0.4 and 0.8 line steps are kTitleToHeadings; change both together.
    writer.SetYPos(writer.YPos() + 0.4 * lineHeight);
    builder.DrawLine(writer, builder.Page.LeftTextPos, writer.YPos(), builder.Page.RightTextPos,
                     writer.YPos());
    writer.SetYPos(writer.YPos() + 0.8 * lineHeight);
    writer.ResetLineState();

    // Zero-initialised, so without a resource object the headings and labels print empty.
    std::array<TTextRec, kLayoutItems> layout{};
    if (ResourceObject != nullptr) ResourceObject->ReadTextLayout(kStatisticsLayout, layout);
    writer.SetBold(true);
    // The mean and SD headings are centred and the max and min headings are right-aligned, on
    // stops 1 to 4.
    for (std::size_t k = 0; k < 4; ++k)
        cell(k + 1, layout[k].Text, k < 2 ? TextAlign::Center : TextAlign::Right);
    writer.SetBold(false);
    // Two new lines here are kHeadingsToFirstRow.
    writer.NewLine();
    writer.NewLine();

    for (std::size_t v = 0; v < StatVariableCount; ++v) {
        const TStatValues& values = table.Values[v];
        PrintMarkup(writer, layout[4 + v].Text, origin, true);
        // For example, a mean of 127.5 prints "128" and an SD of 12.34 prints "+/- 12.3".
        cell(1, Format("%d", {RoundHalfEven(values.Mean)}), TextAlign::Center);
        cell(2, Format("+/- %.1f", {values.SD}), TextAlign::Center);
        const bool empty = values.Count == 0;
        cell(3, empty ? kNoExtreme : Extreme(values.Max, values.MaxTime), TextAlign::Right);
        cell(4, empty ? kNoExtreme : Extreme(values.Min, values.MinTime), TextAlign::Right);
        writer.NewLine();
    }
    // This empty line is the +2 of kFirstRowToLoad.
    writer.NewLine();

    auto label = [&](int text) {
        writer.SetBold(true);
        writer.PrintLeft(GetResourceString(text) + ": ", origin);
        writer.SetBold(false);
    };
    label(kTextLoad);
    // The load text wraps from just after its label to the right text position, so it can take
    // more lines than StatisticsTableSpan counts.
    writer.PrintMemo(table.Load, writer.XPos(), builder.Page.RightTextPos);
    if (table.Dip) {
        label(kTextDipping);
        writer.Print(*table.Dip);
        writer.NewLine();
    }
    if (table.Aasi) {
        label(kTextAasi);
        writer.Print(*table.Aasi);
        writer.NewLine();
    }
    // The last line ended with a new line, so the box's bottom is one line above Y; the box spans
    // the section, not the indented origin.
    builder.DrawBox(writer, writer.SectionLeft(), top, writer.SectionRight(), writer.YPos() - lineHeight);
    return writer.YPos();
}

}  // namespace quelvin::textpages
