#pragma once
// What the table pages share: their column headings' texts, column stops from the language library's number
// tables, rows of tabbed cells, the page titles with their rule and the rules between rows.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

class ReportWriter;
class TReportBuilder;
struct TabStop;

namespace tablerows {

// The stops of the number table `name` (`count` percentages of the section width from the left text
// position), all centred except the stop numbered `leftStop` (from 1; 0 for none). Missing values are 0.
std::vector<TabStop> ColumnStops(const TReportBuilder& builder, std::string_view name, int count,
                                 int leftStop = 0);

// One line of cells, each at the next stop (an empty cell only moves on); then a new line.
void PrintCells(ReportWriter& writer, std::initializer_list<std::string_view> cells);
void PrintCells(ReportWriter& writer, const std::vector<std::string>& cells);

// A page title in the heading font, bold, at the left text position with a rule 0.2 line height below it
// across the section; then the body font and a new line.
void PrintPageTitle(TReportBuilder& builder, ReportWriter& writer, std::string_view title);

// A rule across the section 0.75 line height above the current line.
void RuleAboveLine(ReportWriter& writer);

// The language's texts both table pages head their columns with.
enum : int {
    kTextSys = 256,
    kTextDia = 257,
    kTextHR = 258,
    kTextMAP = 259,
    kTextPressureUnit = 265,
    kTextRateUnit = 267,
    kTextContinued = 335,
};

// Text `number` of the language library.
std::string Text(int number);

// "(" + text + ")".
std::string Unit(int text);

}  // namespace tablerows
}  // namespace quelvin
