// The patient information page: the patient's data in two boxed columns, then the page's two text blocks.
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"
#include "report/ReportBuilder.h"
#include "report/ReportContext.h"
#include "report/TextBlocks.h"
#include "report/document/ReportWriter.h"
#include "report/pages/SummaryPages.h"

#include <algorithm>

namespace quelvin {

namespace {

enum : int {
    kTextPatientInfo = 239,
    kTextAddress = 240,
    kTextPhone = 241,
    kTextBirthday = 242,
    kTextGender = 243,
    kTextRace = 244,
    kTextHeight = 245,
    kTextWeight = 246,
};

constexpr double kRightColumnIndent = 1.0;  // inches right of the centre

// The widest of the labels in bold.
double WidestLabel(const ReportWriter& writer, std::initializer_list<int> texts) {
    // A copy of the writer's current font made bold, so the value column clears the labels as they
    // are printed in bold.
    ReportFont bold = writer.Font();
    bold.Bold = true;
    double widest = 0;
    // Keeps the largest measured width; an empty list gives 0, which puts the values on the
    // labels' left edge.
    for (const int text : texts) widest = std::max(widest, writer.TextWidth(GetResourceString(text), bold));
    return widest;
}

}  // namespace

double PrintPatientInfo(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    TQuelvinProFile& study = builder.Context().Study();
    const TQuelvinProPatientData patient = study.GetPatientData();

    builder.PrintHeading(writer, kTextPatientInfo);
    const double top = writer.YPos();
    const double left = builder.Page.LeftTextPos;
    // The right column's labels start one inch right of the centre.
    const double rightLabels = builder.Page.CentrePos + kRightColumnIndent;

    // Left column. The address wraps before the right column's labels, which share its lines.
    const double values = left + WidestLabel(writer, {kTextAddress, kTextPhone, kTextBirthday});
    builder.PrintLabelValue(writer, kTextBirthday, values, left, patient.Birthday);
    writer.NewLine();
    // Prints the label with an empty value; the memo then fills that place with the address. The
    // memo wraps one character short of the right labels. std::max keeps its right edge from
    // falling left of its start when the right column begins too close.
    builder.PrintLabelValue(writer, kTextAddress, values, left, "");
    writer.PrintMemo(study.GetAddressText(), values, std::max(values, rightLabels - builder.Page.CharWidth));
    builder.PrintLabelValue(writer, kTextPhone, values, left, patient.Phone);
    // Saved before the right column rewinds the position, because the box must reach the lower of
    // the two columns.
    const double leftBottom = writer.YPos();

    // Right column, from the line under the heading again.
    writer.SetYPos(top);
    const double rightValues =
        rightLabels + WidestLabel(writer, {kTextGender, kTextRace, kTextHeight, kTextWeight});
    // Pointers into the local copy of the patient data, which outlives the loop.
    const std::pair<int, const std::string*> rows[] = {{kTextGender, &patient.Gender},
                                                       {kTextRace, &patient.Race},
                                                       {kTextHeight, &patient.Height},
                                                       {kTextWeight, &patient.Weight}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // A new line before each row but the first, so the position ends on the last row's line,
        // as the left column does.
        if (i > 0) writer.NewLine();
        builder.PrintLabelValue(writer, rows[i].first, rightValues, rightLabels, *rows[i].second);
    }
    const double bottom = std::max(leftBottom, writer.YPos());

    writer.SetYPos(bottom);
    // The box spans the section's width, from the line under the heading down to the lower
    // column's end.
    builder.DrawBox(writer, writer.SectionLeft(), top, writer.SectionRight(), bottom);
    writer.NewLine();
    writer.NewLine();
    // The blocks come from the active format's summary type, which selects that type's
    // patient-page blocks.
    builder.PrintBlocks(writer, SummaryTypeBlocks(builder.ActiveReportFormat().SummaryType).PatientPage);
    return writer.YPos();
}

}  // namespace quelvin
