/*
 * Thin helpers the table pages share. ColumnStops hands the builder's left text position and
 * section width to NumberTableStops. The PrintCells overloads write one tabbed row, PrintPageTitle
 * and RuleAboveLine draw titles and rules, and Text and Unit fetch strings from the language
 * library. Nothing is kept between calls.
 */
#include "report/pages/TableRows.h"

#include "core/runtime/ResourceDLL.h"
#include "report/ReportBuilder.h"
#include "report/document/ReportWriter.h"
#include "report/pages/ColumnStops.h"

namespace quelvin::tablerows {

std::vector<TabStop> ColumnStops(const TReportBuilder& builder, std::string_view name, int count,
                                 int leftStop) {
    return NumberTableStops(name, count, builder.Page.LeftTextPos, builder.Page.SectionWidth, leftStop);
}

// Tab comes before every cell, the first one included, so cell 1 lands at stop 1. An empty list
// still ends the line.
void PrintCells(ReportWriter& writer, std::initializer_list<std::string_view> cells) {
    for (const std::string_view cell : cells) {
        writer.Tab();
        if (!cell.empty()) writer.Print(cell);
    }
    writer.NewLine();
}

void PrintCells(ReportWriter& writer, const std::vector<std::string>& cells) {
    for (const std::string& cell : cells) {
        writer.Tab();
        if (!cell.empty()) writer.Print(cell);
    }
    writer.NewLine();
}

void PrintPageTitle(TReportBuilder& builder, ReportWriter& writer, std::string_view title) {
    writer.SetFont(builder.Font.Heading);
    writer.SetBold(true);
    writer.PrintLeft(title, builder.Page.LeftTextPos);
    const double y = writer.YPos() + 0.2 * writer.LineHeight();
    // The title's rule is drawn through the builder; RuleAboveLine draws with the writer's own
    // Line.
    builder.DrawLine(writer, writer.SectionLeft(), y, writer.SectionRight(), y);
    writer.SetFont(builder.Font.Body);
    writer.NewLine();
}

void RuleAboveLine(ReportWriter& writer) {
    // The offset is subtracted, so the rule sits above the current line and not below it.
    const double y = writer.YPos() - 0.75 * writer.LineHeight();
    writer.Line(writer.SectionLeft(), y, writer.SectionRight(), y);
}

std::string Text(int number) {
    return GetResourceString(number);
}

std::string Unit(int text) {
    return "(" + GetResourceString(text) + ")";
}

}  // namespace quelvin::tablerows
