// The frame of every page: margins, the header with title, format titles and logos, the patient line, the
// footer, and the measures the sections lay out by.
#include "report/ReportBuilder.h"

#include "core/runtime/ResourceDLL.h"
#include "core/text/CharSet.h"
#include "core/text/Format.h"
#include "report/ReportContext.h"
#include "report/ReportStatus.h"
#include "report/document/ReportWriter.h"

#include <algorithm>

namespace quelvin {

namespace {

constexpr double kMinMarginLeft = 0.5;
constexpr double kMinMarginTop = 0.5;
constexpr double kMinMarginRight = 0.5;
constexpr double kMinMarginBottom = 1.0;
constexpr double kLibraryLogoIndent = 0.08;

enum : int {
    kTextTitle = 232,
    kTextPatient = 234,
    kTextPatientID = 235,
    kTextStudyDate = 236,
    kTextMonitorModel = 237,
    kTextPageOfPages = 238,
    kTextPrintingPage = 417,
    kTextFooterCentre = 442,
};

// The five title lines, each trimmed, one per line, the whole trimmed again.
std::string TitleLines(const TReportFormat& format) {
    std::string text;
    for (std::size_t i = 0; i < format.Titles.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += TrimBlanksAndControls(format.Titles[i]);
    }
    return TrimBlanksAndControls(text);
}

}  // namespace

void TReportBuilder::ApplyMargins(ReportWriter& writer) {
    const PageSetup& setup = writer.Setup();
    writer.SetMargins(std::max(setup.BorderLeft, kMinMarginLeft), std::max(setup.BorderTop, kMinMarginTop),
                      std::max(setup.BorderRight, kMinMarginRight),
                      std::max(setup.BorderBottom, kMinMarginBottom));
    Page.CentrePos = writer.SectionLeft() + (writer.SectionRight() - writer.SectionLeft()) / 2;
}

void TReportBuilder::StartPage(ReportWriter& writer) {
    BodyFont(writer);
    if (status_ != nullptr && statusShown_)
        status_->SetText(Format(GetResourceString(kTextPrintingPage), {writer.CurrentPage()}));
    writer.ClearTabs();
    writer.ResetLineState();

    Page.CharWidth = writer.TextWidth("X", Font.Body);
    Page.SectionWidth = writer.SectionRight() - writer.SectionLeft();
    Page.LeftTextPos = writer.SectionLeft() + Page.CharWidth;
    Page.RightTextPos = writer.SectionRight() - Page.CharWidth;
    Page.CentrePos = writer.SectionLeft() + Page.SectionWidth / 2;

    Page.BodyTop = PrintPageHeader(writer);
    PrintPageFooter(writer);
    Page.SectionBottom = writer.SectionBottom();
    // A section going on over the break lays its lines out in the body font, not the footer's.
    BodyFont(writer);
}

void TReportBuilder::StartSection(ReportWriter& writer) {
    ApplyMargins(writer);
    writer.ClearTabs();
    writer.SetSectionTop(Page.BodyTop);
    writer.Home();
}

void TReportBuilder::ContinueOnNewPage(ReportWriter& writer) {
    writer.NewPage();
    StartSection(writer);
    writer.NewLine();
}

double TReportBuilder::PrintPageHeader(ReportWriter& writer) {
    ApplyMargins(writer);
    writer.Home();
    const double headerTop = writer.YPos();

    writer.SetFont(Font.Title);
    writer.PrintCenter(GetResourceString(kTextTitle), Page.CentrePos);
    writer.SetFont(Font.TitleLines);
    writer.NewLine();

    const std::string titles = TitleLines(activeFormat_);
    if (!titles.empty())
        writer.PrintMemo(titles, writer.MarginLeft(), writer.SectionRight(), TextAlign::Center);
    writer.SetYPos(writer.YPos() - writer.LineHeight());
    double headerBottom = writer.YPos();

    // Each logo at the screen's size, centred between the header's first and last baselines, which it
    // moves down when it is taller.
    const double ppi = context_.PixelsPerInch();
    auto placeLogo = [&](const std::shared_ptr<const ReportImage>& logo, bool atLeft) {
        if (!logo) return;
        const double width = logo->Width / ppi;
        const double height = logo->Height / ppi;
        headerBottom = std::max(headerBottom, headerTop + height);
        const double left =
            atLeft ? writer.SectionLeft() + kLibraryLogoIndent : writer.SectionRight() - width;
        const double top = headerTop + (headerBottom - headerTop - height) / 2;
        writer.StretchDraw(left, top, left + width, top + height, logo, ppi);
    };
    placeLogo(Run.LibraryLogo, true);
    placeLogo(Run.CustomLogo, false);

    // The box's top room is measured in the title's font, not the smaller title lines': a 12-point bold
    // title would otherwise rise through the top line.
    writer.SetFont(Font.Title);
    DrawBox(writer, writer.SectionLeft(), headerTop, writer.SectionRight(), headerBottom);
    writer.SetFont(Font.TitleLines);
    writer.SetYPos(headerBottom);
    writer.NewLine();
    writer.NewLine();

    PrintLabelValue(writer, kTextPatient, 0, Page.LeftTextPos, Run.PatientName);
    PrintLabelValueCentre(writer, kTextPatientID, Page.CentrePos, Run.PatientID);
    PrintLabelValueRight(writer, kTextStudyDate, Page.RightTextPos, Run.StudyDate);
    writer.NewLine();
    return writer.YPos();
}

void TReportBuilder::PrintPageFooter(ReportWriter& writer) {
    writer.SetFont(Font.Footer);
    ApplyMargins(writer);
    writer.GotoFooter();
    writer.NewLine();
    writer.NewLine();
    writer.PrintLeft(Format(GetResourceString(kTextMonitorModel), {context_.GetMonitorModelText()}),
                     Page.LeftTextPos);
    writer.PrintCenter(GetResourceString(kTextFooterCentre), Page.CentrePos);
    writer.PrintRight(Format(GetResourceString(kTextPageOfPages),
                             {ReportWriter::PageNumberMacro(), ReportWriter::PageCountMacro()}),
                      Page.RightTextPos);
}

void TReportBuilder::BodyFont(ReportWriter& writer) {
    writer.SetFont(Font.Body);
    writer.SetBold(false);
}

}  // namespace quelvin
