// The interpretive summary page: the classifier's text, the readings graph, the summary table of the test's
// periods, the physicians with their signature lines at the page's foot, and the page's two text blocks.
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/BPClassifier.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"
#include "report/ReportBuilder.h"
#include "report/ReportContext.h"
#include "report/TextBlocks.h"
#include "report/document/ReportWriter.h"
#include "report/pages/ColumnStops.h"
#include "report/pages/GraphsOnPaper.h"
#include "report/pages/SummaryPages.h"
#include "report/pages/SummaryPagesText.h"

#include <QImage>

namespace quelvin {

using namespace textpages;

namespace {

enum : int {
    kTextPhysicianReferring = 248,
    kTextPhysicianInterpreting = 249,
    kTextSys = 256,
    kTextDia = 257,
    kTextPressureUnit = 265,
    kTextRateUnit = 267,
    kTextTime = 277,
    kTextMaximum = 319,
    kTextMean = 323,
    kTextSD = 324,
    kTextDate = 330,
    kTextReadings = 333,
    kTextLoad = 439,
    kTextDipping = 441,
    kTextSummaryHeading = 443,
    kTextSignature = 477,
    kTextHR = 478,
    kTextWholeRow = 483,
    kTextFirstHourRow = 486,
    kTextWhiteCoatWindow = 487,
    kTextPeriod = 489,
    kTextAasi = 508,
};

constexpr const char* kSummaryTable = "NUM_SUMMARY_TABLE_X";
// Eight stops, which each row fills with eight tabs.
constexpr int kSummaryStops = 8;
constexpr double kSummaryFontSize = 8;
// Each of the three bytes is 240.
constexpr TColor kBandGrey = 240 + 256 * 240 + 65536 * 240;

// Graph rendering: aspect, both margin factors, and the placing factors.
constexpr double kGraphAspect = 0.45;
constexpr double kGraphMarginFactor = 0.75;
constexpr double kGraphXFactor = 1.0;
constexpr double kGraphYFactor = 0.86;

// Line heights the physicians' block keeps free at the foot of the section.
constexpr double kPhysiciansLines = 5;
constexpr double kSignatureWidth = 0.7;  // times the centre position, less the left text position
constexpr double kDateWidth = 0.2;       // times the centre position

// The summary table's height in lines from the position before it to its box's bottom: the heading rows and
// their gaps, the data rows, the dipping line and the AASI line.
double SummaryTableLines(int dataRows, bool aasi) {
    // The terms add up to 3.3 plus the data rows plus the AASI line. Three rows without AASI give
    // 6.3 lines; six rows with AASI give 10.3.
    return 0.25 + 3 - 0.4 + 0.15 + dataRows + 1 + (aasi ? 1 : 0) - 0.9 + 0.2;
}

std::string Text(int number) {
    return GetResourceString(number);
}

// The interpretive text when the classifier has a guideline to judge by (as the summary page on screen),
// else empty; every "\x" becomes a blank.
std::string Interpretation(ReportContext& context) {
    TBPClassifier& classifier = context.Classifier();
    std::string text;
    // For any other guideline the text stays empty, and PrintInterpretation then prints nothing,
    // not even its heading.
    if (classifier.Guideline == 1 || classifier.Guideline == 2) classifier.GetInterpretation(text);
    // The next search starts one past the blank that replaced the two characters, so each "\x" is
    // replaced once, left to right.
    for (std::size_t at = text.find("\\x"); at != std::string::npos; at = text.find("\\x", at + 1))
        text.replace(at, 2, " ");
    return text;
}

class SummaryPage {
public:
    SummaryPage(TReportBuilder& builder, ReportWriter& writer)
        : b_(builder),
          w_(writer),
          context_(builder.Context()),
          statistics_(context_.Statistics()),
          study_(context_.Study()) {}

    // The order matters. The home page and position are recorded after StartSection, so PrintGraph
    // can tell an untouched page. PrintPhysicians runs before PrintBlocks because it lowers the
    // section bottom that PrintBlocks checks.
    void Print() {
        b_.StartSection(w_);
        BodyFont();
        homePage_ = w_.CurrentPage();
        homeY_ = w_.YPos();
        PrintInterpretation();
        PrintGraph();
        PrintTable();
        PrintPhysicians();
        PrintBlocks();
    }

private:
    void BodyFont() {
        w_.SetFont(b_.Font.Body);
        w_.SetBold(false);
    }

    void PrintInterpretation() {
        const std::string text = Interpretation(context_);
        if (text.empty()) return;
        w_.SetFont(b_.Font.Heading);
        w_.SetBold(true);
        w_.PrintLeft(Text(kTextSummaryHeading), b_.Page.LeftTextPos);
        w_.NewLine();
        BodyFont();
        // Pulls the bullet text up 0.3 of a line, closer to its heading.
        w_.SetYPos(w_.YPos() - 0.3 * w_.LineHeight());
        b_.PrintBulletText(w_, text, b_.Page.LeftTextPos, b_.Page.RightTextPos);
        w_.NewLine();
        w_.NewLine();
    }

    bool WhiteCoat() { return context_.Settings().GetEnableWhiteCoatAnalysis(); }
    bool Aasi() { return context_.Settings().GetEnableAASI(); }

    void PrintGraph() {
        const QImage image = RenderBPGraph(b_, w_, kGraphMarginFactor, kGraphMarginFactor, kGraphAspect);
        // The graph, the table under it and their gaps must end above the physicians' block; when they
        // would not, they start on a new page (where they go in any case).
        const double lineHeight = w_.LineHeight();
        const double ppi = context_.PixelsPerInch();
        auto fits = [&] {
            // The graph's bottom is estimated from the image's height in pixels, divided by the
            // pixels per inch and scaled by the placing factor.
            const double graphBottom = (w_.YPos() + image.height() / ppi) * kGraphYFactor;
            // The table estimate adds two lines of gap to its own height, which is 8.3 lines for
            // three rows without AASI. It must end one line above the physicians' five lines.
            const double tableBottom =
                graphBottom + (2 + SummaryTableLines(WhiteCoat() ? 6 : 3, Aasi())) * lineHeight;
            return tableBottom <= b_.Page.SectionBottom - (kPhysiciansLines + 1) * lineHeight;
        };
        // A page that holds nothing of the section yet would not give more room.
        const bool untouched = w_.CurrentPage() == homePage_ && w_.YPos() <= homeY_ + 1e-9;
        if (!untouched && !fits()) {
            w_.NewPage();
            b_.StartSection(w_);
            BodyFont();
        }
        const double top = w_.YPos();
        // PrintBitmap returns the graph's bottom, and the box is drawn from the graph's top to
        // that bottom.
        const double bottom = PrintBitmap(b_, w_, image, w_.SectionLeft(), top, kGraphXFactor, kGraphYFactor);
        w_.SetYPos(bottom);
        b_.DrawBox(w_, w_.SectionLeft(), top, w_.SectionRight(), bottom);
        w_.NewLine();
        w_.NewLine();
    }

    // Each cell after its tab, aligned as the stop says.
    void Cells(std::initializer_list<std::string> cells) {
        for (const std::string& cell : cells) {
            w_.Tab();
            w_.Print(cell);
        }
    }
    void Tabs(int count) {
        for (int i = 0; i < count; ++i) w_.Tab();
    }
    void MoveDown(double lines) { w_.SetYPos(w_.YPos() + lines * w_.LineHeight()); }

    std::string Mean(int variable, int category) {
        TStatValues values;
        statistics_.GetSummary(variable, category, values);
        return Format("%d", {RoundHalfEven(values.Mean)});
    }
    std::string LoadPercent(int variable, int category) {
        TLoadRec load;
        statistics_.GetLoad(variable, category, load);
        return Format("%d", {load.Percent});
    }

    void PrintTable() {
        BodyFont();
        const double top = w_.YPos();
        w_.SetTabs(
            NumberTableStops(kSummaryTable, kSummaryStops, b_.Page.LeftTextPos, b_.Page.SectionWidth, 1));
        w_.ResetLineState();
        MoveDown(0.25);

        w_.SetBold(true);
        Cells({Text(kTextPeriod), Text(kTextTime), Text(kTextReadings),
               Text(kTextMean) + " " + Text(kTextSys), Text(kTextMean) + " " + Text(kTextDia),
               Text(kTextMean) + " " + Text(kTextHR), Text(kTextLoad) + " " + Text(kTextSys),
               Text(kTextLoad) + " " + Text(kTextDia)});
        w_.SetBold(false);
        w_.NewLine();
        MoveDown(-0.2);
        // Three tabs pass the period, time and readings stops. The units go under the three means,
        // then "%" goes under each load.
        Tabs(3);
        Cells({Text(kTextPressureUnit), Text(kTextPressureUnit), Text(kTextRateUnit), "%", "%"});
        w_.NewLine();
        MoveDown(-0.2);
        Tabs(3);
        const std::string sd = "(+/- " + Text(kTextSD) + ")";
        // The SD note goes under the three mean columns only.
        Cells({sd, sd, sd});
        w_.NewLine();
        MoveDown(0.15);

        for (int category = scAll; category <= scAsleep; ++category) PrintDataRow(category);
        if (WhiteCoat()) PrintFirstHourRows();

        w_.SetBold(true);
        w_.PrintLeft(Text(kTextDipping) + ": ", b_.Page.LeftTextPos);
        w_.SetBold(false);
        // Both awake and asleep rows are needed. The percentages here come from the classifier;
        // otherwise dashes are printed.
        if (statistics_.CountAwakeRows(scAll) > 0 && statistics_.CountAsleepRows(scAll) > 0) {
            TBPClassifier& classifier = context_.Classifier();
            w_.Print(Format("%s = %.1f%%  %s = %.1f%%", {Text(kTextSys), classifier.GetSysDip(),
                                                         Text(kTextDia), classifier.GetDiaDip()}));
        } else {
            w_.Print(Format("%s = -  %s = -", {Text(kTextSys), Text(kTextDia)}));
        }
        w_.NewLine();
        if (Aasi()) {
            long double aasi = 0;
            statistics_.GetAASI({study_.GetTestBeginDate(), study_.GetTestEndDate()}, aasi);
            w_.SetBold(true);
            w_.PrintLeft(Text(kTextAasi) + ": ", b_.Page.LeftTextPos);
            w_.SetBold(false);
            w_.Print(Format("%0.2f", {aasi}));
            w_.NewLine();
        }
        // Pulls the position back up 0.9 of a line, so the box's bottom sits close under the last
        // printed line.
        MoveDown(-0.9);
        b_.DrawBox(w_, w_.SectionLeft(), top, w_.SectionRight(), w_.YPos());
        w_.NewLine();
        w_.NewLine();
    }

    std::string Period(int category) {
        switch (category) {
            case scAll: {
                uint16_t hours = 0, minutes = 0;
                study_.GetStudyDuration(hours, minutes);
                return Clock(study_.GetTestBeginDate()) + "-" + Clock(study_.GetTestEndDate()) + " (" +
                       HoursMinutes(hours, minutes) + ")";
            }
            case scAwake:
                return Clock(study_.GetWakeTime()) + "-" + Clock(study_.GetSleepTime());
            default:
                return Clock(study_.GetSleepTime()) + "-" + Clock(study_.GetWakeTime());
        }
    }

    void PrintDataRow(int category) {
        w_.FillLineBand(b_.Page.LeftTextPos, b_.Page.RightTextPos,
                        category == scAwake ? ReportWhite : kBandGrey);
        w_.SetBold(true);
        // The label is found by its offset from kTextWholeRow, so row labels follow the category
        // numbers in order.
        w_.PrintLeft(Text(kTextWholeRow + category), b_.Page.LeftTextPos);
        w_.SetBold(false);
        // This bare tab passes the first stop. The period and count take the next two stops, the
        // three means the next three, and the two loads the last two.
        w_.Tab();
        Cells({Period(category), Format("%d", {statistics_.GetCategoryValidCount(category)})});
        for (int variable : {svSys, svDia, svHR}) {
            TStatValues values;
            statistics_.GetSummary(variable, category, values);
            // The mean is rounded half to even and the SD shown to one decimal. For example, 126.5
            // and 11.24 print as "126 (11.2)".
            Cells({Format("%d (%.1f)", {RoundHalfEven(values.Mean), values.SD})});
        }
        Cells({LoadPercent(svSys, category), LoadPercent(svDia, category)});
        w_.NewLine();
    }

    void PrintFirstHourRows() {
        const TDateTime begin = study_.GetTestBeginDate();
        w_.SetBold(true);
        w_.PrintLeft(Text(kTextFirstHourRow), b_.Page.LeftTextPos);
        w_.SetBold(false);
        w_.Tab();
        // 1.0 / 24 of a day is one hour past the test's begin.
        Cells({Clock(begin) + "-" + Clock(begin + 1.0 / 24) + " (" + Text(kTextWhiteCoatWindow) + ")",
               Format("%d", {statistics_.GetCategoryValidCount(scFirstHour)})});
        // Three tabs pass the mean columns, so the first hour's loads land under the load
        // headings.
        Tabs(3);
        Cells({LoadPercent(svSys, scFirstHour), LoadPercent(svDia, scFirstHour)});
        w_.NewLine();

        const double subLabel = b_.Page.LeftTextPos + 0.25;
        w_.PrintLeft(Text(kTextMaximum), subLabel);
        Tabs(3);
        for (int variable : {svSys, svDia, svHR}) {
            TStatValues values;
            statistics_.GetSummary(variable, scFirstHour, values);
            // A negative maximum prints as 0.
            Cells({Format("%d", {std::max<int32_t>(0, values.Max)})});
        }
        Cells({"-", "-"});
        w_.NewLine();

        w_.PrintLeft(Text(kTextMean), subLabel);
        Tabs(3);
        Cells({Mean(svSys, scFirstHour), Mean(svDia, scFirstHour), Mean(svHR, scFirstHour), "-", "-"});
        w_.NewLine();
    }

    void PrintPhysicians() {
        // Saved and restored, so the physicians' block at the foot leaves the page's flow where it
        // was.
        const double saved = w_.YPos();
        const double lineHeight = w_.LineHeight();
        const double bottom = b_.Page.SectionBottom;
        const double left = b_.Page.LeftTextPos;
        const double centre = b_.Page.CentrePos;

        w_.SetYPos(bottom - kPhysiciansLines * lineHeight);
        b_.PrintLabelValue(w_, kTextPhysicianReferring, 0, left, study_.GetReferringPhysician());
        b_.PrintLabelValue(w_, kTextPhysicianInterpreting, 0, centre, study_.GetInterpretingPhysician());

        const double line = bottom - lineHeight;
        w_.SetYPos(line);
        const double signature = kSignatureWidth * centre - left;
        const double date = kDateWidth * centre;
        for (const double x : {left, centre}) {
            // Each rule is drawn one line above the word printed under it.
            b_.DrawLine(w_, x, line - lineHeight, x + signature, line - lineHeight);
            w_.PrintLeft(Text(kTextSignature), x);
            const double dateX = x + signature + 2 * b_.Page.CharWidth;
            b_.DrawLine(w_, dateX, line - lineHeight, dateX + date, line - lineHeight);
            w_.PrintLeft(Text(kTextDate), dateX);
        }
        w_.SetYPos(saved);
        w_.ResetLineState();
        // The section bottom is lowered by the block's five lines and is not put back here. The
        // text blocks printed after this therefore stop above the physicians.
        b_.Page.SectionBottom = bottom - kPhysiciansLines * lineHeight;
    }

    void PrintBlocks() {
        const std::vector<TextBlock> blocks =
            SummaryTypeBlocks(b_.ActiveReportFormat().SummaryType).SummaryPage;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (i > 0) {
                w_.NewLine();
                w_.NewLine();
                // When fewer than five lines remain before the lowered bottom, the position jumps
                // to that bottom; the next block is not begun in such a gap.
                if (b_.Page.SectionBottom - w_.YPos() < kPhysiciansLines * w_.LineHeight())
                    w_.SetYPos(b_.Page.SectionBottom);
            }
            b_.PrintBlock(w_, blocks[i]);
        }
    }

    TReportBuilder& b_;
    ReportWriter& w_;
    ReportContext& context_;
    TStatistics& statistics_;
    TQuelvinProFile& study_;
    // The page and position right after StartSection; PrintGraph compares against these.
    int homePage_ = 0;
    double homeY_ = 0;
};

}  // namespace

double PrintSummaryPage(TReportBuilder& builder, ReportWriter& writer) {
    // The whole page, its headings' and blocks' body text included, is set a size smaller.
    const ReportFont body = builder.Font.Body;
    // Changed on the builder itself, so every printer that uses the body font during this page
    // gets size 8.
    builder.Font.Body.Size = kSummaryFontSize;
    try {
        SummaryPage(builder, writer).Print();
    } catch (...) {
        builder.Font.Body = body;
        throw;
    }
    builder.Font.Body = body;
    // The writer still holds the smaller font it was last set to, so it is set back to the
    // restored body font as well.
    writer.SetFont(body);
    return writer.YPos();
}

}  // namespace quelvin
