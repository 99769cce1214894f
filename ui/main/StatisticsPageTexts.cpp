/*
 * Works out the text of every cell and line of the statistics tables from computed statistics and
 * the study's times, touching no widget. StatisticsPageTexts goes over the categories, fills each
 * table's cells through FillCells and StatisticsRowCells, and adds the load line. It then adds the
 * dipping line and, when asked, the AASI line to the 24-hour table, and sets every title last.
 * Texts come from numbered resource strings filled in by Format, and clock times use the "hh:mm"
 * pattern.
 */
#include "ui/main/StatisticsPageTexts.h"

#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/studyfile/StudyFileFormat.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"

namespace quelvin {

namespace {

// These are the alignment codes stored in each cell; StatisticsCellText defaults to 1, the left
// code.
constexpr uint8_t kLeft = 1;
constexpr uint8_t kRight = 2;
constexpr const char* kNoExtreme = "---  (--:--)";
constexpr const char* kClock = "hh:mm";

// A column past the end of the span counts as 0, so a short or empty offset table places cells at
// x 0 rather than reading beyond it.
int32_t Offset(std::span<const int16_t> offsets, std::size_t column) {
    return column < offsets.size() ? offsets[column] : 0;
}

// Only the hour and minute are shown, and seconds and milliseconds are dropped: value 142 at
// 14:05:30 gives "142 (14:05)".
std::string Extreme(int32_t value, TDateTime time) {
    uint16_t hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(time, hour, minute, second, msec);
    return Format("%d (%2.2d:%2.2d)", {value, hour, minute});
}

std::string Clock(TDateTime value) {
    return FormatDateTime(kClock, value);
}

// LineBreaksToBlanks turns a multi-line resource text into one line for the frame's single text
// line.
std::string OneLine(int text) {
    return studyfile::LineBreaksToBlanks(GetResourceString(text));
}

void FillCells(TStatistics& statistics, int category, std::span<const int16_t> offsets,
               StatisticsTableText& table) {
    // Each variable fills one row, always with the offset placement of the standard deviation used
    // on this page.
    for (int variable = 0; variable < StatVariableCount; ++variable) {
        TStatValues values;
        statistics.GetSummary(variable, category, values);
        table.Cells[static_cast<std::size_t>(variable)] =
            StatisticsRowCells(values, offsets, SdPlacement::AtOffset);
    }
}

std::string LoadLine(TStatistics& statistics, int category) {
    TLoadRec sys, dia;
    statistics.GetLoad(svSys, category, sys);
    statistics.GetLoad(svDia, category, dia);
    // The 24-hour line has no threshold of its own, so it shows both the awake and asleep
    // thresholds for systolic and for diastolic pressure; every other category shows its own one
    // threshold for each.
    if (category == scAll)
        return Format(
            GetResourceString(446),
            {sys.Percent, statistics.GetThreshold(svSys, scAwake), statistics.GetThreshold(svSys, scAsleep),
             dia.Percent, statistics.GetThreshold(svDia, scAwake), statistics.GetThreshold(svDia, scAsleep)});
    // This is indexed by category; the entry for the 24-hour category is not read here, because
    // that case has already returned above.
    static constexpr std::array<int, StatCategoryCount> kLoadTexts{446, 448, 449, 479};
    return Format(GetResourceString(kLoadTexts[static_cast<std::size_t>(category)]),
                  {sys.Percent, statistics.GetThreshold(svSys, category), dia.Percent,
                   statistics.GetThreshold(svDia, category)});
}

std::string Title(TStatistics& statistics, TQuelvinProFile& study, int category) {
    const int32_t valid = statistics.GetCategoryValidCount(category);
    const int32_t readings = statistics.GetCategoryReadingCount(category);
    const int32_t percent = statistics.GetCategorySuccessPercent(category);
    // Every title ends with the category's valid count, reading count and success percent; only
    // the time range in front differs.
    switch (category) {
        case scAll: {
            uint16_t hours = 0, minutes = 0;
            study.GetStudyDuration(hours, minutes);
            const std::string begin = Clock(study.GetTestBeginDate());
            const std::string end = Clock(study.GetTestEndDate());
            const std::string duration = Format("%2.2d:%2.2d", {hours, minutes});
            return Format(GetResourceString(444), {begin, end, duration, valid, readings, percent});
        }
        case scAwake:
        case scAsleep: {
            const TAMUConfig config = study.GetAMUConfig();
            const bool awake = category == scAwake;
            // Awake runs from the wake time to the sleep time, and asleep runs the other way
            // round.
            const std::string from = Clock(awake ? config.WakeTime : config.SleepTime);
            const std::string to = Clock(awake ? config.SleepTime : config.WakeTime);
            return Format(GetResourceString(awake ? 450 : 451), {from, to, valid, readings, percent});
        }
        // Any other category, which is the first hour, runs from the first reading to the end of
        // that hour.
        default: {
            const std::string first = Clock(study.GetFirstReadingTime());
            const std::string end = Clock(study.GetFirstHourEnd());
            return Format(GetResourceString(445), {first, end, valid, readings, percent});
        }
    }
}

}  // namespace

std::array<StatisticsCellText, 4> StatisticsRowCells(const TStatValues& values,
                                                     std::span<const int16_t> xOffsets, SdPlacement sd) {
    std::array<StatisticsCellText, 4> row;
    row[0] = {Format("%d", {RoundHalfEven(values.Mean)}), kLeft, 0};
    row[1] = sd == SdPlacement::AtOffset
                 ? StatisticsCellText{Format("+/- %.1f", {values.SD}), kRight, Offset(xOffsets, 1)}
                 : StatisticsCellText{Format("+/- %.1f", {values.SD}), kLeft, 0};
    // With no readings the maximum and minimum have neither value nor time, so both take the
    // placeholder, left-aligned at x 0.
    if (values.Count == 0) {
        row[2] = {kNoExtreme, kLeft, 0};
        row[3] = {kNoExtreme, kLeft, 0};
    } else {
        row[2] = {Extreme(values.Max, values.MaxTime), kRight, Offset(xOffsets, 2)};
        row[3] = {Extreme(values.Min, values.MinTime), kRight, Offset(xOffsets, 3)};
    }
    return row;
}

std::array<StatisticsTableText, StatCategoryCount> StatisticsPageTexts(TStatistics& statistics,
                                                                       TQuelvinProFile& study,
                                                                       std::span<const int16_t> xOffsets,
                                                                       bool showAasi) {
    std::array<StatisticsTableText, StatCategoryCount> tables{};
    for (int category = 0; category < StatCategoryCount; ++category) {
        StatisticsTableText& table = tables[static_cast<std::size_t>(category)];
        FillCells(statistics, category, xOffsets, table);
        table.Load = LoadLine(statistics, category);
    }
    StatisticsTableText& total = tables[scAll];
    // Dipping compares awake with asleep values, so it needs valid readings in both; if either
    // count is zero, text 481 takes the place of the percentages.
    if (statistics.GetCategoryValidCount(scAwake) == 0 || statistics.GetCategoryValidCount(scAsleep) == 0)
        total.Dip = OneLine(481);
    else
        total.Dip = studyfile::LineBreaksToBlanks(
            Format(GetResourceString(447), {statistics.GetSysDipPercent(), statistics.GetDiaDipPercent()}));
    if (showAasi) {
        long double aasi = 0;
        // The AASI is worked out over the whole test, from its begin date to its end date; "%f"
        // prints it with six decimals.
        statistics.GetAASI({study.GetTestBeginDate(), study.GetTestEndDate()}, aasi);
        total.Aasi = Format("%f", {aasi});
    }
    for (int category = 0; category < StatCategoryCount; ++category)
        tables[static_cast<std::size_t>(category)].Title = Title(statistics, study, category);
    return tables;
}

}  // namespace quelvin
