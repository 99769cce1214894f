// The legend under the hourly graphs on paper: a colour sample and a label per chosen quantity, three to a
// row, and with two studies the begin dates of both tests.
#include "report/pages/GraphsOnPaper.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "report/ReportBuilder.h"
#include "report/document/ReportWriter.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace quelvin {

namespace {

enum : int {
    kTextDateFormat = 153,
    kTextPressureUnit = 265,
    kTextRateUnit = 267,
    kTextPrpUnit = 515,  // the product's own unit: text 263 is the pressure axis's caption
    kTextTwoStudies = 304,
};

struct LegendKind {
    TAvgGraphKind Kind;
    int Color;  // index into the graph colours
    int Text;
    int Unit;
};

// In the order the legend lists them, which is not the order of the set's bits.
constexpr LegendKind kLegendKinds[] = {
    {agSys, 10, 256, kTextPressureUnit}, {agDia, 11, 257, kTextPressureUnit}, {agHrt, 12, 258, kTextRateUnit},
    {agMAP, 13, 259, kTextPressureUnit}, {agPP, 14, 261, kTextPressureUnit},  {agPRP, 15, 262, kTextPrpUnit},
};

constexpr int kEntriesPerRow = 3;

struct LegendEntry {
    TColor Color = 0;
    std::string Label;
};

// A test's begin as the hourly table dates it; a begin that cannot be read counts as 0, as there.
std::string BeginDate(TQuelvinProFile* study) {
    TDateTime begin = 0;
    if (study != nullptr) {
        try {
            begin = study->GetTestBeginDate();
        } catch (const std::exception&) {
            begin = 0;
        }
    }
    return FormatDateTime(GetResourceString(kTextDateFormat), begin);
}

}  // namespace

double PrintAverageLegend(TReportBuilder& builder, ReportWriter& writer, TAvgGraph quantities,
                          bool twoStudies) {
    ReportContext& context = builder.Context();
    TGraphColors colors = DefaultGraphColors;
    context.Settings().GetGraphColors(colors);

    std::vector<LegendEntry> entries;
    for (const LegendKind& kind : kLegendKinds) {
        if (!quantities.Contains(kind.Kind)) continue;
        entries.push_back({colors[static_cast<std::size_t>(kind.Color)],
                           GetResourceString(kind.Text) + " (" + GetResourceString(kind.Unit) + ")"});
    }

    const double start = writer.YPos();
    const double lineHeight = writer.LineHeight();
    const double charWidth = builder.Page.CharWidth;
    double widest = 0;
    for (const LegendEntry& entry : entries) widest = std::max(widest, writer.TextWidth(entry.Label));
    const double cell = widest + 2.5 * charWidth;
    const int firstRow = std::min(static_cast<int>(entries.size()), kEntriesPerRow);
    double left = builder.Page.CentrePos - firstRow * cell / 2;
    if (left < 0) left = writer.SectionLeft();

    double last = start;
    const ReportPen pen = writer.Pen();
    const ReportBrush brush = writer.Brush();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LegendEntry& entry = entries[i];
        const double x = left + static_cast<double>(i % kEntriesPerRow) * cell;
        const double y = start + static_cast<double>(i / kEntriesPerRow) * lineHeight;
        writer.SetPenColor(entry.Color);
        writer.SetBrushColor(entry.Color);
        writer.Rectangle(x, y - lineHeight / 9, x + charWidth, y + lineHeight / 9);
        writer.SetPen(pen);
        writer.SetBrush(brush);
        writer.PrintXY(x + 1.5 * charWidth, y + lineHeight / 4, entry.Label);
        last = y;
    }

    if (twoStudies) {
        last += 1.25 * lineHeight;
        const std::string dates = Format(GetResourceString(kTextTwoStudies),
                                         {BeginDate(&context.Study()), BeginDate(context.ComparisonStudy())});
        writer.SetYPos(last);
        writer.PrintCenter(dates, builder.Page.CentrePos);
    }
    writer.SetYPos(last);
    return last;
}

}  // namespace quelvin
