// The hourly-average page and the comparison page. Both print the hourly table the builder's context
// makes, the one the main window shows for the same study and mode, and never touch a window.
#include "report/pages/TablePages.h"

#include "core/text/Format.h"
#include "report/ReportBuilder.h"
#include "report/ReportContext.h"
#include "report/document/ReportWriter.h"
#include "report/pages/GraphsOnPaper.h"
#include "report/pages/TableRows.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

namespace {

using namespace tablerows;

// Resource string ids used for headings, unit-less column names and page titles.
enum : int {
    kTextPP = 261,
    kTextRPP = 262,
    kTextComparison = 305,
    kTextHour = 306,
    kTextCount = 307,
    kTextDate = 330,
    kTextHourlyGraph = 332,
    kTextHourlyTable = 334,
};

// Stop counts passed to ColumnStops, one per column of each table.
constexpr int kHourlyStops = 7;
constexpr int kComparisonStops = 8;
// A rule after every fourth hour but not after the last: k = 3, 7, 11, 15 and 19, which makes five
// rules.
constexpr int kRowsPerRule = 4;
// Grid rows are printed from 1 to ComparisonRows - 1, and each one takes three lines.
constexpr int kLinesPerGridRow = 3;
constexpr int kFirstGridRow = 1;
constexpr int kLastGridRow = ComparisonRows - 1;

// Line `index` of a grid cell whose lines are separated by CR; empty when the cell has fewer.
std::string_view CellLine(std::string_view cell, int index) {
    // Skips `index` CR-separated lines. For "120\r80", index 1 gives "80", and index 2 gives empty
    // because no CR remains.
    for (int i = 0; i < index; ++i) {
        const std::size_t end = cell.find('\r');
        if (end == std::string_view::npos) return {};
        cell.remove_prefix(end + 1);
    }
    return cell.substr(0, cell.find('\r'));
}

// Names on the first line and units on the second, leaving the hour and count columns blank, then
// a rule.
void PrintHourlyHeader(ReportWriter& writer) {
    writer.SetBold(true);
    PrintCells(writer, {Text(kTextHour), Text(kTextCount), Text(kTextSys) + "/" + Text(kTextDia),
                        Text(kTextHR), Text(kTextMAP), Text(kTextPP), Text(kTextRPP)});
    PrintCells(writer, {"", "", Unit(kTextPressureUnit), Unit(kTextRateUnit), Unit(kTextPressureUnit),
                        Unit(kTextPressureUnit)});
    RuleAboveLine(writer);
    writer.SetBold(false);
}

// Unlike the hourly table, systolic and diastolic values have separate columns here.
void PrintComparisonHeader(ReportWriter& writer) {
    writer.SetBold(true);
    PrintCells(writer, {Text(kTextHour), Text(kTextDate), Text(kTextSys), Text(kTextDia), Text(kTextHR),
                        Text(kTextMAP), Text(kTextPP), Text(kTextRPP)});
    PrintCells(writer, {"", "", Unit(kTextPressureUnit), Unit(kTextPressureUnit), Unit(kTextRateUnit),
                        Unit(kTextPressureUnit), Unit(kTextPressureUnit)});
    RuleAboveLine(writer);
    writer.SetBold(false);
}

}  // namespace

double PrintHourlyPage(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    ReportContext& context = builder.Context();
    PrintPageTitle(builder, writer, context.GetMonitorModelText() + " " + Text(kTextHourlyGraph));
    writer.SetYPos(RenderHourlyGraph(builder, writer));
    writer.NewLine();
    writer.NewLine();

    const double top = builder.PrintHeading(writer, kTextHourlyTable);
    writer.SetTabs(ColumnStops(builder, "NUM_HOURLY_AVG_TABLE_X", kHourlyStops));
    PrintHourlyHeader(writer);

    // The screen's table of the study alone: its counts and rounded averages as the window shows them.
    const TStudyComparison table = context.HourlyTable(cmHourlyAverages);
    // The rows start at ComparisonFirstHourRow, and the hour wraps past midnight: with StartHour
    // 22, k = 3 prints "01:00 - 01:59".
    for (int k = 0; k < 24; ++k) {
        const auto& cells = table.Cells[static_cast<std::size_t>(ComparisonFirstHourRow + k)];
        const int hour = (table.StartHour + k) % 24;
        const std::string range = Format("%2.2d:00 - %2.2d:59", {hour, hour});
        // An hour without readings has no averages.
        if (cells[2].empty())
            PrintCells(writer, {range, cells[1]});
        else
            PrintCells(writer,
                       {range, cells[1], cells[2] + "/" + cells[3], cells[4], cells[5], cells[6], cells[7]});
        if ((k + 1) % kRowsPerRule == 0 && k + 1 < 24) RuleAboveLine(writer);
    }
    // The box bottom is one line above Y because the last row ended with a new line.
    const double end = writer.YPos() - writer.LineHeight();
    builder.DrawBox(writer, writer.SectionLeft(), top, writer.SectionRight(), end);
    return end;
}

double PrintComparisonPage(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    ReportContext& context = builder.Context();
    builder.PrintHeading(writer, kTextComparison);
    RuleAboveLine(writer);
    writer.SetYPos(RenderComparisonGraph(builder, writer));
    writer.NewLine();
    writer.NewLine();

    // Built for the compare mode, whereas the hourly page asks for cmHourlyAverages.
    const TStudyComparison table = context.HourlyTable(context.GetCompareMode());
    int start = kFirstGridRow;
    // The first call passes false because the graph already fills part of this page; later pages
    // pass true, so each one prints at least one row and the loop ends.
    PrintComparisonTable(builder, writer, table, start, false);
    while (start != 0) {
        writer.NewPage();
        builder.StartSection(writer);
        PrintComparisonTable(builder, writer, table, start, true);
    }
    return writer.YPos();
}

double PrintComparisonTable(TReportBuilder& builder, ReportWriter& writer, const TStudyComparison& table,
                            int& startRow, bool freshPage) {
    std::string heading = Text(kTextHourlyTable);
    if (startRow > kFirstGridRow) heading += " " + Text(kTextContinued);
    const double top = builder.PrintHeading(writer, heading);
    writer.SetTabs(ColumnStops(builder, "NUM_COMPARISON_TABLE_X", kComparisonStops));
    PrintComparisonHeader(writer);

    int next = 0;
    int printed = 0;
    // Clamps the start so it is never before the first grid row.
    for (int row = std::max(startRow, kFirstGridRow); row <= kLastGridRow; ++row) {
        // A page just started always takes a row, so that even a short page makes progress.
        if (writer.LinesLeft() < kLinesPerGridRow && !(freshPage && printed == 0)) {
            // The row to resume from on the next page; it stays 0 when every row fits.
            next = row;
            break;
        }
        const auto& cells = table.Cells[static_cast<std::size_t>(row)];
        // Line i of every cell is printed together, so three printed lines make one grid row.
        for (int line = 0; line < kLinesPerGridRow; ++line) {
            std::vector<std::string> parts;
            for (const std::string& cell : cells) parts.emplace_back(CellLine(cell, line));
            PrintCells(writer, parts);
        }
        ++printed;
        // No rule after the last row, or when two lines or fewer remain on the page.
        if (writer.LinesLeft() > 2 && row != kLastGridRow) RuleAboveLine(writer);
    }
    // The bottom of the box sits 0.85 line above Y.
    builder.DrawBox(writer, writer.SectionLeft(), top, writer.SectionRight(),
                    writer.YPos() - 0.85 * writer.LineHeight());
    startRow = next;
    return writer.YPos();
}

}  // namespace quelvin
