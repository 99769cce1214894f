// The boxed text blocks of the patient and summary pages: a text under its heading continued over page
// breaks, the bulleted interpretation, and the pre-study readings.
#include "report/ReportBuilder.h"

#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "report/ReportContext.h"
#include "report/document/ReportWriter.h"
#include "report/document/TextLines.h"

#include <algorithm>
#include <cmath>

namespace quelvin {

namespace {

enum : int {
    kTextDateFormat = 153,
    kTextComments = 250,
    kTextMedications = 251,
    kTextPreStudy = 252,
    kTextInClinic = 254,
    kTextAtHome = 255,
    kTextPressureUnit = 265,
    kTextInterpretation = 329,
    kTextContinued = 335,
    kTextSummaryHeading = 443,
};

constexpr char kBullet = '\x95';
constexpr double kBulletIndent = 0.08;
constexpr double kBulletGap = 0.25;     // line heights around the bulleted lines
constexpr double kBlockTopGap = 0.15;   // line heights between a block's heading and its first line
constexpr double kBoxBottomLift = 0.8;  // line heights the position moves up before a box is drawn
constexpr int kReservedLines = 3;       // lines kept free above the section bottom
constexpr double kMinPreStudyHeight = 1.3;

// The lines of a block that fit from baseline `y` down to `bottom`, the reserve kept free.
int LinesThatFit(double bottom, double y, double lineHeight) {
    return static_cast<int>(std::nearbyint((bottom - y) / lineHeight)) - kReservedLines;
}

}  // namespace

double TReportBuilder::PrintTextBlock(ReportWriter& writer, std::string_view heading, std::string_view text) {
    bool freshPage = false;
    if (writer.YPos() >= Page.SectionBottom) {
        ContinueOnNewPage(writer);
        freshPage = true;
    }
    BodyFont(writer);
    const double width = Page.RightTextPos - Page.LeftTextPos;
    std::vector<std::string> lines = writer.WrapText(text, width);
    while (lines.size() < 2) lines.emplace_back();

    std::size_t next = 0;
    while (next < lines.size()) {
        const double lineHeight = writer.LineHeight();
        // A part prints at least one line: with no room for one below its heading it starts on a new page,
        // and on a page with no room at all it prints one line anyway, so a block always comes to an end.
        if (!freshPage && LinesThatFit(Page.SectionBottom, writer.YPos() + (1 + kBlockTopGap) * lineHeight,
                                       lineHeight) < 1) {
            ContinueOnNewPage(writer);
            freshPage = true;
        }
        std::string title(heading);
        if (next > 0) title += " " + GetResourceString(kTextContinued);
        PrintHeading(writer, title);
        const double blockTop = writer.YPos();
        writer.SetYPos(writer.YPos() + kBlockTopGap * lineHeight);
        const std::size_t fit = static_cast<std::size_t>(
            std::max(1, LinesThatFit(Page.SectionBottom, writer.YPos(), lineHeight)));
        const std::size_t count = std::min(fit, lines.size() - next);
        const std::vector<std::string> part(lines.begin() + static_cast<std::ptrdiff_t>(next),
                                            lines.begin() + static_cast<std::ptrdiff_t>(next + count));
        writer.PrintLines(part, Page.LeftTextPos, Page.RightTextPos);
        next += count;
        writer.SetYPos(writer.YPos() - kBoxBottomLift * lineHeight);
        DrawBox(writer, writer.SectionLeft(), blockTop, writer.SectionRight(), writer.YPos());
        if (next < lines.size()) {
            ContinueOnNewPage(writer);
            freshPage = true;
        }
    }
    return writer.YPos();
}

double TReportBuilder::PrintBulletText(ReportWriter& writer, std::string_view text, double x1, double x2) {
    const double lineHeight = writer.LineHeight();
    double partTop = writer.YPos();
    // The last baseline of a part: as many lines as a text block's part takes from the same place.
    auto lastBaseline = [&](double top) {
        return top + (LinesThatFit(Page.SectionBottom, top, lineHeight) - 1) * lineHeight;
    };
    double lastAllowed = lastBaseline(partTop);
    int linesInPart = 0;

    auto closePart = [&] {
        writer.SetYPos(writer.YPos() - kBoxBottomLift * lineHeight);
        DrawBox(writer, writer.SectionLeft(), partTop, writer.SectionRight(), writer.YPos());
    };
    // One printed line, with the bullet in front when given; a line that has no room goes on a new page
    // under the continued heading (every part holds at least one line).
    auto printLine = [&](std::string_view line, double x, std::string_view bullet) {
        if (linesInPart > 0 && writer.YPos() > lastAllowed + 1e-9) {
            closePart();
            ContinueOnNewPage(writer);
            writer.SetFont(Font.Heading);
            writer.SetBold(true);
            writer.PrintLeft(GetResourceString(kTextSummaryHeading) + " " + GetResourceString(kTextContinued),
                             Page.LeftTextPos);
            writer.NewLine();
            BodyFont(writer);
            writer.SetYPos(writer.YPos() - 0.3 * lineHeight);
            partTop = writer.YPos();
            lastAllowed = lastBaseline(partTop);
            linesInPart = 0;
        }
        if (!bullet.empty()) writer.PrintLeft(bullet, x1 + kBulletIndent);
        writer.PrintLeft(line, x);
        writer.NewLine();
        ++linesInPart;
    };

    bool inBullets = false;
    for (const std::string_view paragraph : TextLines(text)) {
        const bool bulleted = !paragraph.empty() && paragraph.front() == kBullet;
        if (bulleted != inBullets) writer.SetYPos(writer.YPos() + kBulletGap * lineHeight);
        inBullets = bulleted;
        if (!bulleted) {
            for (const std::string& line : writer.WrapText(paragraph, x2 - x1)) printLine(line, x1, {});
            continue;
        }
        std::size_t textStart = 1;
        while (textStart < paragraph.size() && paragraph[textStart] == ' ') ++textStart;
        const std::string_view bullet = paragraph.substr(0, textStart);
        const double textX = x1 + kBulletIndent + writer.TextWidth(bullet);
        bool first = true;
        for (const std::string& line : writer.WrapText(paragraph.substr(textStart), x2 - textX)) {
            printLine(line, textX, first ? bullet : std::string_view());
            first = false;
        }
    }
    if (inBullets) writer.SetYPos(writer.YPos() + kBulletGap * lineHeight);
    closePart();
    return writer.YPos();
}

double TReportBuilder::PrintPreStudyBlock(ReportWriter& writer) {
    if (writer.YPos() >= Page.SectionBottom) ContinueOnNewPage(writer);
    TQuelvinProFile& study = context_.Study();
    int32_t reason = -1;
    std::string reasonText;
    study.GetStudyReason(reason, reasonText);

    // The reading lines of both groups; a group without any reading is left out, label and all.
    std::vector<std::string> clinic, home;
    if (reason == 0) {
        clinic = PreStudyLines(1, 3);
        home = PreStudyLines(4, 5);
    }

    // The block is never split: one that would run past the section bottom starts on the next page,
    // unless it already starts on a page's first line.
    BodyFont(writer);
    const double lineHeight = writer.LineHeight();
    double lines = 0;
    if (!reasonText.empty())
        lines = static_cast<double>(writer.WrapText(reasonText, Page.RightTextPos - Page.LeftTextPos).size());
    for (const std::vector<std::string>* group : {&clinic, &home})
        if (!group->empty()) lines += 2 + static_cast<double>(group->size());  // a gap, the label, the lines
    lines = std::max(lines, kMinPreStudyHeight);
    const double firstLine = Page.BodyTop + writer.Metrics().Ascent(Font.Body) + lineHeight;
    if (writer.YPos() + (1 + lines) * lineHeight > Page.SectionBottom && writer.YPos() > firstLine + 1e-9)
        ContinueOnNewPage(writer);

    PrintHeading(writer, kTextPreStudy);
    const double top = writer.YPos();
    if (!reasonText.empty()) PrintMemo(writer, reasonText);

    // Each group: an empty line, the label, then each reading on a line of its own below it.
    const double x = Page.LeftTextPos + 5 * Page.CharWidth;
    auto group = [&](int label, const std::vector<std::string>& readings) {
        if (readings.empty()) return;
        writer.NewLine();
        writer.SetBold(true);
        writer.PrintLeft(GetResourceString(label), Page.LeftTextPos);
        writer.SetBold(false);
        for (const std::string& line : readings) {
            writer.NewLine();
            writer.PrintLeft(line, x);
        }
        writer.NewLine();
    };
    group(kTextInClinic, clinic);
    group(kTextAtHome, home);
    const double bottom = std::max(writer.YPos(), top + kMinPreStudyHeight * writer.LineHeight());
    writer.SetYPos(bottom);
    DrawBox(writer, writer.SectionLeft(), top, writer.SectionRight(), bottom);
    return writer.YPos();
}

std::vector<std::string> TReportBuilder::PreStudyLines(int first, int last) {
    TQuelvinProFile& study = context_.Study();
    const std::string dateFormat = GetResourceString(kTextDateFormat);
    const std::string unit = GetResourceString(kTextPressureUnit);
    const auto pair = [&unit](int32_t sys, int32_t dia) { return Format("%3d/%3d ", {sys, dia}) + unit; };
    std::vector<std::string> lines;
    for (int k = first; k <= last; ++k) {
        int32_t sys = 0, dia = 0, sys2 = 0, dia2 = 0;
        TDateTime date = 0;
        study.GetPreStudyReadings(k, sys, dia, sys2, dia2, date);
        // A slot nobody filled reads as date 0 and pressures 0: no reading was taken, so nothing is
        // printed for it (a date 0 would print as 12/30/1899, a pair 0/0 as a pressure of zero). The first
        // three slots hold a second pair; an empty one is left out of the line, as is an empty date.
        const bool firstPair = sys != 0 || dia != 0;
        const bool secondPair = k <= 3 && (sys2 != 0 || dia2 != 0);
        const bool dated = date != 0;
        if (!firstPair && !secondPair) continue;
        std::string line = dated ? FormatDateTime(dateFormat, date) + ":   " : std::string();
        if (firstPair) line += pair(sys, dia);
        if (secondPair) line += (firstPair ? ", " : "") + pair(sys2, dia2);
        lines.push_back(std::move(line));
    }
    return lines;
}

double TReportBuilder::PrintBlock(ReportWriter& writer, TextBlock block) {
    TQuelvinProFile& study = context_.Study();
    switch (block) {
        case TextBlock::Comments:
            return PrintTextBlock(writer, GetResourceString(kTextComments),
                                  JoinLines(study.GetCommentsText()));
        case TextBlock::Medications:
            return PrintTextBlock(writer, GetResourceString(kTextMedications), study.GetMedicationsText());
        case TextBlock::Interpretation:
            return PrintTextBlock(writer, GetResourceString(kTextInterpretation),
                                  JoinLines(study.GetClinicalInterpText()));
        case TextBlock::PreStudy:
            return PrintPreStudyBlock(writer);
    }
    return writer.YPos();
}

double TReportBuilder::PrintBlocks(ReportWriter& writer, const std::vector<TextBlock>& blocks) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) {
            writer.NewLine();
            writer.NewLine();
        }
        PrintBlock(writer, blocks[i]);
    }
    return writer.YPos();
}

}  // namespace quelvin
