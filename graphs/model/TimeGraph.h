#pragma once
// The blood-pressure-over-time graph without its widget: one test's readings, the day-and-night threshold
// step line, the hourly averages of up to two studies, the graph colours, and the mapping of times to pixel
// columns and pressures to pixel rows. It draws nothing itself: the painters read its geometry, and the
// time cursor and the selection draw through two hooks that the paint box installs.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/settings/ConfigRecords.h"
#include "core/text/DateTime.h"
#include "graphs/model/GraphShapes.h"

namespace quelvin {

// The hourly kinds, in the order of the hourly tables; one bit each in TAvgGraph.
enum TAvgGraphKind : uint8_t { agSys, agDia, agHrt, agPP, agMAP, agPRP };
inline constexpr int AvgGraphKindCount = 6;

// The set of hourly curves to draw.
class TAvgGraph {
public:
    constexpr TAvgGraph() = default;
    constexpr TAvgGraph(std::initializer_list<TAvgGraphKind> kinds) {
        for (TAvgGraphKind kind : kinds) Include(kind);
    }
    constexpr bool Contains(TAvgGraphKind kind) const { return (bits_ & Bit(kind)) != 0; }
    constexpr void Include(TAvgGraphKind kind) { bits_ = static_cast<uint8_t>(bits_ | Bit(kind)); }
    constexpr void Exclude(TAvgGraphKind kind) { bits_ = static_cast<uint8_t>(bits_ & ~Bit(kind)); }
    constexpr bool Empty() const { return bits_ == 0; }
    friend constexpr bool operator==(const TAvgGraph&, const TAvgGraph&) = default;

private:
    static constexpr uint8_t Bit(TAvgGraphKind kind) { return static_cast<uint8_t>(1u << kind); }
    uint8_t bits_ = 0;
};

// The ten region slots. Each holds its shape by value; freeing a slot empties it.
enum class TRegionSlot {
    SysThresholdAbove,
    SysThresholdBelow,
    DiaThresholdAbove,
    DiaThresholdBelow,
    SysCurveAbove,
    SysCurveBelow,
    DiaCurveAbove,
    DiaCurveBelow,
    WhiteCoatRegion,
    AsleepRegion,
};
inline constexpr int RegionSlotCount = 10;

// Left and right column of one asleep band.
struct TColumnPair {
    int32_t Left = 0;
    int32_t Right = 0;
    friend bool operator==(const TColumnPair&, const TColumnPair&) = default;
};
inline constexpr int AsleepColumnPairs = 101;

inline constexpr int HourlySlots = 25;  // hours 0 to 23 and hour 24, the copy of hour 0 that closes the day
using THourlyValues = std::array<int32_t, HourlySlots>;

class TTimeGraph {
public:
    // XOR the cursor line at column `column` in state `state` (0 plain, 1 over a reading whose status is not
    // 0); drawing a state twice must restore the picture.
    using TCursorHook = std::function<void(int32_t column, uint8_t state)>;
    // Invert the columns firstColumn to lastColumn (both included) over the whole height.
    using TInvertHook = std::function<void(int32_t firstColumn, int32_t lastColumn)>;

    TTimeGraph();
    TTimeGraph(const TTimeGraph&) = delete;
    TTimeGraph& operator=(const TTimeGraph&) = delete;

    // Size and place of the control, kept by its owner.
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Left = 0;
    int32_t Top = 0;

    TDateTime StartTime = 0;  // time at column 0
    TDateTime EndTime = 0;    // time at column PlotWidth()
    int32_t MaxPrs = 0;       // pressure at row 0
    int32_t MinPrs = 0;       // pressure at row Height

    TGraphColors Colors = DefaultGraphColors;
    int32_t BandDivisor = 16;  // the asleep bands fade over 1/BandDivisor of their width; 0 or less: flat
    bool WhiteCoat = false;    // shade the first hour of the test
    bool SuppressTimeCursor = false;
    TAvgGraph AvgGraphLines;

    void SetStartTime(TDateTime value) { StartTime = value; }

    // Readings. SetReadingCount empties the arrays and sizes them to n zeroed entries.
    void SetReadingCount(int32_t n);
    int32_t ReadingCount() const { return static_cast<int32_t>(readingTimes_.size()); }
    void set_sys(int32_t i, int32_t value);
    int32_t get_sys(int32_t i) const;
    void set_dia(int32_t i, int32_t value);
    int32_t get_dia(int32_t i) const;
    void set_hrt(int32_t i, int32_t value);
    int32_t get_hrt(int32_t i) const;
    void set_tag(int32_t i, uint8_t value);
    uint8_t get_tag(int32_t i) const;
    void set_prs_time(int32_t i, TDateTime value);
    TDateTime get_prs_time(int32_t i) const;
    const std::vector<int32_t>& ReadingSys() const { return readingSys_; }
    const std::vector<int32_t>& ReadingDia() const { return readingDia_; }
    const std::vector<int32_t>& ReadingHrt() const { return readingHrt_; }
    const std::vector<TDateTime>& ReadingTimes() const { return readingTimes_; }
    const std::vector<uint8_t>& ReadingTags() const { return readingTags_; }
    // Column of reading i; 0 for an index outside the readings.
    int32_t ReadingX(int32_t i) const;

    // Threshold step line.
    void SetThresholdCount(int32_t n);
    int32_t ThresholdCount() const { return static_cast<int32_t>(thresholdTimes_.size()); }
    void SetThresholdTime(int32_t i, TDateTime t);
    TDateTime GetThresholdTime(int32_t i) const;
    void SetThresholdSys(int32_t i, int32_t value);
    int32_t GetThresholdSys(int32_t i) const;
    void SetThresholdDia(int32_t i, int32_t value);
    int32_t GetThresholdDia(int32_t i) const;
    const std::vector<int32_t>& ThresholdSys() const { return thresholdSys_; }
    const std::vector<int32_t>& ThresholdDia() const { return thresholdDia_; }
    const std::vector<TDateTime>& ThresholdTimes() const { return thresholdTimes_; }
    // Stores the limits and the times of day of wakeTime and sleepTime and builds the step line over
    // StartTime..EndTime. A reversed span, or one not finite or above 10000 days, builds no line.
    void SetThresholds(int32_t awakeSys, int32_t awakeDia, int32_t asleepSys, int32_t asleepDia,
                       TDateTime wakeTime, TDateTime sleepTime);
    // The n-th span (from 0) between distinct step times; false (start 0) when there is none.
    bool GetPeriod(int32_t n, TDateTime& start, bool& awake, TDateTime& end) const;
    int32_t AwakeSysThreshold() const { return awakeSys_; }
    int32_t AwakeDiaThreshold() const { return awakeDia_; }
    int32_t AsleepSysThreshold() const { return asleepSys_; }
    int32_t AsleepDiaThreshold() const { return asleepDia_; }
    TDateTime WakeTimeOfDay() const { return wakeTimeOfDay_; }
    TDateTime SleepTimeOfDay() const { return sleepTimeOfDay_; }

    // Hourly averages: study 0 (shown test) or 1 (comparison), hour 0 to 24. Unchecked.
    void SetAvgSys(int study, int hour, int32_t value);
    int32_t GetAvgSys(int study, int hour) const;
    void SetAvgDia(int study, int hour, int32_t value);
    int32_t GetAvgDia(int study, int hour) const;
    void SetAvgHrt(int study, int hour, int32_t value);
    int32_t GetAvgHrt(int study, int hour) const;
    void SetAvgPP(int study, int hour, int32_t value);
    int32_t GetAvgPP(int study, int hour) const;
    void SetAvgMap(int study, int hour, int32_t value);
    int32_t GetAvgMap(int study, int hour) const;
    void SetAvgPrp(int study, int hour, int32_t value);
    int32_t GetAvgPrp(int study, int hour) const;
    const THourlyValues& HourlyValues(TAvgGraphKind kind, int study) const;
    // Hour 24 of every kind and study takes hour 0, and reading time 24 becomes time 0 plus one day, so the
    // hourly curves close the day. Needs at least 25 readings (does nothing otherwise).
    void CloseHourlyDay();

    // Coordinates. PlotWidth = Width - 20. XToTime, PressureToY and YToPressure raise Exception on a zero
    // divisor and on a result that is not finite or (rows, pressures) does not fit 32 bits; TimeToX never
    // raises and gives -1 for a time it cannot place.
    int32_t PlotWidth() const;
    TDateTime XToTime(int32_t x) const;
    int32_t TimeToX(TDateTime t) const;
    int32_t PressureToY(int32_t p) const;
    int32_t YToPressure(int32_t y) const;
    // (TimeToX(times[j]), PressureToY(values[j])) for each j, leaving out reading j when validOnly is set and
    // its status is not 0.
    std::vector<TPoint> MakePoints(const std::vector<int32_t>& values, const std::vector<TDateTime>& times,
                                   bool validOnly) const;

    // Look-ups; -1 on a graph without readings. CursorReading never raises for the graph's width: without
    // a plot column (Width 20 or less) it takes the reading nearest to the cursor's time.
    int32_t NearestReading(int32_t x) const;
    int32_t NearestReadingOfKind(int32_t x, bool taggedOnly, bool validOnly) const;
    int32_t CursorReading() const;

    // Takes Colors, the readings, the step line, the hourly averages, Width, Height, Top, Left, MaxPrs,
    // MinPrs, StartTime, EndTime, BandDivisor and WhiteCoat; leaves AvgGraphLines, the cursor, the four
    // limits and the times of day as they are.
    void CopyFrom(const TTimeGraph& other);

    // Region slots (the painters' geometry; see PaintGeometry.h for the rest).
    const TRegionShape& Region(TRegionSlot slot) const;
    void BuildThresholdRegions();
    void BuildReadingRegions();
    void BuildPeriodRegions();
    void FreeThresholdRegion(bool systolic, bool above);
    void FreeReadingRegion(bool systolic, bool above);
    void FreePeriodRegions();
    void FreeRegions();
    const std::array<TColumnPair, AsleepColumnPairs>& AsleepColumns() const { return asleepColumns_; }
    int32_t AsleepColumnCount() const { return asleepColumnCount_; }

    // Time cursor: a vertical XOR line at the column of TimeCursorStart (0 = no cursor).
    void SetCursorHook(TCursorHook hook) { cursorHook_ = std::move(hook); }
    void SetTimeCursorStart(TDateTime t);
    void SetTimeCursor(bool show);
    TDateTime TimeCursorStart() const { return timeCursorStart_; }
    bool TimeCursor() const { return timeCursor_; }
    int32_t CursorColumn() const { return cursorColumn_; }
    uint8_t CursorOverTagged() const { return cursorOverTagged_; }

    // Selection: one bit per column 0 to Width - 1, shown inverted when set.
    void SetInvertHook(TInvertHook hook) { invertHook_ = std::move(hook); }
    void SetSelection(int32_t x0, int32_t x1, bool state);
    void InvertSpan(int32_t x0, int32_t x1, bool state);
    bool bit_is_set(int32_t n) const;
    void write_bit(int32_t n, bool value);

private:
    THourlyValues& Hourly(TAvgGraphKind kind, int study);
    void CheckReadingIndex(int32_t i, const char* text) const;
    void CheckThresholdIndex(int32_t i) const;
    long double XToTimeExact(long double x) const;
    // The reading nearest in time to `t` (the earlier on a tie; the last at or after EndTime).
    int32_t NearestReadingAt(TDateTime t) const;
    int32_t PressureToYWide(int64_t p) const;
    void SyncSelectionMap();

    std::vector<int32_t> readingSys_;
    std::vector<int32_t> readingDia_;
    std::vector<int32_t> readingHrt_;
    std::vector<TDateTime> readingTimes_;
    std::vector<uint8_t> readingTags_;
    // TimeToX of every reading time, made once for the span and width it was made at: a paint places each
    // reading for the regions and for every curve. Dropped by every change of the reading times; a
    // different StartTime, EndTime or Width makes it again.
    const std::vector<int32_t>& ReadingXs() const;
    void ReadingTimesChanged() { readingXsValid_ = false; }
    mutable std::vector<int32_t> readingXs_;
    mutable bool readingXsValid_ = false;
    mutable TDateTime readingXsStart_ = 0;
    mutable TDateTime readingXsEnd_ = 0;
    mutable int32_t readingXsWidth_ = 0;

    std::vector<int32_t> thresholdSys_;
    std::vector<int32_t> thresholdDia_;
    std::vector<TDateTime> thresholdTimes_;
    int32_t awakeSys_ = 0;
    int32_t awakeDia_ = 0;
    int32_t asleepSys_ = 0;
    int32_t asleepDia_ = 0;
    TDateTime wakeTimeOfDay_ = 0;
    TDateTime sleepTimeOfDay_ = 0;

    // [kind][study]
    std::array<std::array<THourlyValues, 2>, AvgGraphKindCount> hourly_{};

    std::array<TRegionShape, RegionSlotCount> regions_;
    std::array<TColumnPair, AsleepColumnPairs> asleepColumns_{};
    int32_t asleepColumnCount_ = 0;

    TDateTime timeCursorStart_ = 0;
    bool timeCursor_ = false;
    int32_t cursorColumn_ = -1;
    uint8_t cursorOverTagged_ = 0;
    TCursorHook cursorHook_;

    // Bit n in byte n / 8 at bit n % 8; follows Width whenever the selection changes.
    std::vector<uint8_t> invertedBits_;
    int32_t invertedColumns_ = 0;
    TInvertHook invertHook_;
};

}  // namespace quelvin
