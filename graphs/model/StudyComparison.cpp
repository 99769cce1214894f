/*
 * Builds the comparison table of two study files: three summary rows (24 hours, awake, asleep) and
 * one row per hour, with rows ordered from a start hour. In double mode each cell holds three
 * lines, the first study, the comparison and their difference, with "---" wherever one side has no
 * readings. BuildStudyComparison also stores both studies' hourly averages in slots placed on a
 * fixed day. ApplyStudyComparison then copies those slots into a time graph, so it needs a table
 * from a prior build.
 */
#include "graphs/model/StudyComparison.h"

#include "core/runtime/ResourceDLL.h"
#include "core/stats/HourlyAverages.h"
#include "core/stats/Statistics.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"

#include <exception>

namespace quelvin {

namespace {

enum : int {
    kTextDouble = 330,
    kTextSingle = 331,
    kTextRowDates = 387,
    kTextTitleBoth = 388,
    kTextTitleStudy = 389,
    kTextTitleDifference = 390,
    kTextAwake = 391,
    kTextAsleep = 392,
    kText24Hours = 393,
    kTextDateFormat = 153,
};

constexpr const char* kInt = "%d";
constexpr const char* kInt3 = "%d\r%d\r%d";
constexpr const char* kIntOnlyA = "%d\r---\r---";
constexpr const char* kIntOnlyB = "---\r%d\r---";
constexpr const char* kReal = "%.1f";
constexpr const char* kReal3 = "%.1f\r%.1f\r%.1f";
constexpr const char* kRealOnlyA = "%.1f\r---\r---";
constexpr const char* kRealOnlyB = "---\r%.1f\r---";

// A begin that cannot be read counts as 0, as the start hour does.
TDateTime TestBegin(TQuelvinProFile& study) {
    try {
        return study.GetTestBeginDate();
    } catch (const std::exception&) {
        return 0;
    }
}

// If DecodeTime fails, the start hour is 0.
int BeginHour(TDateTime begin) {
    uint16_t hour = 0, minute = 0, second = 0, msec = 0;
    return DecodeTime(begin, hour, minute, second, msec) ? hour : 0;
}

int32_t RoundedMean(TStatistics& statistics, int variable, int category) {
    TStatValues values;
    statistics.GetSummary(variable, category, values);
    // Rounds half to even, so a mean of 120.5 gives 120 and 121.5 gives 122.
    return static_cast<int32_t>(RoundHalfEven(values.Mean));
}

// The integer columns 2 to 6 of an hour row, in column order.
std::array<int32_t, 5> HourColumns(const THourlyBin& bin) {
    return {bin.Sys, bin.Dia, bin.HR, bin.MAP, bin.PP};
}

void FillSummaryRows(TStudyComparison& table, TStatistics& statsA, TStatistics& statsB,
                     const std::string& rowDates) {
    // Summary rows 1 to 3 take these categories in this order.
    static constexpr std::array<int, 3> kCategories = {scAll, scAwake, scAsleep};
    static constexpr std::array<int, 3> kLabels = {kText24Hours, kTextAwake, kTextAsleep};
    static constexpr std::array<int, 4> kVariables = {svSys, svDia, svHR, svMAP};
    for (std::size_t i = 0; i < kCategories.size(); ++i) {
        auto& row = table.Cells[i + 1];
        row[0] = GetResourceString(kLabels[i]);
        const int category = kCategories[i];
        const int32_t countA = statsA.GetCategoryValidCount(category);
        // Single mode shows the count and four rounded means at one-line height, even when the
        // count is 0.
        if (!table.Double) {
            row[1] = Format(kInt, {countA});
            for (std::size_t v = 0; v < kVariables.size(); ++v)
                row[v + 2] = Format(kInt, {RoundedMean(statsA, kVariables[v], category)});
            table.RowHeights[i + 1] = SingleRowHeight;
            continue;
        }
        const int32_t countB = statsB.GetCategoryValidCount(category);
        // In double mode, a summary row with no valid readings on either side stays empty at its
        // single height.
        if (countA <= 0 || countB <= 0) continue;
        row[1] = rowDates;
        for (std::size_t v = 0; v < kVariables.size(); ++v) {
            const int32_t a = RoundedMean(statsA, kVariables[v], category);
            const int32_t b = RoundedMean(statsB, kVariables[v], category);
            // The difference is computed in 64 bits, so a - b cannot overflow int32.
            row[v + 2] = Format(kInt3, {a, b, int64_t{a} - b});
        }
        table.RowHeights[i + 1] = DoubleRowHeight;
    }
}

// One hour row; false when it stays empty.
bool FillHourRow(std::array<std::string, ComparisonCols>& row, bool both, const THourlyBin& a,
                 const THourlyBin& b, const std::string& rowDates) {
    const auto intsA = HourColumns(a);
    const auto intsB = HourColumns(b);
    if (!both) {
        // Single mode always shows the count. With no readings, the value columns stay blank, but
        // the row still counts as filled.
        row[1] = Format(kInt, {a.Count});
        if (a.Count <= 0) return true;
        for (std::size_t c = 0; c < intsA.size(); ++c) row[c + 2] = Format(kInt, {intsA[c]});
        row[7] = Format(kReal, {a.RPP});
        return true;
    }
    // In double mode, a row is left empty only when neither study has readings in that hour.
    if (a.Count <= 0 && b.Count <= 0) return false;
    row[1] = rowDates;
    for (std::size_t c = 0; c < intsA.size(); ++c) {
        // If only one study has readings, the other line and the difference show "---".
        if (a.Count > 0 && b.Count > 0)
            row[c + 2] = Format(kInt3, {intsA[c], intsB[c], int64_t{intsA[c]} - intsB[c]});
        else if (a.Count > 0)
            row[c + 2] = Format(kIntOnlyA, {intsA[c]});
        else
            row[c + 2] = Format(kIntOnlyB, {intsB[c]});
    }
    if (a.Count > 0 && b.Count > 0)
        row[7] = Format(kReal3, {a.RPP, b.RPP, a.RPP - b.RPP});
    else if (a.Count > 0)
        row[7] = Format(kRealOnlyA, {a.RPP});
    else
        row[7] = Format(kRealOnlyB, {b.RPP});
    return true;
}

void SetSlot(TStudyComparison& table, int study, std::size_t slot, const THourlyBin& bin) {
    auto& values = table.Slots[static_cast<std::size_t>(study)];
    values[agSys][slot] = bin.Sys;
    values[agDia][slot] = bin.Dia;
    values[agHrt][slot] = bin.HR;
    values[agMAP][slot] = bin.MAP;
    values[agPP][slot] = bin.PP;
    // The pressure-rate product is stored as tenths in an integer slot.
    values[agPRP][slot] = HourlyPrpValue(bin.RPP);
}

std::string TitleOf(int mode, const std::string& dateA, const std::string& dateB) {
    switch (mode) {
        case cmBothStudies:
            return Format(GetResourceString(kTextTitleBoth), {dateA, dateB});
        case cmDifference:
            // The difference title names only the comparison's date.
            return Format(GetResourceString(kTextTitleDifference), {dateB});
        default:
            return Format(GetResourceString(kTextTitleStudy), {dateA});
    }
}

}  // namespace

int32_t HourlyPrpValue(long double average) {
    // Example: an average of 12.34 becomes 123.
    return static_cast<int32_t>(RoundHalfEven(static_cast<double>(average * 10)));
}

TDateTime HourlyGraphDay() {
    return EncodeDate(1956, 4, 14);
}

TStudyComparison BuildStudyComparison(TQuelvinProFile& study, TQuelvinProFile& comparison,
                                      TStatistics& statistics, TConfigFile& settings, int mode,
                                      int startHour) {
    // One look at each file for the table, and every value from one version of each.
    const IniSnapshot studyLook = study.Snapshot();
    const IniSnapshot comparisonLook = comparison.Snapshot();
    const IniSnapshot settingsLook = settings.Snapshot();
    TStudyComparison table;
    const TDateTime beginA = TestBegin(study);
    const TDateTime beginB = TestBegin(comparison);
    // A negative startHour takes the hour of the first study's begin. Otherwise the value is
    // wrapped, so 26 becomes 2.
    table.StartHour = startHour < 0 ? BeginHour(beginA) : startHour % 24;
    const std::string dateFormat = GetResourceString(kTextDateFormat);
    table.DateA = FormatDateTime(dateFormat, beginA);
    table.DateB = FormatDateTime(dateFormat, beginB);
    const std::string rowDates = Format(GetResourceString(kTextRowDates), {table.DateA, table.DateB});

    const TDateTime day = HourlyGraphDay();
    table.StartTime = day + table.StartHour / 24.0;
    // The graph spans one day and one extra minute from the start hour.
    table.EndTime = table.StartTime + 1 + 1.0 / (24 * 60);
    for (int k = 0; k < HourlySlots; ++k)
        table.SlotTimes[static_cast<std::size_t>(k)] = day + (table.StartHour + k) / 24.0;

    // Two studies with the same begin, or the hourly-averages mode, give single rows.
    table.Double = mode != cmHourlyAverages && beginA != beginB;
    table.Cells[0][1] = GetResourceString(table.Double ? kTextDouble : kTextSingle);
    const int32_t height = table.Double ? DoubleRowHeight : SingleRowHeight;
    // A row left empty holds one line at most: it never keeps the height of an earlier fill.
    table.RowHeights.fill(SingleRowHeight);
    // The heading row gets height 0.
    table.RowHeights[0] = 0;

    // The comparison's statistics are built here. The first study's statistics come from the
    // caller.
    TStatistics comparisonStatistics(&comparison, &settings);
    FillSummaryRows(table, statistics, comparisonStatistics, rowDates);

    const THourlyAverages averagesA(study);
    const THourlyAverages averagesB(comparison);
    for (int h = 0; h < 24; ++h) {
        // The hour's row position counts from the start hour. With StartHour 8, hour 8 goes to
        // position 0 and hour 7 to position 23.
        const std::size_t k = static_cast<std::size_t>((h - table.StartHour + 24) % 24);
        auto& row = table.Cells[ComparisonFirstHourRow + k];
        row[0] = Format("%d:00 - %d:59", {h, h});
        THourlyBin a, b;
        averagesA.GetAverage(static_cast<uint16_t>(h), 0, 60, a);
        averagesB.GetAverage(static_cast<uint16_t>(h), 0, 60, b);
        // Only a filled row takes the mode's height. An empty row keeps the single height set
        // above.
        if (FillHourRow(row, table.Double, a, b, rowDates))
            table.RowHeights[ComparisonFirstHourRow + k] = height;
        // Slots are written for every hour, with or without readings.
        SetSlot(table, 0, k, a);
        SetSlot(table, 1, k, b);
    }

    table.PlaceholderThresholds = mode == cmDifference;
    table.Title = TitleOf(mode, table.DateA, table.DateB);
    return table;
}

void ApplyStudyComparison(const TStudyComparison& table, TTimeGraph& graph) {
    // The time cursor is reset before the span and the readings change.
    graph.SetTimeCursorStart(0);
    graph.StartTime = table.StartTime;
    graph.EndTime = table.EndTime;
    graph.MinPrs = 0;
    graph.MaxPrs = 200;
    // The reading count is set before the slot times and averages are written by index.
    graph.SetReadingCount(HourlySlots);
    for (int k = 0; k < HourlySlots; ++k) {
        const std::size_t slot = static_cast<std::size_t>(k);
        graph.set_prs_time(k, table.SlotTimes[slot]);
        for (int study = 0; study < 2; ++study) {
            const auto& values = table.Slots[static_cast<std::size_t>(study)];
            // Each slot carries the averages of both studies, index 0 for the study and 1 for the
            // comparison.
            graph.SetAvgSys(study, k, values[agSys][slot]);
            graph.SetAvgDia(study, k, values[agDia][slot]);
            graph.SetAvgHrt(study, k, values[agHrt][slot]);
            graph.SetAvgMap(study, k, values[agMAP][slot]);
            graph.SetAvgPP(study, k, values[agPP][slot]);
            graph.SetAvgPrp(study, k, values[agPRP][slot]);
        }
    }
}

}  // namespace quelvin
