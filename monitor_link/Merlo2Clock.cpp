// The monitor clock, its timestamps, schedule entries and time dither: writes with verification, and the
// reads to which the date correction applies.

#include "monitor_link/Bcd.h"
#include "monitor_link/DateTimeMath.h"
#include "monitor_link/FixDate.h"
#include "monitor_link/TMerlo2.h"

#include <chrono>
#include <cstdlib>

namespace m2link {

using namespace std::chrono_literals;

namespace {

constexpr int kControllerWait = 3;  // seconds
constexpr int kClockTries = 3;
constexpr int kClockReadRestarts = 3;
constexpr int64_t kClockTolerance = 5;  // seconds, either way
constexpr int kScheduleTries = 3;
constexpr uint16_t kDitherFirmware = 252;

uint8_t ByteOf(uint32_t result, int n) {
    return static_cast<uint8_t>((result >> (8 * n)) & 0xFF);
}

// The clock keeps the year within the century only.
bool ClockCanHold(const TM2DateTime& t) {
    return IsPossibleDateTime(t) && t.Year >= 2000 && t.Year <= 2099;
}

}  // namespace

// ---- Clock ----

bool TMerlo2::WriteClock(const TM2DateTime& t) {
    uint32_t result = 0;
    return ToshibaRequest(0x40, 0, 0, kControllerWait, result) &&
           ToshibaRequest(0x41, ToBcd(t.Hour), ToBcd(t.Minute), kControllerWait, result) &&
           ToshibaRequest(0x42, ToBcd(t.Month - 1u), ToBcd(t.Day - 1u), kControllerWait, result) &&
           ToshibaRequest(0x40, ToBcd(t.Year % 100u), ToBcd(t.Second), kControllerWait, result);
}

bool TMerlo2::ReadClock(bool applyCorrection, TM2DateTime& time) {
    for (int pass = 0; pass <= kClockReadRestarts; ++pass) {
        if (AbortRequested()) return false;
        uint32_t yearSecond = 0;
        uint32_t monthDay = 0;
        uint32_t hourMinute = 0;
        uint32_t secondAgain = 0;
        if (!ToshibaRequest(0x48, 0, 0, kControllerWait, yearSecond)) return false;
        if (!ToshibaRequest(0x4A, 0, 0, kControllerWait, monthDay)) return false;
        if (!ToshibaRequest(0x49, 0, 0, kControllerWait, hourMinute)) return false;
        if (!ToshibaRequest(0x48, 0, 0, kControllerWait, secondAgain)) return false;
        const uint16_t s0 = FromBcd(ByteOf(yearSecond, 2));
        const uint16_t s1 = FromBcd(ByteOf(secondAgain, 2));
        if (s1 < s0) continue;  // a minute passed during the read: the parts may not belong together

        uint16_t year = static_cast<uint16_t>(2000 + FromBcd(ByteOf(yearSecond, 1)));
        uint16_t month = static_cast<uint16_t>(FromBcd(ByteOf(monthDay, 1)) + 1);
        uint16_t day = static_cast<uint16_t>(FromBcd(ByteOf(monthDay, 2)) + 1);
        if (applyCorrection) FixDate(year, month, day);
        TM2DateTime t{};
        t.Index = 0;
        t.Year = year;
        t.Month = month;
        t.Day = day;
        t.Hour = FromBcd(ByteOf(hourMinute, 1));
        t.Minute = FromBcd(ByteOf(hourMinute, 2));
        t.Second = s0;
        t.Valid = 1;
        if (!IsPossibleDateTime(t)) return false;
        time = t;
        return true;
    }
    return false;
}

bool TMerlo2::SetClock(const TM2DateTime& t) {
    if (!ClockCanHold(t)) return false;
    const int64_t wanted = *ToEpochSeconds(t);
    for (int attempt = 0; attempt < kClockTries; ++attempt) {
        if (AbortRequested()) return false;
        TM2DateTime readBack{};
        if (!WriteClock(t) || !ReadClock(false, readBack)) return false;
        // A clock left behind (a write the monitor ignored) must fail as well as one ahead.
        if (std::llabs(*ToEpochSeconds(readBack) - wanted) < kClockTolerance) return true;
    }
    return false;
}

bool TMerlo2::GetClock(TM2DateTime& time) {
    return ReadClock(true, time);
}

bool TMerlo2::SetTimestamp(uint8_t n, const TM2DateTime& t) {
    const Nanos readStart = clock_.Now();
    TM2DateTime before{};
    if (!ReadClock(false, before)) return false;
    const bool stored = SetClock(t) && LatchTimestamp(n);
    // Put the clock back where it would be now: the second read was somewhere within that second, so its
    // middle is the best guess. This is done after an abort too, or the monitor would keep the wrong time.
    const Nanos sinceRead = clock_.Now() - readStart + 500ms;
    const int64_t seconds = std::chrono::round<std::chrono::seconds>(sinceRead).count();
    const bool aborted = abortRequested_;
    abortRequested_ = false;
    const bool restored = WriteClock(AddSeconds(before, seconds));
    abortRequested_ = abortRequested_ || aborted;
    return stored && restored && !abortRequested_;
}

bool TMerlo2::GetTimestamp(uint8_t n, TM2DateTime& time) {
    return ReadTimestamp(n, true, time);
}

bool TMerlo2::SetStudyStartTime() {
    return MarkStudyStart();
}

// ---- Schedule entries ----

bool TMerlo2::SetSchedule(const TM2ScheduleEntry& e) {
    for (int attempt = 0; attempt < kScheduleTries; ++attempt) {
        if (AbortRequested()) return false;
        TM2ScheduleEntry readBack{};
        if (!WriteScheduleEntry(e) || !ReadScheduleEntry(e.Index, readBack)) continue;
        if (readBack.Index == e.Index && readBack.Hour == e.Hour && readBack.Minute == e.Minute &&
            readBack.Interval == e.Interval && readBack.Kind == e.Kind) {
            return true;
        }
    }
    return false;
}

bool TMerlo2::GetSchedule(TM2ScheduleEntry& e) {
    for (int attempt = 0; attempt < kScheduleTries; ++attempt) {
        if (AbortRequested()) return false;
        if (ReadScheduleEntry(e.Index, e)) return true;
    }
    return false;
}

// ---- Time dither and pressures ----

bool TMerlo2::SetTimeDither(uint8_t on) {
    if (FirmwareVersion() < kDitherFirmware) return false;
    return WriteTimeDither(on);
}

bool TMerlo2::GetTimeDither(uint8_t& on) {
    return ReadTimeDither(on);
}

bool TMerlo2::GetMaxPressure(uint16_t& pressure) {
    uint16_t target = 0;
    return ReadPressures(pressure, target);
}

bool TMerlo2::GetTargetPressure(uint16_t& pressure) {
    uint16_t maxPressure = 0;
    return ReadPressures(maxPressure, pressure);
}

// ---- Date correction ----

uint16_t TMerlo2::FixDate(uint16_t& year, uint16_t& month, uint16_t& day) const {
    return m2link::FixDate(year, month, day, ToshVersion, StudyStart, FixDateOverridden);
}

bool TMerlo2::OverrideFixDate(uint16_t value) {
    FixDateOverridden = value == kFixDateOverrideValue;
    return FixDateOverridden;
}

}  // namespace m2link
