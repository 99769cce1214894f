#pragma once
// `TStatistics`: the numbers shown for one test of a study file. Per category (24 hours, awake, asleep, first
// hour) and variable (Sys, Dia, HR, MAP, PP): mean, SD, extremes with their times and counts; loads above
// threshold; dips; success rates; statistics, loads, success and AASI inside a time window; ten histograms.
// The valid readings are read once into rows; everything else works on the rows.

#include "core/text/DateTime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quelvin {

class TQuelvinProFile;
class TConfigFile;
class TDecodedReadings;
struct TBPRec;

// Variables, in this order everywhere.
enum : int { svSys = 0, svDia = 1, svHR = 2, svMAP = 3, svPP = 4 };
inline constexpr int StatVariableCount = 5;
// Categories and their flags.
enum : int { scAll = 0, scAwake = 1, scAsleep = 2, scFirstHour = 3 };
inline constexpr int StatCategoryCount = 4;
enum : uint8_t { sfAll = 1, sfAwake = 2, sfAsleep = 4, sfFirstHour = 8 };

// One valid reading.
struct TStatRow {
    int32_t Sys = 0, Dia = 0, HR = 0, MAP = 0, PP = 0;
    uint8_t Flags = 0;  // sfAll | (sfAwake or sfAsleep) | maybe sfFirstHour
    TDateTime Time = 0;
};

// The statistics of one variable in one category or window. Empty: Max -1, Min 10000, the rest 0.
struct TStatValues {
    double Mean = 0;
    int32_t Max = -1, Min = 10000;
    TDateTime MaxTime = 0, MinTime = 0;
    double SD = 0;
    int32_t Count = 0;
};

struct TLoadRec {
    int32_t Percent = 0;
    int32_t Count = 0;
};

// Both ends included; compared in whole minutes, the resolution of stored reading times.
struct TTimeWindow {
    TDateTime Start = 0;
    TDateTime Stop = 0;
};

// The report's histograms. Index order of the six tracked values: Sys, Dia, MAP, HR, PP, RPP x 10.
struct THistogramData {
    static constexpr int HistogramCount = 10;  // Sys awake, Dia awake, Sys asleep, Dia asleep, Sys, Dia, HR,
                                               // MAP, RPP x 10, PP
    static constexpr int BinCount = 201;
    std::array<std::array<int32_t, BinCount>, HistogramCount> Histograms{};
    int32_t AwakeSysAbove = 0, AwakeDiaAbove = 0, AsleepSysAbove = 0, AsleepDiaAbove = 0;
    int32_t AwakeCount = 0, AsleepCount = 0, Total = 0;
    std::array<int32_t, 6> Min{}, Max{}, AxisMin{}, AxisMax{};
};

// Which period a reading (1-based number in the current test) falls in; an unassigned function answers false.
struct ReadingPeriods {
    std::function<bool(int32_t n)> IsAwake;
    std::function<bool(int32_t n)> IsFirstHour;
};

// The study's own answers: IsReadingAwake and IsFirstHourReading of its current test, asked afresh for each
// reading. Calculate(study, settings) gives the same answers and reads the test's periods only once.
ReadingPeriods StudyReadingPeriods(TQuelvinProFile& study);

class TStatistics {
public:
    // Empty: no rows, every table empty.
    TStatistics() = default;
    TStatistics(TQuelvinProFile* study, TConfigFile* settings);
    TStatistics(TQuelvinProFile* study, TConfigFile* settings, const ReadingPeriods& periods);

    // Reads the current test of `study` again and returns the number of rows. Without a study or settings it
    // returns 0 and changes nothing. A reading that cannot be read raises, and the object stays as it was.
    // The periods come from the study's queries unless given: its period starts and first hour, read once
    // (the study must not change during the call), and each reading read once.
    int32_t Calculate(TQuelvinProFile* study, TConfigFile* settings);
    int32_t Calculate(TQuelvinProFile* study, TConfigFile* settings, const ReadingPeriods& periods);

    void ComputeSummary();
    void ComputeLoads();
    // Out of range variables or categories give the empty record. Both compute their table first when stale.
    void GetSummary(int variable, int category, TStatValues& values);
    void GetLoad(int variable, int category, TLoadRec& load);  // variable svSys or svDia

    // (awake mean - asleep mean) * 100 / awake mean; 0 when the awake mean is not above 0.
    double GetSysDipPercent();
    double GetDiaDipPercent();

    // Readings of the category whatever their status, valid ones, and Round(valid * 100 / readings).
    int32_t GetCategoryReadingCount(int category) const;
    int32_t GetCategoryValidCount(int category);
    int32_t GetCategorySuccessPercent(int category);

    int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
    const std::vector<TStatRow>& Rows() const { return rows_; }
    // False, with an empty row, outside 0 .. RowCount - 1.
    bool GetRow(int32_t index, TStatRow& row) const;
    int32_t CountRowsWithFlags(uint8_t mask) const;
    int32_t CountAwakeRows(int category) const;
    int32_t CountAsleepRows(int category) const;

    // Awake threshold for categories 1 and 3, asleep for 2, 0 for category 0 (variable svSys or svDia).
    int32_t GetThreshold(int variable, int category) const;
    bool ThresholdsFromSettings() const { return thresholdsFromSettings_; }

    static bool RowInWindow(const TStatRow& row, const TTimeWindow& window);
    void GetWindowSummary(const TTimeWindow& window,
                          std::array<TStatValues, StatVariableCount>& values) const;
    void GetWindowLoads(const TTimeWindow& window, std::array<TLoadRec, 2>& loads) const;
    // Over every reading of the study's current test inside the window, whatever its status.
    void GetWindowSuccess(const TTimeWindow& window, TQuelvinProFile* study, int32_t& readingCount,
                          int32_t& validCount, int32_t& percent) const;
    // 1 - sum(dS dD) / sum(dS^2) over the rows inside, about the window's means; 0 when Sys does not vary.
    void GetAASI(const TTimeWindow& window, long double& aasi) const;

    // Bins of `binWidth` (below 5 counts as 5); bin b holds b*w+1 .. (b+1)*w, the first and last bins also
    // everything below and above.
    void GetHistograms(int binWidth, THistogramData& data) const;

private:
    // Reads reading n (from the study's decoded readings) and adds its period flags to `flags`.
    using ReadFlagged = std::function<TBPRec(const TDecodedReadings& readings, int32_t n, uint8_t& flags)>;
    int32_t Calculate(TQuelvinProFile& study, TConfigFile& settings, const ReadFlagged& read);
    int32_t AwakeThreshold(int variable) const;
    int32_t AsleepThreshold(int variable) const;
    int32_t RowThreshold(const TStatRow& row, int variable) const;
    // The indexes [first, last) of the rows that can fall inside the window: all of them unless the minutes
    // ascend; the rows in between are still tested one by one.
    std::pair<std::size_t, std::size_t> WindowRows(int64_t startMinute, int64_t stopMinute) const;

    std::vector<TStatRow> rows_;
    // Each row's time in whole minutes, beside the rows: a window is a pass over plain values.
    std::vector<int64_t> rowMinutes_;
    // The minutes never fall from one row to the next (as a monitor records them): a window's rows are then
    // one run, found by halving instead of a pass over every row.
    bool rowMinutesAscending_ = true;
    // Every reading of the calculated test in whole minutes and whether it is valid, for the window success
    // over the same decoded readings; kept only when each of them read plainly, so that reading them again
    // could neither raise nor call the study's checksum handler. The weak pointer names those readings
    // without keeping their memory.
    struct ReadingMinute {
        int64_t Minute = 0;
        bool Valid = false;
    };
    std::vector<ReadingMinute> readingMinutes_;
    std::weak_ptr<const TDecodedReadings> minutesOf_;
    std::array<std::array<TStatValues, StatCategoryCount>, StatVariableCount> summary_{};
    std::array<std::array<TLoadRec, StatCategoryCount>, 2> loads_{};
    int32_t awakeSysThresh_ = 0, awakeDiaThresh_ = 0, asleepSysThresh_ = 0, asleepDiaThresh_ = 0;
    bool thresholdsFromSettings_ = false;
    bool summaryComputed_ = false;
    bool loadsComputed_ = false;
    std::array<int32_t, StatCategoryCount> readingCounts_{};
};

// The value of variable `v` (svSys .. svPP) of a row.
int32_t StatValueOf(const TStatRow& row, int variable);

}  // namespace quelvin
