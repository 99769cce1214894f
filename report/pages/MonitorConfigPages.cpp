/*
 * Prints the monitor configuration page for the study's monitor kind. PrintMonitorConfigPage picks
 * one of three layouts, and each layout reads the study's configuration record once. Every layout
 * is a run of framed blocks printed in order at the writer's current position: a two-column
 * settings block, the measuring schedule, then blocks built from language texts. Each block takes
 * its heading's top as the frame's top and calls CloseBox after its last line, so one block must
 * be finished before the next block's NewLine and heading.
 */
#include "report/pages/MonitorConfigPages.h"

#include "core/runtime/FileVersionInfo.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/AMUConfig.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/DateTime.h"
#include "core/text/Format.h"
#include "report/ReportBuilder.h"
#include "report/ReportContext.h"
#include "report/document/ReportWriter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quelvin {

namespace {

// The schedule tables always hold four column positions, read whether three or four cells are
// printed.
constexpr int kColumnCount = 4;
// How far each block's box bottom rises above the line after its last line.
constexpr double kOlderBoxLift = 0.8;
constexpr double kNewerBoxLift = 0.9;
// Font size for the diagnostics line; the body size is restored right after it.
constexpr double kDiagnosticsSize = 6;

using LabelValues = std::vector<std::pair<std::string, std::string>>;

std::string OnOff(bool on) {
    // Text 279 when on, 280 otherwise.
    return GetResourceString(on ? 279 : 280);
}

std::string PressureText(int value) {
    // The number, a space, then the same unit text 265 that the legend uses for pressures.
    return Format("%d ", {value}) + GetResourceString(265);
}

std::string IntervalText(int value) {
    return Format("%d ", {value}) + GetResourceString(266);
}

std::string TimeRange(int startHour, int startMinute, int endHour, int endMinute) {
    // Text 278 is a format that takes start hour, start minute, end hour and end minute, in that
    // order.
    return Format(GetResourceString(278), {startHour, startMinute, endHour, endMinute});
}

std::string ProgramVersion() {
    std::string version;
    // The version stays empty if GetValue does not set it.
    FileVersionInfo.GetValue(3, version);
    return version;
}

std::pair<int, int> HourMinute(TDateTime time) {
    uint16_t hour = 0, minute = 0, second = 0, msec = 0;
    // Seconds and milliseconds are dropped.
    DecodeTime(time, hour, minute, second, msec);
    return {hour, minute};
}

// Labels bold with ": " after them, values aligned after the widest label; one pair per line from the
// current line at x. Returns the position after the last line.
double PrintLabelColumn(TReportBuilder& builder, ReportWriter& writer, const LabelValues& pairs, double x) {
    const std::string separator = ": ";
    ReportFont bold = writer.Font();
    bold.Bold = true;
    double widest = 0;
    // Widths are measured in bold because the labels print bold, so no value overlaps the longest
    // label.
    for (const auto& [label, value] : pairs) widest = std::max(widest, writer.TextWidth(label, bold));
    // For example, labels 1.2 and 0.8 inches wide with a 0.1 inch separator put every value at x +
    // 1.3.
    const double valueX = x + widest + writer.TextWidth(separator, bold);
    for (const auto& [label, value] : pairs) {
        builder.PrintLabelValue(writer, label + separator, valueX, x, value);
        writer.NewLine();
    }
    return writer.YPos();
}

// Frames a block opened at `top` whose lines end at the current position; the frame's bottom rises by `lift`
// line heights, the position stays, so the next block's heading clears the frame.
void CloseBox(TReportBuilder& builder, ReportWriter& writer, double top, double lift) {
    builder.DrawBox(writer, writer.SectionLeft(), top, writer.SectionRight(),
                    writer.YPos() - lift * writer.LineHeight());
}

void PrintSettingsBlock(TReportBuilder& builder, ReportWriter& writer, const LabelValues& left,
                        const LabelValues& right, double lift) {
    // Both columns start on the heading's line, and that top is also the frame's top.
    const double top = builder.PrintHeading(writer, 291);
    const double leftEnd = PrintLabelColumn(builder, writer, left, builder.Page.LeftTextPos);
    writer.SetYPos(top);
    const double rightEnd = PrintLabelColumn(builder, writer, right, builder.Page.CentrePos);
    // Continues below the longer column: with five lines on the left and two on the right, the
    // block resumes after the left column.
    writer.GotoXY(writer.SectionLeft(), std::max(leftEnd, rightEnd));
    CloseBox(builder, writer, top, lift);
}

// The schedule's four centred columns from the model's table, in percent of the section width.
void SetScheduleTabs(TReportBuilder& builder, ReportWriter& writer, std::string_view table) {
    std::array<int16_t, kColumnCount> columns{};
    // Without a resource object the columns stay 0, which puts all four stops at the left text
    // position.
    if (ResourceObject != nullptr) ResourceObject->ReadInt16Table(table, columns, kColumnCount, kColumnCount);
    std::vector<TabStop> stops;
    for (const int16_t column : columns)
        stops.push_back(
            {builder.Page.LeftTextPos + column * builder.Page.SectionWidth / 100, TextAlign::Center});
    writer.SetTabs(stops);
}

void PrintCells(ReportWriter& writer, const std::vector<std::string>& cells) {
    for (const std::string& cell : cells) {
        // A tab comes before every cell, so even the first cell sits at the first stop rather than
        // at the margin.
        writer.Tab();
        writer.Print(cell);
    }
    writer.NewLine();
}

// Older prints hours only plus a retries column; First prints hours only; Second prints hours and
// minutes.
enum class Model { Older, First, Second };

void PrintScheduleBlock(TReportBuilder& builder, ReportWriter& writer, const TAMUConfig& config, Model model,
                        double lift) {
    writer.NewLine();
    const double top = builder.PrintHeading(writer, 290);
    SetScheduleTabs(builder, writer,
                    model == Model::Older ? "NUM_QUEL_CONFIG_TABLE_X" : "NUM_M2_CONFIG_TABLE_X");
    writer.SetBold(true);
    // The headers match the cells below them: the three-column form leaves out text 357, whose
    // column holds the retries.
    if (model == Model::Older)
        PrintCells(writer, {GetResourceString(355), GetResourceString(356), GetResourceString(357),
                            GetResourceString(358)});
    else
        PrintCells(writer, {GetResourceString(355), GetResourceString(356), GetResourceString(358)});
    writer.SetBold(false);

    const auto [sleepHour, sleepMinute] = HourMinute(config.SleepTime);
    const auto [wakeHour, wakeMinute] = HourMinute(config.WakeTime);
    // Clamped so that a period count read from the study can never index past the fixed arrays.
    const std::size_t count = std::min<std::size_t>(config.PeriodCount, TAMUConfig::MaxPeriods);
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<std::string> cells;
        if (model == Model::Second)
            cells.push_back(TimeRange(config.StartHour[i] % 24, config.StartMinute[i], config.EndHour[i] % 24,
                                      config.EndMinute[i]));
        else
            cells.push_back(TimeRange(config.StartHour[i], 0, config.EndHour[i], 0));
        cells.push_back(IntervalText(config.Interval[i]));
        if (model == Model::Older) cells.push_back(Format("%d", {config.Retries[i]}));
        // The sleep-to-wake range fills the last column of the first row only; later rows leave
        // that column empty.
        if (i == 0) cells.push_back(TimeRange(sleepHour, sleepMinute, wakeHour, wakeMinute));
        PrintCells(writer, cells);
    }
    // Cleared before the frame is drawn, so later text prints without these stops.
    writer.ClearTabs();
    CloseBox(builder, writer, top, lift);
}

void PrintNoteBlock(TReportBuilder& builder, ReportWriter& writer, int heading, int text, double lift) {
    writer.NewLine();
    const double top = builder.PrintHeading(writer, heading);
    builder.PrintMemo(writer, text);
    CloseBox(builder, writer, top, lift);
}

std::string DiagnosticsLine(const TMonitorDiagnostics& d) {
    // Minimum before maximum, whatever order the record keeps them in.
    return Format("v%s %d-%d-%d-%d-%d-%d-%d-%d-%d-%d-%d-%d",
                  {GetResourceString(2), d.TimeoutCount, d.RetryOffCount, d.ReinflateCount, d.RetryCount,
                   d.SQCount, d.SQMean, d.MinSQ, d.MaxSQ, d.TimeCount, d.TimeMean, d.MinTime, d.MaxTime});
}

std::string HardwareFirmware(const TAMUConfig& config) {
    return config.HardwareVersion + "/" + config.FirmwareVersion;
}

}  // namespace

double PrintKestrelboxConfig(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    const TAMUConfig config = builder.Context().Study().GetAMUConfig();
    const LabelValues left = {
        {GetResourceString(342), PressureText(config.MinPressure)},
        {GetResourceString(344), PressureText(config.DeflationRate) + "/s"},
        {GetResourceString(346), OnOff(config.StartKey)},
        {GetResourceString(348), OnOff(config.QualityOn)},
        {GetResourceString(config.OlderTypeOne ? 350 : 351), HardwareFirmware(config)},
    };
    const LabelValues right = {
        {GetResourceString(343), PressureText(config.MaxPressure)},
        {GetResourceString(345), GetResourceString(config.PressureMode ? 281 : 282)},
        {GetResourceString(347), OnOff(config.Display)},
        {GetResourceString(349), GetResourceString(config.TTimes ? 283 : 282)},
        {GetResourceString(354), ProgramVersion()},
    };
    PrintSettingsBlock(builder, writer, left, right, kOlderBoxLift);
    PrintScheduleBlock(builder, writer, config, Model::Older, kOlderBoxLift);

    writer.NewLine();
    const double top = builder.PrintHeading(writer, 292);
    for (std::size_t line = 0; line < 3; ++line) {
        const std::size_t first = 3 * line;
        writer.PrintCenter(Format(GetResourceString(284 + static_cast<int>(line)),
                                  {config.Limits[first], config.Limits[first + 1], config.Limits[first + 2]}),
                           builder.Page.CentrePos);
        writer.NewLine();
    }
    CloseBox(builder, writer, top, kOlderBoxLift);
    // Three framed note blocks, each a heading text followed by a memo text.
    PrintNoteBlock(builder, writer, 287, 463, kOlderBoxLift);
    PrintNoteBlock(builder, writer, 288, 464, kOlderBoxLift);
    PrintNoteBlock(builder, writer, 289, 465, kOlderBoxLift);
    return writer.YPos();
}

double PrintM1Config(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    const TAMUConfig config = builder.Context().Study().GetAMUConfig();
    const LabelValues left = {
        {GetResourceString(347), OnOff(config.Display)},
        {GetResourceString(352), HardwareFirmware(config)},
    };
    const LabelValues right = {
        {GetResourceString(343), PressureText(config.MaxPressure)},
        {GetResourceString(354), ProgramVersion()},
    };
    PrintSettingsBlock(builder, writer, left, right, kNewerBoxLift);
    PrintScheduleBlock(builder, writer, config, Model::First, kNewerBoxLift);
    PrintNoteBlock(builder, writer, 287, 463, kNewerBoxLift);
    PrintNoteBlock(builder, writer, 293, 466, kNewerBoxLift);
    return writer.YPos();
}

double PrintM2Config(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    ReportContext& context = builder.Context();
    const TAMUConfig config = context.Study().GetAMUConfig();
    const LabelValues left = {
        {GetResourceString(341), context.GetMonitorModelText()},
        {GetResourceString(346), OnOff(config.StartKey)},
        {GetResourceString(434), config.FirmwareVersion},
        {GetResourceString(343),
         config.MaxPressure == 0 ? std::string("---") : Format("%d", {config.MaxPressure})},
    };
    const LabelValues right = {
        {GetResourceString(347), OnOff(config.Display)},
        {GetResourceString(354), ProgramVersion()},
    };
    PrintSettingsBlock(builder, writer, left, right, kNewerBoxLift);
    PrintScheduleBlock(builder, writer, config, Model::Second, kNewerBoxLift);

    writer.NewLine();
    const double top = builder.PrintHeading(writer, 293);
    writer.SetBold(true);
    writer.PrintLeft(GetResourceString(294), builder.Page.LeftTextPos);
    writer.SetBold(false);
    writer.NewLine();
    builder.PrintMemo(writer, 467);
    // The diagnostics line appears only when text 1 equals ServiceLanguageName, that is, only
    // under that language's texts.
    if (GetResourceString(1) == ServiceLanguageName) {
        const std::string line = DiagnosticsLine(context.Study().GetDiagnostics());
        writer.SetFontSize(kDiagnosticsSize);
        writer.PrintLeft(line, builder.Page.LeftTextPos);
        // Back to the body size so that the rest of the page prints as usual.
        writer.SetFontSize(builder.Font.Body.Size);
        writer.NewLine();
    }
    CloseBox(builder, writer, top, kNewerBoxLift);
    return writer.YPos();
}

double PrintMonitorConfigPage(TReportBuilder& builder, ReportWriter& writer) {
    // Each known kind gets its own layout; any other kind falls to the default branch.
    switch (builder.Context().Study().GetMonitorKind()) {
        case TMonitorKind::Kestrelbox:
            return PrintKestrelboxConfig(builder, writer);
        case TMonitorKind::Merlo1:
            return PrintM1Config(builder, writer);
        case TMonitorKind::Merlo2:
            return PrintM2Config(builder, writer);
        default:
            // No configuration record: the section keeps its page frame and nothing else.
            builder.StartSection(writer);
            // Callers get 0 here rather than a position on the page.
            return 0;
    }
}

}  // namespace quelvin
