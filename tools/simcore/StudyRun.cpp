/*
 * Hands out a running study's due readings each time the monitor's clock is checked, and derives
 * each reading's values from its number alone.
 */
#include "tools/simcore/StudyRun.h"

#include <algorithm>
#include <utility>

namespace simcore {

void StudyRun::Begin(StudySchedule schedule, const DeviceDateTime& start) {
    schedule_ = std::move(schedule);
    start_ = upTo_ = start;
    running_ = true;
    taken_ = 0;
}

std::vector<ScheduledReading> StudyRun::TakeDue(const DeviceDateTime& now) {
    // If `now` is not past upTo_, nothing is returned and upTo_ stays the same, so a held clock or
    // one set back never hands out a reading twice.
    if (!running_ || SecondsOf(now) <= SecondsOf(upTo_)) return {};
    std::vector<ScheduledReading> due = schedule_.Between(upTo_, now);
    upTo_ = now;
    taken_ += due.size();
    return due;
}

MeasuredValues StudyValues(size_t n) {
    // A fixed scramble of the number, so that neighbouring readings differ.
    uint32_t h = static_cast<uint32_t>(n) * 2654435761u + 0x9E3779B9u;
    h ^= h >> 15;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    MeasuredValues v;
    // Each value takes different bits of h (low, from bit 8, from bit 16), so the values do not
    // rise and fall together.
    v.Diastolic = 60 + static_cast<int>(h % 40);
    v.Systolic = std::max(v.Diastolic + 30, 105 + static_cast<int>((h >> 8) % 60));
    v.HeartRate = 55 + static_cast<int>((h >> 16) % 40);
    return v;
}

}  // namespace simcore
