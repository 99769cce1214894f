/*
 * Turns the current test of a study file into statistics rows and the tables built from them.
 * Calculate reads each reading once through a reader callback that sets its period flags. It keeps
 * only valid readings as rows, with their minutes beside them, and counts all readings per
 * category; no member changes until the loop ends, so a reading that raises leaves the object as
 * it was. The summary and load tables are built on first request and marked stale by each
 * Calculate. Window queries, AASI and histograms work on the rows, and window success reuses the
 * stored reading minutes while the decoded readings are unchanged.
 */
#include "core/stats/Statistics.h"

#include "core/stats/BPFormulas.h"
#include "core/stats/StudyThresholds.h"
#include "core/studyfile/DecodedReadings.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/studyfile/QuelvinProFileQueries.h"
#include "core/text/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace quelvin {

namespace {

// Bit of each category in category order, so a row belongs to category c when its flags include
// kCategoryFlags[c]. Every row carries sfAll, since Calculate starts each reading's flags there.
constexpr std::array<uint8_t, StatCategoryCount> kCategoryFlags = {sfAll, sfAwake, sfAsleep, sfFirstHour};

bool ValidVariable(int variable) {
    return variable >= 0 && variable < StatVariableCount;
}
bool ValidCategory(int category) {
    return category >= 0 && category < StatCategoryCount;
}

// Whole minutes of a date-time, after rounding to whole milliseconds.
int64_t MinuteOf(TDateTime value) {
    // Rounds to whole milliseconds before dividing, so a time a hair below a minute boundary
    // through floating error still lands in that minute; non-finite or huge values saturate at the
    // int64 limits instead of overflowing the cast.
    const double ms = std::nearbyint(value * static_cast<double>(MSecsPerDay));
    if (!std::isfinite(ms)) return value > 0 ? INT64_MAX : INT64_MIN;
    if (ms >= 9.2e18) return INT64_MAX;
    if (ms <= -9.2e18) return INT64_MIN;
    const auto whole = static_cast<int64_t>(ms);
    // Floor division, so times before the epoch fall into the minute that starts at or before
    // them: -1 ms gives -((1 + 59999) / 60000) = -1, while 90000 ms gives 1.
    return whole >= 0 ? whole / 60000 : -((-whole + 59999) / 60000);
}

// Sums and extremes of one cell, then mean and SD over a second pass.
struct Accumulator {
    // Integer sum, so the mean carries no rounding until FinishMean divides once.
    int64_t sum = 0;
    // Starts as the empty record (Max -1, Min 10000), which the first Add of a value within 0 ..
    // 9999 replaces.
    TStatValues values;

    void Add(int32_t v, TDateTime time) {
        sum += v;
        // Strict comparisons keep the time of the first occurrence of a tied extreme in row order:
        // for 130, 135, 135 the max time is the second row's.
        if (values.Max < v) {
            values.Max = v;
            values.MaxTime = time;
        }
        if (v < values.Min) {
            values.Min = v;
            values.MinTime = time;
        }
        ++values.Count;
    }
    void FinishMean() {
        // An empty cell keeps Mean 0 rather than dividing by zero.
        if (values.Count > 0) values.Mean = static_cast<double>(sum) / values.Count;
    }
};

void FinishSD(TStatValues& values, long double squares) {
    // Sample SD, dividing by Count - 1; one reading or none gives 0. For 120, 130, 140 the squares
    // about mean 130 total 200, and sqrt(200 / 2) = 10.
    values.SD = values.Count > 1 ? static_cast<double>(std::sqrt(squares / (values.Count - 1))) : 0.0;
}

int32_t Percent(int64_t part, int64_t whole) {
    // A whole of 0 gives 0, as for a category with no readings; 3 of 4 gives 75.
    return whole > 0 ? static_cast<int32_t>(
                           RoundHalfEven(static_cast<double>(part) * 100.0 / static_cast<double>(whole)))
                     : 0;
}

// A row's five values in variable order, taken once per row by the passes that want all of them.
std::array<int32_t, StatVariableCount> ValuesOf(const TStatRow& row) {
    // Order must match svSys .. svPP, because ComputeSummary and GetWindowSummary index their
    // cells by this position.
    return {row.Sys, row.Dia, row.HR, row.MAP, row.PP};
}

int BinOf(int32_t value, int width) {
    const int32_t bin = (value - 1) / width;  // truncates toward zero, as the report's bins always did
    // Clamped so out-of-range values pile into the end bins: with width 10, 135 gives 134 / 10 =
    // bin 13 (131 .. 140), 0 gives -1 / 10 = bin 0, and 2001 and above land in bin 200.
    return static_cast<int>(std::clamp<int32_t>(bin, 0, THistogramData::BinCount - 1));
}

}  // namespace

int32_t StatValueOf(const TStatRow& row, int variable) {
    switch (variable) {
        case svSys:
            return row.Sys;
        case svDia:
            return row.Dia;
        case svHR:
            return row.HR;
        case svMAP:
            return row.MAP;
        case svPP:
            return row.PP;
        default:
            // Unknown variables give 0 rather than failing.
            return 0;
    }
}

ReadingPeriods StudyReadingPeriods(TQuelvinProFile& study) {
    ReadingPeriods periods;
    // Both functions capture the study by reference, so the returned periods must not be called
    // after the study is gone; each call asks the study afresh.
    periods.IsAwake = [&study](int32_t n) { return study.IsReadingAwake(n); };
    periods.IsFirstHour = [&study](int32_t n) { return study.IsFirstHourReading(n); };
    return periods;
}

TStatistics::TStatistics(TQuelvinProFile* study, TConfigFile* settings) {
    // With a null study or settings Calculate returns early and the object keeps its default,
    // empty members.
    Calculate(study, settings);
}

TStatistics::TStatistics(TQuelvinProFile* study, TConfigFile* settings, const ReadingPeriods& periods) {
    Calculate(study, settings, periods);
}

int32_t TStatistics::Calculate(TQuelvinProFile* study, TConfigFile* settings) {
    if (study == nullptr || settings == nullptr) return 0;
    // The test cannot change during the calculation: the first hour and the period starts are read once, at
    // the first reading, where the study's own queries would read them first, and each reading is read once.
    // The answers are those of IsFirstHourReading and IsReadingAwake, which read all of them per reading.
    std::optional<FirstHourRule> firstHour;
    std::optional<AwakeRule> awake;
    // Fetched inside the callback, so a test with no readings never asks for the first hour or the
    // period starts; the optionals keep the first answers for every later reading.
    return Calculate(*study, *settings, [&](const TDecodedReadings& readings, int32_t n, uint8_t& flags) {
        if (!firstHour) firstHour = study->GetFirstHour();
        const TBPRec rec = study->ReadReading(readings, n);
        if (firstHour->Contains(rec)) flags |= sfFirstHour;
        if (!awake) awake.emplace(study->GetPeriodStarts());
        // Each reading ends up awake or asleep, never both and never neither.
        flags |= awake->IsAwake(rec) ? sfAwake : sfAsleep;
        return rec;
    });
}

int32_t TStatistics::Calculate(TQuelvinProFile* study, TConfigFile* settings, const ReadingPeriods& periods) {
    if (study == nullptr || settings == nullptr) return 0;
    return Calculate(*study, *settings, [&](const TDecodedReadings& readings, int32_t n, uint8_t& flags) {
        // An unassigned IsFirstHour adds no flag; an unassigned IsAwake makes every reading
        // asleep.
        if (periods.IsFirstHour && periods.IsFirstHour(n)) flags |= sfFirstHour;
        flags |= (periods.IsAwake && periods.IsAwake(n)) ? sfAwake : sfAsleep;
        return study->ReadReading(readings, n);
    });
}

int32_t TStatistics::Calculate(TQuelvinProFile& study, TConfigFile& settings, const ReadFlagged& read) {
    // One look at each file for the whole run, and every value from one version of each.
    const IniSnapshot studyLook = study.Snapshot();
    const IniSnapshot settingsLook = settings.Snapshot();
    int32_t awakeSys = 0, awakeDia = 0, asleepSys = 0, asleepDia = 0;
    // Thresholds are chosen before any reading is read and committed together with the rows below.
    const bool fromSettings = GetStudyThresholds(study, settings, awakeSys, awakeDia, asleepSys, asleepDia);

    // Built aside, so that a reading that cannot be read leaves the object as it was.
    std::vector<TStatRow> rows;
    std::array<int32_t, StatCategoryCount> counts{};
    // Each reading decoded once for every calculation until the file changes.
    const std::shared_ptr<const TDecodedReadings> readings = study.DecodedReadings();
    // No decoded readings, or a negative count, gives no iterations and commits an empty result.
    const int32_t readingCount = readings ? std::max(readings->Count, 0) : 0;
    // A count is input: a damaged one raises at its first missing reading, not on reserving room for it. The
    // readings stored are what the file holds.
    const std::size_t reserved =
        readings ? std::min(static_cast<std::size_t>(readingCount), readings->Stored.size()) : 0;
    rows.reserve(reserved);
    // Each reading's time converted once here, rather than once per window by every window's pass.
    std::vector<int64_t> rowMinutes;
    rowMinutes.reserve(reserved);
    std::vector<ReadingMinute> readingMinutes;
    readingMinutes.reserve(reserved);
    // Stays true only while every reading so far decoded as Readable; once one does not, the
    // cached reading minutes are dropped below.
    bool plain = true;
    for (int32_t n = 1; n <= readingCount; ++n) {
        uint8_t flags = sfAll;
        const TDecodedReading* decoded = readings->Find(n);
        plain = plain && decoded != nullptr && decoded->Read == TDecodedReading::State::Readable;
        const TBPRec rec = read(*readings, n, flags);
        // Counts every reading, valid or not, into each category its flags name; these are the
        // denominators of the success percents.
        for (int c = 0; c < StatCategoryCount; ++c)
            if (flags & kCategoryFlags[static_cast<std::size_t>(c)]) ++counts[static_cast<std::size_t>(c)];
        const TDateTime time =
            TQuelvinProFile::EncodeReadingTime(rec.Year, rec.Month, rec.Day, rec.Hour, rec.Minute);
        const int64_t minute = MinuteOf(time);
        const bool valid = IsValidReading(rec);
        // Recorded before the validity test, so invalid readings still count toward window
        // success.
        readingMinutes.push_back({minute, valid});
        // Invalid readings stop here: they form no row and add nothing to the summary, loads,
        // windows or histograms.
        if (!valid) continue;
        TStatRow row;
        row.Sys = rec.Sys;
        row.Dia = rec.Dia;
        row.HR = rec.HR;
        row.MAP = rec.MAP;
        // PP is derived from Sys and Dia with CalcPP rather than taken from the record.
        row.PP = CalcPP(row.Sys, row.Dia);
        row.Flags = flags;
        row.Time = time;
        rows.push_back(row);
        rowMinutes.push_back(minute);
    }
    // Not plain: an empty list, with minutesOf_ left reset below, makes GetWindowSuccess read the
    // study again.
    if (!plain) readingMinutes.clear();

    // Commit point: nothing above touched a member, so an exception from read leaves the previous
    // results in place.
    rows_ = std::move(rows);
    // Checked on the minutes actually kept, so invalid readings out of order do not matter;
    // WindowRows uses binary search only when this holds.
    rowMinutesAscending_ = std::is_sorted(rowMinutes.begin(), rowMinutes.end());
    rowMinutes_ = std::move(rowMinutes);
    readingMinutes_ = std::move(readingMinutes);
    minutesOf_.reset();
    // Names the decoded readings without owning them; GetWindowSuccess compares it with the
    // study's current readings to decide whether the cached minutes still apply.
    if (plain) minutesOf_ = readings;
    readingCounts_ = counts;
    awakeSysThresh_ = awakeSys;
    awakeDiaThresh_ = awakeDia;
    asleepSysThresh_ = asleepSys;
    asleepDiaThresh_ = asleepDia;
    thresholdsFromSettings_ = fromSettings;
    // Both tables are stale now; the next GetSummary or GetLoad rebuilds them from the new rows.
    summaryComputed_ = false;
    loadsComputed_ = false;
    return RowCount();
}

void TStatistics::ComputeSummary() {
    // Indexed [variable][category]. A row adds to every category whose flag it carries, so an
    // awake first-hour row counts in All, Awake and FirstHour.
    std::array<std::array<Accumulator, StatCategoryCount>, StatVariableCount> cells{};
    for (const TStatRow& row : rows_) {
        const auto values = ValuesOf(row);
        for (std::size_t c = 0; c < StatCategoryCount; ++c)
            if (row.Flags & kCategoryFlags[c])
                for (std::size_t v = 0; v < StatVariableCount; ++v) cells[v][c].Add(values[v], row.Time);
    }
    for (auto& variable : cells)
        for (Accumulator& cell : variable) cell.FinishMean();

    // Second pass sums squared deviations about the finished means, avoiding the cancellation a
    // one-pass sum of squares suffers; long double gives headroom.
    std::array<std::array<long double, StatCategoryCount>, StatVariableCount> squares{};
    for (const TStatRow& row : rows_) {
        const auto values = ValuesOf(row);
        for (std::size_t c = 0; c < StatCategoryCount; ++c)
            if (row.Flags & kCategoryFlags[c])
                for (std::size_t v = 0; v < StatVariableCount; ++v) {
                    const long double d = values[v] - cells[v][c].values.Mean;
                    squares[v][c] += d * d;
                }
    }
    for (std::size_t v = 0; v < StatVariableCount; ++v)
        for (std::size_t c = 0; c < StatCategoryCount; ++c) {
            FinishSD(cells[v][c].values, squares[v][c]);
            summary_[v][c] = cells[v][c].values;
        }
    summaryComputed_ = true;
}

int32_t TStatistics::AwakeThreshold(int variable) const {
    // Only Sys and Dia have thresholds; other variables give 0.
    return variable == svSys ? awakeSysThresh_ : variable == svDia ? awakeDiaThresh_ : 0;
}

int32_t TStatistics::AsleepThreshold(int variable) const {
    return variable == svSys ? asleepSysThresh_ : variable == svDia ? asleepDiaThresh_ : 0;
}

int32_t TStatistics::RowThreshold(const TStatRow& row, int variable) const {
    // Any row without sfAwake uses the asleep thresholds.
    return (row.Flags & sfAwake) ? AwakeThreshold(variable) : AsleepThreshold(variable);
}

void TStatistics::ComputeLoads() {
    // Indexed [variable][category] with svSys 0 and svDia 1, hence two rows.
    std::array<std::array<int64_t, StatCategoryCount>, 2> above{};
    std::array<std::array<int64_t, StatCategoryCount>, 2> counts{};
    for (const TStatRow& row : rows_)
        for (std::size_t c = 0; c < StatCategoryCount; ++c)
            if (row.Flags & kCategoryFlags[c])
                for (int v : {svSys, svDia}) {
                    const auto vi = static_cast<std::size_t>(v);
                    ++counts[vi][c];
                    // Only strictly above counts: with threshold 135, readings 140, 130, 136 and
                    // 135 give 2 of 4, a load of 50. Each row uses its own period's threshold,
                    // whichever category is being filled.
                    if (StatValueOf(row, v) > RowThreshold(row, v)) ++above[vi][c];
                }
    for (std::size_t v = 0; v < 2; ++v)
        for (std::size_t c = 0; c < StatCategoryCount; ++c)
            loads_[v][c] = TLoadRec{Percent(above[v][c], counts[v][c]), static_cast<int32_t>(counts[v][c])};
    loadsComputed_ = true;
}

void TStatistics::GetSummary(int variable, int category, TStatValues& values) {
    // Cleared first, so a rejected argument returns the empty record.
    values = TStatValues{};
    if (!ValidVariable(variable) || !ValidCategory(category)) return;
    if (!summaryComputed_) ComputeSummary();
    values = summary_[static_cast<std::size_t>(variable)][static_cast<std::size_t>(category)];
}

void TStatistics::GetLoad(int variable, int category, TLoadRec& load) {
    load = TLoadRec{};
    if ((variable != svSys && variable != svDia) || !ValidCategory(category)) return;
    if (!loadsComputed_) ComputeLoads();
    load = loads_[static_cast<std::size_t>(variable)][static_cast<std::size_t>(category)];
}

double TStatistics::GetSysDipPercent() {
    TStatValues awake, asleep;
    GetSummary(svSys, scAwake, awake);
    GetSummary(svSys, scAsleep, asleep);
    // Awake 140 and asleep 119 give 21 * 100 / 140 = 15; an asleep mean above the awake one gives
    // a negative dip.
    return awake.Mean > 0 ? (awake.Mean - asleep.Mean) * 100 / awake.Mean : 0;
}

double TStatistics::GetDiaDipPercent() {
    TStatValues awake, asleep;
    GetSummary(svDia, scAwake, awake);
    GetSummary(svDia, scAsleep, asleep);
    return awake.Mean > 0 ? (awake.Mean - asleep.Mean) * 100 / awake.Mean : 0;
}

int32_t TStatistics::GetCategoryReadingCount(int category) const {
    return ValidCategory(category) ? readingCounts_[static_cast<std::size_t>(category)] : 0;
}

int32_t TStatistics::GetCategoryValidCount(int category) {
    TStatValues sys;
    GetSummary(svSys, category, sys);
    // Every row adds to each variable of its categories, so the Sys count is the category's row
    // count, that is, its valid readings.
    return sys.Count;
}

int32_t TStatistics::GetCategorySuccessPercent(int category) {
    // Valid rows against all readings of the category: 45 valid of 50 gives 90.
    return Percent(GetCategoryValidCount(category), GetCategoryReadingCount(category));
}

bool TStatistics::GetRow(int32_t index, TStatRow& row) const {
    if (index < 0 || index >= RowCount()) {
        row = TStatRow{};
        return false;
    }
    row = rows_[static_cast<std::size_t>(index)];
    return true;
}

int32_t TStatistics::CountRowsWithFlags(uint8_t mask) const {
    // All bits of the mask must be set; a mask of 0 counts every row.
    return static_cast<int32_t>(std::count_if(
        rows_.begin(), rows_.end(), [mask](const TStatRow& r) { return (r.Flags & mask) == mask; }));
}

int32_t TStatistics::CountAwakeRows(int category) const {
    if (!ValidCategory(category)) return 0;
    // For scFirstHour this counts the awake rows of the first hour; for scAll, all awake rows.
    return CountRowsWithFlags(
        static_cast<uint8_t>(kCategoryFlags[static_cast<std::size_t>(category)] | sfAwake));
}

int32_t TStatistics::CountAsleepRows(int category) const {
    if (!ValidCategory(category)) return 0;
    return CountRowsWithFlags(
        static_cast<uint8_t>(kCategoryFlags[static_cast<std::size_t>(category)] | sfAsleep));
}

int32_t TStatistics::GetThreshold(int variable, int category) const {
    // The first hour uses the awake thresholds; scAll and unknown categories give 0.
    if (category == scAwake || category == scFirstHour) return AwakeThreshold(variable);
    if (category == scAsleep) return AsleepThreshold(variable);
    return 0;
}

namespace {

// A window's ends in whole minutes, worked out once for a pass over the rows rather than for each row.
struct MinuteWindow {
    explicit MinuteWindow(const TTimeWindow& window)
        : start(MinuteOf(window.Start)), stop(MinuteOf(window.Stop)) {}
    bool Contains(int64_t minute) const { return start <= minute && minute <= stop; }
    int64_t start, stop;
};

}  // namespace

std::pair<std::size_t, std::size_t> TStatistics::WindowRows(int64_t startMinute, int64_t stopMinute) const {
    // Unsorted minutes or a reversed window give the whole range; a reversed window then matches
    // nothing in Contains, and unsorted rows are filtered one by one.
    if (!rowMinutesAscending_ || stopMinute < startMinute) return {0, rowMinutes_.size()};
    const auto first = std::lower_bound(rowMinutes_.begin(), rowMinutes_.end(), startMinute);
    // Searching from first keeps the pair ordered: minutes 10, 20, 20, 30 with window 20 .. 25
    // give [1, 3).
    const auto last = std::upper_bound(first, rowMinutes_.end(), stopMinute);
    return {static_cast<std::size_t>(first - rowMinutes_.begin()),
            static_cast<std::size_t>(last - rowMinutes_.begin())};
}

bool TStatistics::RowInWindow(const TStatRow& row, const TTimeWindow& window) {
    // Converts the row's own time on each call, so it needs no rowMinutes_.
    return MinuteWindow(window).Contains(MinuteOf(row.Time));
}

void TStatistics::GetWindowSummary(const TTimeWindow& window,
                                   std::array<TStatValues, StatVariableCount>& values) const {
    const MinuteWindow inside(window);
    const auto range = WindowRows(inside.start, inside.stop);
    std::array<Accumulator, StatVariableCount> cells{};
    for (std::size_t i = range.first; i < range.second; ++i)
        if (inside.Contains(rowMinutes_[i])) {
            const auto rowValues = ValuesOf(rows_[i]);
            for (std::size_t v = 0; v < StatVariableCount; ++v) cells[v].Add(rowValues[v], rows_[i].Time);
        }
    for (Accumulator& cell : cells) cell.FinishMean();
    // Same two-pass mean then SD as ComputeSummary, over the window's rows with one cell per
    // variable.
    std::array<long double, StatVariableCount> squares{};
    for (std::size_t i = range.first; i < range.second; ++i)
        if (inside.Contains(rowMinutes_[i])) {
            const auto rowValues = ValuesOf(rows_[i]);
            for (std::size_t v = 0; v < StatVariableCount; ++v) {
                const long double d = rowValues[v] - cells[v].values.Mean;
                squares[v] += d * d;
            }
        }
    for (std::size_t v = 0; v < StatVariableCount; ++v) {
        FinishSD(cells[v].values, squares[v]);
        values[v] = cells[v].values;
    }
}

void TStatistics::GetWindowLoads(const TTimeWindow& window, std::array<TLoadRec, 2>& loads) const {
    const MinuteWindow inside(window);
    const auto range = WindowRows(inside.start, inside.stop);
    std::array<int64_t, 2> above{}, counts{};
    for (std::size_t i = range.first; i < range.second; ++i)
        if (inside.Contains(rowMinutes_[i]))
            for (int v : {svSys, svDia}) {
                const auto vi = static_cast<std::size_t>(v);
                ++counts[vi];
                // Same strict test and per-row threshold as ComputeLoads.
                if (StatValueOf(rows_[i], v) > RowThreshold(rows_[i], v)) ++above[vi];
            }
    for (std::size_t v = 0; v < 2; ++v)
        loads[v] = TLoadRec{Percent(above[v], counts[v]), static_cast<int32_t>(counts[v])};
}

void TStatistics::GetWindowSuccess(const TTimeWindow& window, TQuelvinProFile* study, int32_t& readingCount,
                                   int32_t& validCount, int32_t& percent) const {
    // Zeroed first, so an early return reports an empty window.
    readingCount = 0;
    validCount = 0;
    percent = 0;
    if (study == nullptr) return;
    // Held for the rest of the call, as in Calculate.
    const IniSnapshot look = study->Snapshot();
    const std::shared_ptr<const TDecodedReadings> readings = study->DecodedReadings();
    if (!readings) return;
    const MinuteWindow inside(window);
    // The readings the rows came from, each read plainly: their minutes are at hand.
    if (!minutesOf_.owner_before(readings) && !readings.owner_before(minutesOf_)) {
        for (const ReadingMinute& reading : readingMinutes_)
            if (inside.Contains(reading.Minute)) {
                ++readingCount;
                if (reading.Valid) ++validCount;
            }
        percent = Percent(validCount, readingCount);
        return;
    }
    const int32_t count = std::max(readings->Count, 0);
    // Reads every reading of the current test again, valid or not, so this path can raise.
    for (int32_t n = 1; n <= count; ++n) {
        const TBPRec rec = study->ReadReading(*readings, n);
        const int64_t t =
            MinuteOf(TQuelvinProFile::EncodeReadingTime(rec.Year, rec.Month, rec.Day, rec.Hour, rec.Minute));
        if (!inside.Contains(t)) continue;
        ++readingCount;
        if (IsValidReading(rec)) ++validCount;
    }
    percent = Percent(validCount, readingCount);
}

void TStatistics::GetAASI(const TTimeWindow& window, long double& aasi) const {
    const MinuteWindow inside(window);
    const auto range = WindowRows(inside.start, inside.stop);
    // The window's Sys and Dia means, as GetWindowSummary works them out, without its other cells.
    int64_t sysSum = 0, diaSum = 0, count = 0;
    for (std::size_t i = range.first; i < range.second; ++i)
        if (inside.Contains(rowMinutes_[i])) {
            sysSum += rows_[i].Sys;
            diaSum += rows_[i].Dia;
            ++count;
        }
    // An empty window gives means 0, and with nothing summed below the AASI is 0.
    const auto meanOf = [count](int64_t sum) {
        return count > 0 ? static_cast<double>(sum) / static_cast<double>(count) : 0.0;
    };
    const long double sysMean = meanOf(sysSum), diaMean = meanOf(diaSum);
    long double products = 0, squares = 0;
    for (std::size_t i = range.first; i < range.second; ++i)
        if (inside.Contains(rowMinutes_[i])) {
            const long double dS = rows_[i].Sys - sysMean, dD = rows_[i].Dia - diaMean;
            products += dS * dD;
            squares += dS * dS;
        }
    // products / squares is the slope of Dia on Sys: Sys 120, 130, 140 with Dia 80, 85, 90 give
    // 100 / 200 = 0.5 and an AASI of 0.5. No rows or a constant Sys give 0.
    aasi = squares > 0 ? 1 - products / squares : 0;
}

void TStatistics::GetHistograms(int binWidth, THistogramData& data) const {
    // Widths below 5 are raised to 5.
    const int w = std::max(binWidth, 5);
    data = THistogramData{};
    // Min starts at 1000 and Max at 0, so with no rows they stay there.
    data.Min.fill(1000);
    auto& h = data.Histograms;
    for (const TStatRow& row : rows_) {
        // RPP times ten, rounded to a whole number, so it bins and tracks like the integer
        // variables.
        const auto rpp10 = static_cast<int32_t>(RoundHalfEven(CalcRPP(row.Sys, row.HR) * 10));
        // Histogram index: 0 Sys awake, 1 Dia awake, 2 Sys asleep, 3 Dia asleep, 4 Sys, 5 Dia, 6
        // HR, 7 MAP, 8 RPP x 10, 9 PP; the first four take only their period's rows.
        ++h[9][static_cast<std::size_t>(BinOf(row.PP, w))];
        ++h[8][static_cast<std::size_t>(BinOf(rpp10, w))];
        ++h[6][static_cast<std::size_t>(BinOf(row.HR, w))];
        ++h[7][static_cast<std::size_t>(BinOf(row.MAP, w))];
        ++h[4][static_cast<std::size_t>(BinOf(row.Sys, w))];
        ++h[5][static_cast<std::size_t>(BinOf(row.Dia, w))];
        // Awake is checked first; a row with neither flag enters only histograms 4 to 9 and is
        // left out of Total.
        if (row.Flags & sfAwake) {
            ++h[0][static_cast<std::size_t>(BinOf(row.Sys, w))];
            ++h[1][static_cast<std::size_t>(BinOf(row.Dia, w))];
            ++data.AwakeCount;
            // Strictly above, as in the loads, against the thresholds stored by Calculate.
            if (row.Sys > awakeSysThresh_) ++data.AwakeSysAbove;
            if (row.Dia > awakeDiaThresh_) ++data.AwakeDiaAbove;
        } else if (row.Flags & sfAsleep) {
            ++h[2][static_cast<std::size_t>(BinOf(row.Sys, w))];
            ++h[3][static_cast<std::size_t>(BinOf(row.Dia, w))];
            ++data.AsleepCount;
            if (row.Sys > asleepSysThresh_) ++data.AsleepSysAbove;
            if (row.Dia > asleepDiaThresh_) ++data.AsleepDiaAbove;
        }
        // The order Sys, Dia, MAP, HR, PP, RPP x 10 differs from the histogram order; Min, Max and
        // the axis ends follow this one.
        const std::array<int32_t, 6> tracked = {row.Sys, row.Dia, row.MAP, row.HR, row.PP, rpp10};
        for (std::size_t i = 0; i < tracked.size(); ++i) {
            data.Min[i] = std::min(data.Min[i], tracked[i]);
            data.Max[i] = std::max(data.Max[i], tracked[i]);
        }
    }
    // Counts only rows carrying an awake or asleep flag.
    data.Total = data.AwakeCount + data.AsleepCount;
    for (std::size_t i = 0; i < data.Min.size(); ++i) {
        data.AxisMin[i] = RoundToMultiple(data.Min[i], -10);
        data.AxisMax[i] = RoundToMultiple(data.Max[i], 10);
    }
}

}  // namespace quelvin
