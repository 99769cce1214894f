/*
 * Builds the display strings of the caliper pages. These are the drop-down entries and the name
 * taken back out of them, the mean, maximum and minimum labels of a window, and the times and
 * durations. It also builds one caliper's statistics table, filled from TStatistics' summary,
 * loads and success counts for the window. CaliperTitlePattern rewrites resource text 444 so that
 * the caliper's name leads the table title. CaliperTablePosition lays the tables out two per row.
 */
#include "ui/review/CaliperTexts.h"

#include "core/runtime/ResourceDLL.h"
#include "core/text/CharSet.h"
#include "core/text/Duration.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"

namespace quelvin {

namespace {

constexpr int kTitleNameLength = 20;
// "hh:nn" + " - " + "hh:nn" + ", " is 5 + 3 + 5 + 2 = 15 characters, so the name begins at index
// 15.
constexpr std::size_t kNameStart = 15;  // the 16th character

std::string Clock(TDateTime time) {
    return FormatDateTime("hh:nn", time);
}

}  // namespace

CaliperValueTexts CaliperValues(const std::array<TStatValues, StatVariableCount>& summary) {
    CaliperValueTexts texts;
    // The systolic count decides for every row. A window with diastolic readings but no systolic
    // ones still shows dashes in every row.
    const bool any = summary[svSys].Count >= 1;
    for (int v = 0; v < StatVariableCount; ++v) {
        const TStatValues& values = summary[static_cast<std::size_t>(v)];
        auto& row = texts.Values[static_cast<std::size_t>(v)];
        if (!any) {
            row = {"-", "-", "-"};
            continue;
        }
        row = {Format("%3d", {RoundHalfEven(values.Mean)}), Format("%3d", {values.Max}),
               Format("%3d", {values.Min})};
    }
    // The count is filled in even when every row shows dashes.
    texts.SampleCount = Format("%d", {summary[svSys].Count});
    return texts;
}

std::string CaliperEntryText(const TCalipersRec& caliper) {
    return Clock(caliper.StartTime) + " - " + Clock(caliper.StopTime) + ", " + caliper.Name;
}

std::string CaliperNameOfEntry(std::string_view entry) {
    // A text of 15 characters or fewer, including an entry with an empty name, gives an empty
    // name.
    return entry.size() > kNameStart ? std::string(entry.substr(kNameStart)) : std::string();
}

std::string CaliperTimeText(TDateTime time) {
    return FormatDateTime("hh:nn mm/dd/yyyy", time);
}

std::string CaliperDurationText(TDateTime start, TDateTime stop) {
    uint16_t hours = 0, minutes = 0;
    DurationToHoursMinutes(stop - start, hours, minutes);
    return Format(GetResourceString(513), {hours, minutes});
}

std::string CaliperTitlePattern(std::string_view text444, std::string_view name) {
    // The name is cut to 20 characters before trimming, so blanks that end up at the cut are
    // trimmed too.
    std::string shown = TrimBlanksAndControls(name.substr(0, kTitleNameLength));
    std::string escaped;
    for (char c : shown) {
        escaped += c;
        // The whole pattern later goes through Format, so a single "%" in the name would be read
        // as a format directive.
        if (c == '%') escaped += '%';
    }
    const std::string lead = "\\B" + escaped + "\\b ";
    // Everything before the first "\b " is dropped and the lead takes its place.
    const std::size_t at = text444.find("\\b ");
    if (at == std::string_view::npos) return lead + std::string(text444);
    return lead + std::string(text444.substr(at + 2));
}

StatisticsTableText CaliperTableText(const TStatistics& statistics, TQuelvinProFile& study,
                                     const TCalipersRec& caliper, std::span<const int16_t> xOffsets) {
    StatisticsTableText table;
    const TTimeWindow window{caliper.StartTime, caliper.StopTime};
    std::array<TStatValues, StatVariableCount> summary;
    statistics.GetWindowSummary(window, summary);
    for (int v = 0; v < StatVariableCount; ++v) {
        const TStatValues& values = summary[static_cast<std::size_t>(v)];
        table.Cells[static_cast<std::size_t>(v)] = StatisticsRowCells(values, xOffsets, SdPlacement::AtStart);
    }

    std::array<TLoadRec, 2> loads;
    statistics.GetWindowLoads(window, loads);
    // loads[0] goes with the systolic thresholds and loads[1] with the diastolic ones, each
    // followed by its awake and asleep limits.
    table.Load = Format(GetResourceString(446),
                        {loads[0].Percent, statistics.GetThreshold(svSys, scAwake),
                         statistics.GetThreshold(svSys, scAsleep), loads[1].Percent,
                         statistics.GetThreshold(svDia, scAwake), statistics.GetThreshold(svDia, scAsleep)});

    int32_t readings = 0, valid = 0, percent = 0;
    statistics.GetWindowSuccess(window, &study, readings, valid, percent);
    uint16_t hours = 0, minutes = 0;
    DurationToHoursMinutes(caliper.StopTime - caliper.StartTime, hours, minutes);
    const std::string start = FormatDateTime("hh:mm", caliper.StartTime);
    const std::string stop = FormatDateTime("hh:mm", caliper.StopTime);
    // Each part is padded to two digits, so 1 hour 5 minutes gives "01:05".
    const std::string duration = Format("%2.2d:%2.2d", {hours, minutes});
    // The name-led pattern takes six arguments in this order: start, stop, duration, valid,
    // readings, percent.
    table.Title = Format(CaliperTitlePattern(GetResourceString(444), caliper.Name),
                         {start, stop, duration, valid, readings, percent});
    return table;
}

CaliperTablePlace CaliperTablePosition(int index, int tableWidth, int tableHeight) {
    // For example, with a gap of 16, a width of 300 and a height of 200, table 0 goes at (16, 0),
    // table 1 at (332, 0), table 2 at (16, 216) and table 3 at (332, 216). The first row starts at
    // top 0.
    if (index % 2 == 0) return {kCaliperTableGap, (index / 2) * (tableHeight + kCaliperTableGap)};
    return {tableWidth + 2 * kCaliperTableGap, ((index - 1) / 2) * (tableHeight + kCaliperTableGap)};
}

}  // namespace quelvin
