// The text routines every section uses: label and value pairs, widths, lines, boxes, headings and memos.
#include "report/ReportBuilder.h"

#include "core/runtime/ResourceDLL.h"
#include "report/document/ReportWriter.h"
#include "report/document/TextLines.h"

#include <algorithm>

namespace quelvin {

// The bold label is printed at labelX. The plain value follows at valueX, or, when valueX is 0 or
// less, at the writer's x position as the label leaves it. The page header passes 0 so the patient
// name follows its label.
void TReportBuilder::PrintLabelValue(ReportWriter& writer, std::string_view label, double valueX,
                                     double labelX, std::string_view value) {
    writer.SetBold(true);
    writer.PrintLeft(label, labelX);
    writer.SetBold(false);
    writer.PrintLeft(value, valueX > 0 ? valueX : writer.XPos());
}

void TReportBuilder::PrintLabelValue(ReportWriter& writer, int labelText, double valueX, double labelX,
                                     std::string_view value) {
    PrintLabelValue(writer, GetResourceString(labelText), valueX, labelX, value);
}

// The pair ends at x. The value's width is measured in the non-bold form of the current font, and
// the label is right-aligned to x minus that width. For example, with x 7.5 and a value 1.2 wide,
// the label ends at 6.3 and the value at 7.5.
void TReportBuilder::PrintLabelValueRight(ReportWriter& writer, std::string_view label, double x,
                                          std::string_view value) {
    ReportFont plain = writer.Font();
    plain.Bold = false;
    const double valueWidth = writer.TextWidth(value, plain);
    writer.SetBold(true);
    writer.PrintRight(label, x - valueWidth);
    writer.SetBold(false);
    writer.PrintRight(value, x);
}

void TReportBuilder::PrintLabelValueRight(ReportWriter& writer, int labelText, double x,
                                          std::string_view value) {
    PrintLabelValueRight(writer, GetResourceString(labelText), x, value);
}

void TReportBuilder::PrintLabelValueCentre(ReportWriter& writer, std::string_view label, double x,
                                           std::string_view value) {
    ReportFont plain = writer.Font();
    plain.Bold = false;
    ReportFont bold = plain;
    bold.Bold = true;
    const double labelWidth = writer.TextWidth(label, bold);
    const double left = x - (labelWidth + writer.TextWidth(value, plain)) / 2;
    writer.SetBold(true);
    writer.PrintLeft(label, left);
    writer.SetBold(false);
    writer.PrintLeft(value, left + labelWidth);
}

void TReportBuilder::PrintLabelValueCentre(ReportWriter& writer, int labelText, double x,
                                           std::string_view value) {
    PrintLabelValueCentre(writer, GetResourceString(labelText), x, value);
}

// Each line of the text is measured in the writer's current font, and the result is never less
// than startWidth. WidestOfTwo measures b as a single width and uses it as that floor.
double TReportBuilder::WidestLine(const ReportWriter& writer, std::string_view text,
                                  double startWidth) const {
    double widest = startWidth;
    for (const std::string_view line : TextLines(text)) widest = std::max(widest, writer.TextWidth(line));
    return widest;
}

double TReportBuilder::WidestOfTwo(const ReportWriter& writer, std::string_view a, std::string_view b) const {
    return WidestLine(writer, a, writer.TextWidth(b));
}

// Lines are joined with single spaces, so a memo fits on one line.
std::string TReportBuilder::JoinLines(std::string_view text) {
    std::string joined;
    const std::vector<std::string_view> lines = TextLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += lines[i];
    }
    return joined;
}

void TReportBuilder::DrawLine(ReportWriter& writer, double x1, double y1, double x2, double y2) {
    writer.Line(x1, y1, x2, y2);
}

void TReportBuilder::DrawBox(ReportWriter& writer, double x1, double y1, double x2, double y2) {
    const double lineHeight = writer.LineHeight();
    const ReportBrush brush = writer.Brush();
    writer.SetBrushClear();
    writer.Rectangle(x1, y1 - 0.75 * lineHeight, x2, y2 + 0.2 * lineHeight);
    writer.SetBrush(brush);
}

// Returns the y position below the heading's line, with the body font already restored for the
// lines that follow.
double TReportBuilder::PrintHeading(ReportWriter& writer, std::string_view text) {
    writer.SetFont(Font.Heading);
    writer.SetBold(true);
    writer.PrintLeft(text, Page.LeftTextPos);
    // The heading's line is as tall as the heading: a body line under a 12-point heading put the box that
    // starts 0.75 body lines above the next line on the heading's descenders.
    writer.NewLine();
    BodyFont(writer);
    return writer.YPos();
}

double TReportBuilder::PrintHeading(ReportWriter& writer, int text) {
    return PrintHeading(writer, GetResourceString(text));
}

double TReportBuilder::PrintMemo(ReportWriter& writer, std::string_view text) {
    return writer.PrintMemo(text, Page.LeftTextPos, Page.RightTextPos);
}

double TReportBuilder::PrintMemo(ReportWriter& writer, int text) {
    return PrintMemo(writer, GetResourceString(text));
}

}  // namespace quelvin
