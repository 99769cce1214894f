// The readings graph page and its two readings tables.
#include "report/pages/TablePages.h"

#include "core/settings/ConfigFile.h"
#include "core/stats/StudyThresholds.h"
#include "core/studyfile/DecodedReadings.h"
#include "core/studyfile/QuelvinProFile.h"
#include "report/ReportBuilder.h"
#include "report/ReportContext.h"
#include "report/document/ReportWriter.h"
#include "report/pages/GraphsOnPaper.h"
#include "report/pages/TableRows.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

namespace quelvin {

namespace {

using namespace tablerows;

enum : int {
    kTextReadings = 270,
    kTextAccepted = 271,
    kTextExcluded = 272,
    kTextCondition = 273,
    kTextError = 274,
    kTextCode = 275,
    kTextComment = 276,
    kTextTime = 277,
    kTextNumber = 307,
    kTextNoReadings = 398,
};

constexpr int kBPTableStops = 9;
constexpr int kCommentStop = 9;
// Fewer lines than this after the accepted readings start the excluded ones on a new page.
constexpr int kExcludedTableLines = 7;
constexpr double kAsleepMarkerHalfWidth = 0.04;

// One reading as the walk meets it.
struct WalkedReading {
    int32_t Number = 0;
    TBPRec Reading;
};

// The walk over the readings of one table: the next reading of its kind from a number on. Each reading
// is read once.
class ReadingWalk {
public:
    ReadingWalk(TQuelvinProFile& study, bool accepted)
        : study_(study),
          accepted_(accepted),
          readings_(study.DecodedReadings()),
          count_(readings_ ? readings_->Count : 0) {}

    std::optional<WalkedReading> NextFrom(int32_t n) {
        for (; n <= count_; ++n) {
            const TBPRec reading = study_.ReadReading(*readings_, n);
            if ((reading.Status == bpsValid) == accepted_) return WalkedReading{n, reading};
        }
        return std::nullopt;
    }

private:
    TQuelvinProFile& study_;
    bool accepted_;
    std::shared_ptr<const TDecodedReadings> readings_;  // decoded once for every table of the report
    int32_t count_;
};

struct Thresholds {
    int32_t AwakeSys = 0, AwakeDia = 0, AsleepSys = 0, AsleepDia = 0;
};

// ">" when a pressure is strictly above the threshold of the reading's period.
std::string ThresholdMark(const TBPRec& reading, bool awake, const Thresholds& limits) {
    const int32_t sys = awake ? limits.AwakeSys : limits.AsleepSys;
    const int32_t dia = awake ? limits.AwakeDia : limits.AsleepDia;
    return reading.Sys > sys || reading.Dia > dia ? ">" : "";
}

void PrintReadingsHeader(ReportWriter& writer, bool olderModel) {
    writer.SetBold(true);
    const std::string pressures = Text(kTextSys) + "/" + Text(kTextDia);
    if (olderModel)
        PrintCells(writer, {Text(kTextNumber), Text(kTextTime), pressures, "", Text(kTextHR), Text(kTextMAP),
                            Text(kTextCondition), Text(kTextCode), Text(kTextComment)});
    else
        PrintCells(writer, {Text(kTextNumber), Text(kTextTime), pressures, "", Text(kTextHR), Text(kTextMAP),
                            Text(kTextError), "", Text(kTextComment)});
    PrintCells(writer, {"", "", Unit(kTextPressureUnit), "", Unit(kTextRateUnit), Unit(kTextPressureUnit)});
    RuleAboveLine(writer);
    writer.SetBold(false);
}

// A black bar one line high midway between the first two stops, beside the row just printed.
void PrintAsleepMarker(ReportWriter& writer, double x) {
    const double lineHeight = writer.LineHeight();
    const double top = writer.YPos() - 1.8 * lineHeight;
    const ReportPen pen = writer.Pen();
    writer.SetPenColor(ReportBlack);
    writer.SetBrushColor(ReportBlack);
    writer.Rectangle(x - kAsleepMarkerHalfWidth, top, x + kAsleepMarkerHalfWidth, top + lineHeight);
    writer.SetPen(pen);
    writer.SetBrushClear();
}

// A page of the same kind for a table that goes on: the frame, the section from the body top, home.
void NextTablePage(TReportBuilder& builder, ReportWriter& writer) {
    writer.NewPage();
    builder.StartSection(writer);
}

void PrintReadingsTables(TReportBuilder& builder, ReportWriter& writer, bool accepted) {
    int start = 1;
    PrintReadingsTable(builder, writer, start, accepted);
    while (start != 0) {
        NextTablePage(builder, writer);
        PrintReadingsTable(builder, writer, start, accepted);
    }
}

}  // namespace

double PrintGraphPage(TReportBuilder& builder, ReportWriter& writer, bool accepted, bool excluded) {
    builder.StartSection(writer);
    PrintPageTitle(builder, writer, builder.Context().GetMonitorModelText() + " " + Text(kTextReadings));
    writer.SetYPos(PrintGraphBlock(builder, writer));
    writer.NewLine();
    writer.NewLine();
    if (accepted) {
        PrintReadingsTables(builder, writer, true);
        if (excluded) {
            if (writer.LinesLeft() < kExcludedTableLines)
                NextTablePage(builder, writer);
            else
                writer.NewLine();
        }
    }
    if (excluded) PrintReadingsTables(builder, writer, false);
    return writer.YPos();
}

double PrintReadingsTable(TReportBuilder& builder, ReportWriter& writer, int& startIndex, bool accepted) {
    ReportContext& context = builder.Context();
    TQuelvinProFile& study = context.Study();
    const int sightLineCount = context.Settings().GetSightLineCount();
    Thresholds limits;
    GetStudyThresholds(study, context.Settings(), limits.AwakeSys, limits.AwakeDia, limits.AsleepSys,
                       limits.AsleepDia);
    const bool olderModel = study.GetMonitorKind() == TMonitorKind::Kestrelbox;

    std::string heading = Text(accepted ? kTextAccepted : kTextExcluded);
    if (startIndex > 1) heading += " " + Text(kTextContinued);
    const double top = builder.PrintHeading(writer, heading);
    writer.SetTabs(ColumnStops(builder, "NUM_BP_TABLE_X", kBPTableStops, kCommentStop));
    const std::vector<TabStop>& stops = writer.Tabs();
    const double markerX = stops.size() >= 2 ? (stops[0].X + stops[1].X) / 2 : builder.Page.LeftTextPos;
    PrintReadingsHeader(writer, olderModel);

    // Both the page break and the sight lines look ahead for a reading of this table's kind, so a table
    // never goes on to a page without rows and never ends on a rule.
    ReadingWalk walk(study, accepted);
    std::optional<WalkedReading> current = walk.NextFrom(std::max(startIndex, 1));
    int printed = 0;
    int sinceRule = 0;
    int next = 0;
    while (current) {
        const int32_t n = current->Number;
        const TQuelvinBPStr row = study.GetReadingText(n);
        const TBPRec& reading = current->Reading;
        const bool awake = study.IsReadingAwake(n);
        PrintCells(writer,
                   {row.Number, row.Time, row.Sys + "/" + row.Dia, ThresholdMark(reading, awake, limits),
                    row.HR, row.MAP, row.Error, olderModel ? row.Code : "", row.Comment});
        ++printed;
        if (!awake) PrintAsleepMarker(writer, markerX);
        current = walk.NextFrom(n + 1);
        if (!current) break;
        if (writer.LinesLeft() == 0) {
            next = current->Number;
            break;
        }
        if (sightLineCount > 0 && ++sinceRule >= sightLineCount) {
            RuleAboveLine(writer);
            sinceRule = 0;
        }
    }
    if (printed == 0) {
        writer.PrintLeft(Text(kTextNoReadings), builder.Page.LeftTextPos);
        writer.NewLine();
    }
    const double end = writer.YPos() - 0.95 * writer.LineHeight();
    builder.DrawBox(writer, writer.SectionLeft(), top, writer.SectionRight(), end);
    startIndex = next;
    return end;
}

}  // namespace quelvin
