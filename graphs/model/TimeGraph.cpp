/*
 * Implements TTimeGraph's state and arithmetic: readings in parallel vectors indexed from 0, the
 * threshold step line built from four limits and two times of day, the hourly averages, and the
 * linear maps between times and columns and between pressures and rows. StartTime, EndTime and
 * Width must be set before the step line or any column is asked for, because SetThresholds and
 * TimeToX read them. Each change of the reading times drops the cached reading columns, and
 * ReadingXs remakes them on demand for MakePoints. The look-ups turn a column back into a time and
 * search the reading times, taking them to be ascending.
 */
#include "graphs/model/TimeGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/text/Exceptions.h"
#include "core/text/SysUtils.h"

namespace quelvin {

namespace {

constexpr int32_t kOffPlotColumns = 20;  // the columns right of EndTime
// The highest time that SetThresholdTime accepts and that TimeToX places; the lowest is 1.
constexpr long double kMaxTime = 800000;
constexpr int kMaxSteps = 8;  // TimeToX needs two steps right at most; more means the mapping is broken

// NaN and infinities fail, as do values beyond either int32 limit.
bool FitsInt32(long double value) {
    return std::isfinite(value) && value >= static_cast<long double>(std::numeric_limits<int32_t>::min()) &&
           value <= static_cast<long double>(std::numeric_limits<int32_t>::max());
}

}  // namespace

TTimeGraph::TTimeGraph() = default;

// ---- readings ----

void TTimeGraph::SetReadingCount(int32_t n) {
    // A negative count gives empty arrays; all five vectors keep one shared size, which
    // ReadingCount reads from the times.
    const auto count = static_cast<std::size_t>(n < 0 ? 0 : n);
    readingSys_.assign(count, 0);
    readingDia_.assign(count, 0);
    readingHrt_.assign(count, 0);
    readingTimes_.assign(count, 0);
    ReadingTimesChanged();
    readingTags_.assign(count, 0);
}

void TTimeGraph::CheckReadingIndex(int32_t i, const char* text) const {
    // Valid indexes run from 0 to ReadingCount() - 1; the text names the accessor in the raised
    // Exception.
    if (i < 0 || i >= ReadingCount()) throw Exception(text);
}

void TTimeGraph::set_sys(int32_t i, int32_t value) {
    CheckReadingIndex(i, "set_sys index out of range.");
    readingSys_[static_cast<std::size_t>(i)] = value;
}
int32_t TTimeGraph::get_sys(int32_t i) const {
    CheckReadingIndex(i, "get_sys index out of range.");
    return readingSys_[static_cast<std::size_t>(i)];
}
void TTimeGraph::set_dia(int32_t i, int32_t value) {
    CheckReadingIndex(i, "set_dia index out of range.");
    readingDia_[static_cast<std::size_t>(i)] = value;
}
int32_t TTimeGraph::get_dia(int32_t i) const {
    CheckReadingIndex(i, "get_dia index out of range.");
    return readingDia_[static_cast<std::size_t>(i)];
}
void TTimeGraph::set_hrt(int32_t i, int32_t value) {
    CheckReadingIndex(i, "set_hrt index out of range.");
    readingHrt_[static_cast<std::size_t>(i)] = value;
}
int32_t TTimeGraph::get_hrt(int32_t i) const {
    CheckReadingIndex(i, "get_hrt index out of range.");
    return readingHrt_[static_cast<std::size_t>(i)];
}
void TTimeGraph::set_tag(int32_t i, uint8_t value) {
    CheckReadingIndex(i, "set_tag index out of range.");
    readingTags_[static_cast<std::size_t>(i)] = value;
}
uint8_t TTimeGraph::get_tag(int32_t i) const {
    CheckReadingIndex(i, "get_tag index out of range.");
    return readingTags_[static_cast<std::size_t>(i)];
}
void TTimeGraph::set_prs_time(int32_t i, TDateTime value) {
    CheckReadingIndex(i, "set_prs_time index out of range.");
    readingTimes_[static_cast<std::size_t>(i)] = value;
    // Each write drops the column cache; ReadingXs remakes it only on its next call.
    ReadingTimesChanged();
}
TDateTime TTimeGraph::get_prs_time(int32_t i) const {
    CheckReadingIndex(i, "get_prs_time index out of range.");
    return readingTimes_[static_cast<std::size_t>(i)];
}

int32_t TTimeGraph::ReadingX(int32_t i) const {
    if (i < 0 || i >= ReadingCount()) return 0;
    return TimeToX(readingTimes_[static_cast<std::size_t>(i)]);
}

// ---- threshold points ----

void TTimeGraph::SetThresholdCount(int32_t n) {
    const auto count = static_cast<std::size_t>(n < 0 ? 0 : n);
    thresholdSys_.assign(count, 0);
    thresholdDia_.assign(count, 0);
    thresholdTimes_.assign(count, 0);
}

void TTimeGraph::CheckThresholdIndex(int32_t i) const {
    if (i < 0 || i >= ThresholdCount()) throw Exception("Index out of range");
}

void TTimeGraph::SetThresholdTime(int32_t i, TDateTime t) {
    // The time is checked before the index, so a bad time raises "Date out of range" even when the
    // index is also bad.
    if (t != 0 && !(t >= 1 && t <= static_cast<TDateTime>(kMaxTime))) throw Exception("Date out of range");
    CheckThresholdIndex(i);
    thresholdTimes_[static_cast<std::size_t>(i)] = t;
}
TDateTime TTimeGraph::GetThresholdTime(int32_t i) const {
    CheckThresholdIndex(i);
    return thresholdTimes_[static_cast<std::size_t>(i)];
}
void TTimeGraph::SetThresholdSys(int32_t i, int32_t value) {
    CheckThresholdIndex(i);
    thresholdSys_[static_cast<std::size_t>(i)] = value;
}
int32_t TTimeGraph::GetThresholdSys(int32_t i) const {
    CheckThresholdIndex(i);
    return thresholdSys_[static_cast<std::size_t>(i)];
}
void TTimeGraph::SetThresholdDia(int32_t i, int32_t value) {
    CheckThresholdIndex(i);
    thresholdDia_[static_cast<std::size_t>(i)] = value;
}
int32_t TTimeGraph::GetThresholdDia(int32_t i) const {
    CheckThresholdIndex(i);
    return thresholdDia_[static_cast<std::size_t>(i)];
}

void TTimeGraph::SetThresholds(int32_t awakeSys, int32_t awakeDia, int32_t asleepSys, int32_t asleepDia,
                               TDateTime wakeTime, TDateTime sleepTime) {
    awakeSys_ = awakeSys;
    awakeDia_ = awakeDia;
    asleepSys_ = asleepSys;
    asleepDia_ = asleepDia;
    // Only the time of day is kept: 36.75 becomes 0.75, which is 18:00.
    wakeTimeOfDay_ = wakeTime - std::trunc(wakeTime);
    sleepTimeOfDay_ = sleepTime - std::trunc(sleepTime);

    // A reversed or damaged span would give a count of 0 or less, or millions of points: no line then.
    const TDateTime span = EndTime - StartTime;
    if (!std::isfinite(StartTime) || !std::isfinite(EndTime) || !std::isfinite(span) || span < 0 ||
        span > 10000) {
        SetThresholdCount(0);
        return;
    }

    // This finds the next wake at or after StartTime. A StartTime of 100.5 (12:00) and a wake of
    // 0.25 give 100.25, which moves a day on to 101.25; a sleep of 0.9 gives 100.9 on the same
    // day.
    TDateTime wake = std::trunc(StartTime) + wakeTimeOfDay_;
    if (wake < StartTime) wake += 1;
    TDateTime sleep = std::trunc(StartTime) + sleepTimeOfDay_;
    if (sleep < StartTime) sleep += 1;

    TDateTime first = 0, second = 0;
    int32_t openSys = 0, openDia = 0, middleSys = 0, middleDia = 0;
    // Waking comes first, so the test begins asleep and the open span takes the asleep limits. In
    // the example above, sleep (100.9) comes first, so the open span is awake.
    if (wake < sleep) {  // starts asleep
        first = wake;
        second = sleep;
        openSys = asleepSys;
        openDia = asleepDia;
        middleSys = awakeSys;
        middleDia = awakeDia;
    } else {
        first = sleep;
        second = wake;
        openSys = awakeSys;
        openDia = awakeDia;
        middleSys = asleepSys;
        middleDia = asleepDia;
    }

    // There are five points per whole day plus ten: a span of 1.5 days gives 5 x (1 + 2) = 15
    // points.
    const auto count = static_cast<std::size_t>(5 * (static_cast<int32_t>(std::trunc(span)) + 2));
    SetThresholdCount(static_cast<int32_t>(count));
    auto& times = thresholdTimes_;
    auto& sys = thresholdSys_;
    auto& dia = thresholdDia_;

    // Point 0 holds the open limits from StartTime. Points 1 and 2 share the time of the first
    // change, which makes a vertical step, and points 3 and 4 do the same at the second change.
    times[0] = StartTime;
    times[1] = first < StartTime ? first + 1 : first;
    times[2] = times[1];
    sys[0] = sys[1] = openSys;
    dia[0] = dia[1] = openDia;
    times[3] = times[2] > second ? second + 1 : second;
    times[4] = times[3];
    sys[2] = sys[3] = middleSys;
    dia[2] = dia[3] = middleDia;

    // The four-point pattern repeats daily. Each time is its base plus whole days in one addition, so no
    // rounding piles up over a long test.
    for (std::size_t k = 5; k <= 8; ++k) {
        // Point j takes its base among points 1 to 4 plus (j - base) / 4 days: j = 5 is point 1
        // plus one day, and j = 9 is point 1 plus two days. Point 0 is never a base.
        for (std::size_t j = k; j < count; j += 4) {
            times[j] = times[k - 4] + static_cast<TDateTime>((j - (k - 4)) / 4);
        }
    }
    // The limits repeat with a period of four from point 4: points 4 and 5 take the open limits
    // again, points 6 and 7 the middle ones, and so on.
    for (std::size_t k = 4; k <= 7; ++k) {
        for (std::size_t j = k; j < count; j += 4) {
            sys[j] = sys[j - 4];
            dia[j] = dia[j - 4];
        }
    }

    // Points after EndTime move to EndTime and take the limits of the point before them, so the
    // line ends flat with zero-length spans.
    for (std::size_t i = 1; i < count; ++i) {
        if (times[i] > EndTime) {
            times[i] = EndTime;
            sys[i] = sys[i - 1];
            dia[i] = dia[i - 1];
        }
    }
}

bool TTimeGraph::GetPeriod(int32_t n, TDateTime& start, bool& awake, TDateTime& end) const {
    // The time of day of StartTime decides whether the first span is awake. When sleep comes
    // before wake in the day, awake wraps past midnight: it is at or after wake, or before sleep.
    const TDateTime f = StartTime - std::trunc(StartTime);
    bool startsAwake = false;
    if (sleepTimeOfDay_ > wakeTimeOfDay_) {
        startsAwake = wakeTimeOfDay_ <= f && f < sleepTimeOfDay_;
    } else {
        startsAwake = f >= wakeTimeOfDay_ || f < sleepTimeOfDay_;
    }
    // The flag flips at each span of nonzero length, so the first span gets startsAwake and the
    // later ones alternate. Equal consecutive times, such as the vertical steps and the clamped
    // tail, count as no span.
    bool flag = !startsAwake;
    const int32_t count = ThresholdCount();
    for (int32_t i = 0; i < count - 1 && n >= 0; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (thresholdTimes_[at] != thresholdTimes_[at + 1]) {
            flag = !flag;
            start = thresholdTimes_[at];
            end = thresholdTimes_[at + 1];
            --n;
        }
    }
    if (n < 0) {
        awake = flag;
        return true;
    }
    start = 0;
    return false;
}

// ---- hourly averages ----

THourlyValues& TTimeGraph::Hourly(TAvgGraphKind kind, int study) {
    // There is no bounds check: study must be 0 or 1 and hour must be 0 to 24.
    return hourly_[kind][static_cast<std::size_t>(study)];
}
const THourlyValues& TTimeGraph::HourlyValues(TAvgGraphKind kind, int study) const {
    return hourly_[kind][static_cast<std::size_t>(study)];
}

void TTimeGraph::SetAvgSys(int study, int hour, int32_t value) {
    Hourly(agSys, study)[static_cast<std::size_t>(hour)] = value;
}
int32_t TTimeGraph::GetAvgSys(int study, int hour) const {
    return HourlyValues(agSys, study)[static_cast<std::size_t>(hour)];
}
void TTimeGraph::SetAvgDia(int study, int hour, int32_t value) {
    Hourly(agDia, study)[static_cast<std::size_t>(hour)] = value;
}
int32_t TTimeGraph::GetAvgDia(int study, int hour) const {
    return HourlyValues(agDia, study)[static_cast<std::size_t>(hour)];
}
void TTimeGraph::SetAvgHrt(int study, int hour, int32_t value) {
    Hourly(agHrt, study)[static_cast<std::size_t>(hour)] = value;
}
int32_t TTimeGraph::GetAvgHrt(int study, int hour) const {
    return HourlyValues(agHrt, study)[static_cast<std::size_t>(hour)];
}
void TTimeGraph::SetAvgPP(int study, int hour, int32_t value) {
    Hourly(agPP, study)[static_cast<std::size_t>(hour)] = value;
}
int32_t TTimeGraph::GetAvgPP(int study, int hour) const {
    return HourlyValues(agPP, study)[static_cast<std::size_t>(hour)];
}
void TTimeGraph::SetAvgMap(int study, int hour, int32_t value) {
    Hourly(agMAP, study)[static_cast<std::size_t>(hour)] = value;
}
int32_t TTimeGraph::GetAvgMap(int study, int hour) const {
    return HourlyValues(agMAP, study)[static_cast<std::size_t>(hour)];
}
void TTimeGraph::SetAvgPrp(int study, int hour, int32_t value) {
    Hourly(agPRP, study)[static_cast<std::size_t>(hour)] = value;
}
int32_t TTimeGraph::GetAvgPrp(int study, int hour) const {
    return HourlyValues(agPRP, study)[static_cast<std::size_t>(hour)];
}

void TTimeGraph::CloseHourlyDay() {
    // Slot 24 of the reading times must exist, which is why 25 readings are needed.
    if (ReadingCount() < HourlySlots) return;
    for (auto& kind : hourly_) {
        for (auto& study : kind) study[HourlySlots - 1] = study[0];
    }
    // A first time of 00:00 puts slot 24 at 00:00 the next day.
    readingTimes_[HourlySlots - 1] = readingTimes_[0] + 1;
    ReadingTimesChanged();
}

// ---- coordinates ----

int32_t TTimeGraph::PlotWidth() const {
    // A Width of 20 or less gives a plot width of 0 or less; XToTimeExact raises on 0, and TimeToX
    // returns -1 for either.
    return static_cast<int32_t>(static_cast<int64_t>(Width) - kOffPlotColumns);
}

long double TTimeGraph::XToTimeExact(long double x) const {
    const int32_t plotWidth = PlotWidth();
    if (plotWidth == 0) throw Exception("Division by zero");
    const long double start = StartTime;
    const long double span = static_cast<long double>(EndTime) - start;
    // Column 0 is StartTime and column PlotWidth is EndTime: Width 220 (a plot of 200), StartTime
    // 10, EndTime 11 and x 50 give 10.25.
    return (span * x) / static_cast<long double>(plotWidth) + start;
}

TDateTime TTimeGraph::XToTime(int32_t x) const {
    const long double t = XToTimeExact(x);
    if (!std::isfinite(t) || !std::isfinite(static_cast<TDateTime>(t)))
        throw Exception("Invalid floating point operation");
    return static_cast<TDateTime>(t);
}

int32_t TTimeGraph::TimeToX(TDateTime t) const {
    if (!(t >= 1 && t <= static_cast<TDateTime>(kMaxTime))) return -1;
    const int32_t plotWidth = PlotWidth();
    // EndTime must be after StartTime; an equal or reversed span has no column for any time.
    if (plotWidth <= 0 || !std::isfinite(StartTime) || !std::isfinite(EndTime) || !(EndTime > StartTime))
        return -1;
    const long double span = static_cast<long double>(EndTime) - static_cast<long double>(StartTime);
    const long double exact =
        (static_cast<long double>(t) - static_cast<long double>(StartTime)) * plotWidth / span;
    if (!FitsInt32(exact)) return -1;
    const long double rounded = std::nearbyint(exact);
    if (!FitsInt32(rounded)) return -1;
    // The search never steps left. With a plot of 200, one day from 10, and t = 10.2524, the exact
    // column is 50.48, rounded to 50. Column 50's time, 10.25, is earlier than t, so column 51
    // (10.255) is returned.
    int64_t x = static_cast<int64_t>(rounded);
    // Step right while the column's time (as a date-time, the way callers compare it) is still earlier.
    for (int step = 0; step <= kMaxSteps; ++step) {
        if (x > std::numeric_limits<int32_t>::max()) return -1;
        const long double columnTime = XToTimeExact(static_cast<long double>(x));
        if (!std::isfinite(columnTime)) return -1;
        if (!(static_cast<TDateTime>(columnTime) < t)) return static_cast<int32_t>(x);
        ++x;
    }
    return -1;
}

// The products of the pressure routines are exact in long double (64-bit mantissa), so no 32- or 64-bit
// integer product can overflow on extreme values.
int32_t TTimeGraph::PressureToYWide(int64_t p) const {
    // Both limits are widened before subtracting, so MaxPrs - MinPrs cannot overflow.
    const int64_t range = static_cast<int64_t>(MaxPrs) - MinPrs;
    if (range == 0) throw Exception("Division by zero");
    const long double product = static_cast<long double>(p - MinPrs) * static_cast<long double>(Height);
    // Row 0 is MaxPrs and row Height is MinPrs: Height 300, a range of 40 to 190 and p 115 give
    // 300 - 75 x 300 / 150 = 150.
    const long double row = static_cast<long double>(Height) - product / static_cast<long double>(range);
    if (!FitsInt32(row)) throw Exception("Row out of range");
    // Halves go to the even row: 150.5 gives 150, and 151.5 gives 152.
    return static_cast<int32_t>(RoundHalfEven(static_cast<double>(row)));
}

int32_t TTimeGraph::PressureToY(int32_t p) const {
    return PressureToYWide(p);
}

int32_t TTimeGraph::YToPressure(int32_t y) const {
    if (Height == 0) throw Exception("Division by zero");
    const long double product = static_cast<long double>(static_cast<int64_t>(Height) - y) *
                                static_cast<long double>(static_cast<int64_t>(MaxPrs) - MinPrs);
    // This is the inverse of PressureToYWide: with the same numbers, y 150 gives 150 x 150 / 300 +
    // 40 = 115.
    const long double pressure =
        product / static_cast<long double>(Height) + static_cast<long double>(MinPrs);
    if (!FitsInt32(pressure)) throw Exception("Pressure out of range");
    return static_cast<int32_t>(RoundHalfEven(static_cast<double>(pressure)));
}

const std::vector<int32_t>& TTimeGraph::ReadingXs() const {
    // The times compared bit for bit: a NaN never matches and makes them again.
    if (!readingXsValid_ || !(readingXsStart_ == StartTime) || !(readingXsEnd_ == EndTime) ||
        readingXsWidth_ != Width) {
        readingXs_.resize(readingTimes_.size());
        for (std::size_t j = 0; j < readingTimes_.size(); ++j) readingXs_[j] = TimeToX(readingTimes_[j]);
        readingXsStart_ = StartTime;
        readingXsEnd_ = EndTime;
        readingXsWidth_ = Width;
        readingXsValid_ = true;
    }
    return readingXs_;
}

std::vector<TPoint> TTimeGraph::MakePoints(const std::vector<int32_t>& values,
                                           const std::vector<TDateTime>& times, bool validOnly) const {
    const std::size_t n = std::min(values.size(), times.size());
    // The cache serves only the graph's own reading times, recognised by address; any other vector
    // is placed point by point.
    const std::vector<int32_t>* xs = &times == &readingTimes_ ? &ReadingXs() : nullptr;
    std::vector<TPoint> points;
    points.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        if (validOnly && j < readingTags_.size() && readingTags_[j] != 0) continue;
        // A time that TimeToX cannot place gives a point at column -1.
        points.push_back({xs != nullptr ? (*xs)[j] : TimeToX(times[j]), PressureToY(values[j])});
    }
    return points;
}

// ---- look-ups ----

int32_t TTimeGraph::NearestReading(int32_t x) const {
    if (ReadingCount() == 0) return -1;
    return NearestReadingAt(XToTime(x));
}

int32_t TTimeGraph::NearestReadingAt(TDateTime t) const {
    const int32_t count = ReadingCount();
    if (count == 0) return -1;
    if (t >= EndTime) return count - 1;
    const auto time = [this](int32_t i) { return readingTimes_[static_cast<std::size_t>(i)]; };
    // A binary search over the reading times, which it takes to be ascending; it stops on an exact
    // match or when lo and hi are adjacent.
    int32_t lo = 0;
    int32_t hi = count - 1;
    int32_t mid = hi / 2;
    for (;;) {
        if (t > time(mid)) {
            lo = mid;
        } else if (t == time(mid)) {
            break;
        } else {
            hi = mid;
        }
        const int32_t step = (hi - lo) / 2;
        mid = lo + step;
        if (step == 0) break;
    }
    int32_t best = -1;
    TDateTime bestDistance = 0;
    // The neighbours of mid are compared because the search can stop one short of the nearest
    // reading. With times 1.0, 1.1, 1.2, 1.3 and t 1.14, the search ends with mid 1, and reading 1
    // is returned (0.04 against 0.06).
    for (int32_t i = std::max(mid - 1, 0); i <= std::min(mid + 1, count - 1); ++i) {
        const TDateTime distance = std::abs(time(i) - t);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int32_t TTimeGraph::NearestReadingOfKind(int32_t x, bool taggedOnly, bool validOnly) const {
    if (ReadingCount() == 0) return -1;
    // Both filters together would leave no reading, so the nearest of all readings is taken
    // instead.
    if (taggedOnly && validOnly) return NearestReading(x);
    const TDateTime t = XToTime(x);
    // The bound starts at t itself; the scan stops at the first reading that is farther than the
    // best, which relies on ascending times.
    TDateTime best = t;
    int32_t result = 0;
    for (int32_t i = 0; i < ReadingCount(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (taggedOnly && readingTags_[at] == 0) continue;
        if (validOnly && readingTags_[at] != 0) continue;
        const TDateTime distance = std::abs(readingTimes_[at] - t);
        if (distance > best) break;
        best = distance;
        // On equal distances the later reading wins, unlike NearestReadingAt; when no reading
        // passes the filters, the result stays 0.
        result = i;
    }
    return result;
}

int32_t TTimeGraph::CursorReading() const {
    if (ReadingCount() == 0 || !(timeCursorStart_ > 0)) return -1;
    // A graph without a column to plot in (20 pixels wide or less) has no column for the cursor: the reading
    // nearest to the cursor's own time, where the column's time would divide by a width of 0.
    if (PlotWidth() <= 0) return NearestReadingAt(timeCursorStart_);
    // A cursor time that TimeToX cannot place gives column -1, whose time lies one column before
    // StartTime.
    return NearestReading(TimeToX(timeCursorStart_));
}

// ---- copying ----

void TTimeGraph::CopyFrom(const TTimeGraph& other) {
    if (&other == this) return;
    Colors = other.Colors;
    readingSys_ = other.readingSys_;
    readingDia_ = other.readingDia_;
    readingHrt_ = other.readingHrt_;
    readingTimes_ = other.readingTimes_;
    // The cache is not copied; it is dropped and remade at the next ReadingXs call.
    ReadingTimesChanged();
    readingTags_ = other.readingTags_;
    thresholdSys_ = other.thresholdSys_;
    thresholdDia_ = other.thresholdDia_;
    thresholdTimes_ = other.thresholdTimes_;
    hourly_ = other.hourly_;
    Width = other.Width;
    Height = other.Height;
    Top = other.Top;
    Left = other.Left;
    MaxPrs = other.MaxPrs;
    MinPrs = other.MinPrs;
    StartTime = other.StartTime;
    EndTime = other.EndTime;
    BandDivisor = other.BandDivisor;
    // The region slots, the asleep columns, the selection bits, SuppressTimeCursor and both hooks
    // are not copied either.
    WhiteCoat = other.WhiteCoat;
}

}  // namespace quelvin
