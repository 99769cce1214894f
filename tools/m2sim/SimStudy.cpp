/*
 * Turns the eight schedule entries into a day of periods for simcore::StudySchedule, and builds
 * the reading stored for each study measurement. Entries are ordered by minute of the day. Each
 * period starts at an entry's minute and takes the interval and kind of the first entry later than
 * it.
 */
#include "tools/m2sim/SimStudy.h"

#include "tools/simcore/StudyRun.h"

#include <algorithm>
#include <vector>

namespace m2sim {

namespace {

int Key(const SimScheduleSlot& slot) {
    return slot.Hour * 60 + slot.Minute;
}

}  // namespace

int IntervalMinutes(uint8_t code) {
    static constexpr int kMinutes[] = {5, 10, 15, 20, 30, 45, 60, 90, 120};
    return code < std::size(kMinutes) ? kMinutes[code] : 0;
}

simcore::StudySchedule ScheduleOfSlots(const std::array<SimScheduleSlot, 8>& slots) {
    std::vector<SimScheduleSlot> sorted(slots.begin(), slots.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const SimScheduleSlot& a, const SimScheduleSlot& b) {
        return Key(a) != Key(b) ? Key(a) < Key(b) : a.Interval < b.Interval;
    });
    std::vector<int> starts = {0};
    for (const SimScheduleSlot& slot : sorted)
        if (Key(slot) > 0 && Key(slot) < 1440 && Key(slot) != starts.back()) starts.push_back(Key(slot));
    std::vector<simcore::SchedulePeriod> periods;
    for (const int start : starts) {
        const auto closing = std::find_if(sorted.begin(), sorted.end(),
                                          [start](const SimScheduleSlot& slot) { return Key(slot) > start; });
        // With entries at 07:00 code 2 and 22:00 code 4 and the rest empty, the starts 0, 420 and
        // 1320 get 15 minutes, 30 minutes, and 0 minutes from an hour-24 entry's code 0x80. The
        // wrap to the first entry applies only when no entry lies later.
        const SimScheduleSlot& slot = closing != sorted.end() ? *closing : sorted.front();
        periods.push_back({start, IntervalMinutes(slot.Interval), slot.Kind});
    }
    return simcore::StudySchedule(std::move(periods));
}

SimReading StudyReading(size_t n, const simcore::DeviceDateTime& when) {
    const simcore::MeasuredValues v = simcore::StudyValues(n);
    SimReading r;
    r.Systolic = static_cast<uint16_t>(v.Systolic);
    r.Diastolic = static_cast<uint8_t>(v.Diastolic);
    // Rounded to the nearest value: systolic 121 and diastolic 80 give 282 / 3 = 94, where the
    // plain quotient of 281 / 3 would be 93.
    r.MAP = static_cast<uint8_t>((v.Systolic + 2 * v.Diastolic + 1) / 3);
    r.HeartRate = static_cast<uint8_t>(v.HeartRate);
    r.MinuteOfDay = static_cast<uint16_t>(when.Hour * 60 + when.Minute);
    return r;
}

}  // namespace m2sim
