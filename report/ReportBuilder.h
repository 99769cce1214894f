#pragma once
// TReportBuilder: writes the report of a study's current test into a ReportDocument. It keeps the run (the
// active report format, the abortable flag, the status, abort), the page frame every page shares (margins,
// header with title and logos, patient line, footer, the per-page measures), the order of the sections
// and the text routines the sections use (labels and values, headings, boxed text blocks continued over
// pages, bulleted text). It draws nothing on screen: renderers turn the document into pages.

#include "core/settings/ConfigRecords.h"
#include "report/ReportSections.h"
#include "report/TextBlocks.h"
#include "report/document/PageSetup.h"
#include "report/document/ReportDocument.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

class ReportContext;
class ReportStatus;
class ReportWriter;
class TextMetrics;

class TReportBuilder {
public:
    // The builder measures with `metrics` and lays pages out on `setup`; the context and the metrics
    // outlive it.
    TReportBuilder(ReportContext& context, const TextMetrics& metrics, const PageSetup& setup);
    ~TReportBuilder();
    TReportBuilder(const TReportBuilder&) = delete;
    TReportBuilder& operator=(const TReportBuilder&) = delete;

    ReportContext& Context() { return context_; }

    // ---- The run
    // A given format is copied whole; with none, the format named by the setting "Report Format".
    void SetReportFormat(const TReportFormat* format);
    const TReportFormat& ActiveReportFormat() const { return activeFormat_; }
    // Whether the status offers Abort.
    void SetAbortable(bool abortable) { abortable_ = abortable; }
    bool Abortable() const { return abortable_; }
    // The status shown while pages are written; none shows nothing.
    void SetStatus(ReportStatus* status) { status_ = status; }
    void SetSections(ReportSections sections) { sections_ = std::move(sections); }
    // Called after every new page, so that the host's windows stay alive and an Abort is seen.
    void SetPumpFunction(std::function<void()> pump) { pump_ = std::move(pump); }
    void SetPageSetup(const PageSetup& setup) { setup_ = setup; }
    const PageSetup& GetPageSetup() const { return setup_; }

    // Writes a new document. False, with no document, when the run was aborted; an exception (a reading
    // that cannot be read) leaves no document either. The status is hidden on every path.
    bool GenerateReport();
    // Stops the run at its next page break.
    void AbortReport();
    // The document of the last run that ended well, or none.
    const ReportDocument* Document() const { return document_.get(); }
    std::unique_ptr<ReportDocument> TakeDocument() { return std::move(document_); }
    // The printed sections with their first pages, in print order.
    const std::vector<ReportSectionEntry>& SectionList() const { return sectionList_; }

    // ---- Writer events
    // Before the first page: margins, the run's values, the status.
    void BeginReport(ReportWriter& writer);
    // At every new page, before anything else is written on it.
    void StartPage(ReportWriter& writer);
    // The sections of the active format, each starting on a new page.
    void PrintSections(ReportWriter& writer);
    // After the last page: the logos are released and the status hidden.
    void EndReport(ReportWriter& writer);

    // ---- Frame
    // Each margin the printer's unprintable border, at least 0.5 inch (1 inch at the bottom).
    void ApplyMargins(ReportWriter& writer);
    // Margins, no tab stops, the section from the body top, the position at its first line.
    void StartSection(ReportWriter& writer);
    // Returns the body top.
    double PrintPageHeader(ReportWriter& writer);
    void PrintPageFooter(ReportWriter& writer);
    // A section going on over a page break: new page, StartSection, new line.
    void ContinueOnNewPage(ReportWriter& writer);

    struct Fonts {
        ReportFont Title{"Arial", 12, true, false};
        ReportFont TitleLines{"Arial", 9, false, false};
        ReportFont Heading{"Arial", 12, true, false};
        // A page may change it for itself (the summary page's is smaller) and put it back.
        ReportFont Body{"Arial", 9, false, false};
        ReportFont Footer{"Arial", 8, false, false};
    } Font;

    // Measures of the current page, set at every new page.
    struct PageMeasures {
        double CharWidth = 0;  // of "X" in the body font
        double SectionWidth = 0;
        double LeftTextPos = 0;
        double RightTextPos = 0;
        double CentrePos = 0;
        double BodyTop = 0;
        // The limit that sections test before adding more; a page may raise it for itself.
        double SectionBottom = 0;
    } Page;

    // Values of the run, from BeginReport to EndReport.
    struct RunValues {
        std::string PatientName;
        std::string PatientID;
        std::string StudyDate;
        std::shared_ptr<const ReportImage> LibraryLogo;
        std::shared_ptr<const ReportImage> CustomLogo;
    } Run;

    // ---- Shared text routines (x in inches; labels bold, values plain)
    // Label at labelX; the value at valueX, or straight after the label when valueX is not above 0.
    void PrintLabelValue(ReportWriter& writer, std::string_view label, double valueX, double labelX,
                         std::string_view value);
    void PrintLabelValue(ReportWriter& writer, int labelText, double valueX, double labelX,
                         std::string_view value);
    // The value right-aligned at x, the label right-aligned just left of it.
    void PrintLabelValueRight(ReportWriter& writer, std::string_view label, double x, std::string_view value);
    void PrintLabelValueRight(ReportWriter& writer, int labelText, double x, std::string_view value);
    // Label and value together centred on x.
    void PrintLabelValueCentre(ReportWriter& writer, std::string_view label, double x,
                               std::string_view value);
    void PrintLabelValueCentre(ReportWriter& writer, int labelText, double x, std::string_view value);
    // The larger of `startWidth` and the widest line of `text` in the current font.
    double WidestLine(const ReportWriter& writer, std::string_view text, double startWidth) const;
    // The widest line of `a` against the width of `b`.
    double WidestOfTwo(const ReportWriter& writer, std::string_view a, std::string_view b) const;
    // Every line break (CR LF, LF or CR) becomes one blank.
    static std::string JoinLines(std::string_view text);
    void DrawLine(ReportWriter& writer, double x1, double y1, double x2, double y2);
    // A frame around text lines whose baselines run from y1 to y2: from 0.75 line height above y1 to 0.2
    // below y2.
    void DrawBox(ReportWriter& writer, double x1, double y1, double x2, double y2);
    // The heading font, bold, at the left text position; a new line of the heading's height, then the body
    // font. Returns Y.
    double PrintHeading(ReportWriter& writer, std::string_view text);
    double PrintHeading(ReportWriter& writer, int text);
    // A word-wrapped memo between the left and right text positions. Returns Y.
    double PrintMemo(ReportWriter& writer, std::string_view text);
    double PrintMemo(ReportWriter& writer, int text);
    // A boxed block under its heading, at least two lines; parts that do not fit go on over page breaks,
    // each under the heading followed by text 335 and in a box of its own. Returns Y.
    double PrintTextBlock(ReportWriter& writer, std::string_view heading, std::string_view text);
    // A boxed text between x1 and x2 whose lines starting with a bullet (byte 149) are indented, with room
    // around the bulleted lines; it goes on over page breaks as a text block does, under text 443 and 335.
    // Returns Y.
    double PrintBulletText(ReportWriter& writer, std::string_view text, double x1, double x2);
    // The study reason, and for reason 0 the pre-study readings that were taken (slots left empty are not
    // printed, nor a group without any), boxed under text 252. Returns Y.
    double PrintPreStudyBlock(ReportWriter& writer);
    // One of the four text blocks of the test.
    double PrintBlock(ReportWriter& writer, TextBlock block);
    // The blocks in order, two new lines between them.
    double PrintBlocks(ReportWriter& writer, const std::vector<TextBlock>& blocks);

private:
    class StatusScope;
    void BodyFont(ReportWriter& writer);
    // The lines of pre-study readings first..last that hold a pressure: date, ":   " and the pairs taken.
    std::vector<std::string> PreStudyLines(int first, int last);
    std::string PageName(int item) const;
    void ShowStatus();
    void HideStatus();

    ReportContext& context_;
    const TextMetrics& metrics_;
    PageSetup setup_;
    TReportFormat activeFormat_;
    bool abortable_ = false;
    ReportStatus* status_ = nullptr;
    bool statusShown_ = false;
    ReportSections sections_;
    std::function<void()> pump_;
    ReportWriter* running_ = nullptr;
    std::unique_ptr<ReportDocument> document_;
    std::vector<ReportSectionEntry> sectionList_;
};

}  // namespace quelvin
