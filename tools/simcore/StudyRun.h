#pragma once
// A study while it runs on a simulated monitor: started at a moment of the monitor's clock with its
// schedule, it hands out the readings that have come due each time the monitor looks (a command arrives,
// its clock is moved on), so the store fills as the clock runs, virtual or real. The values of a study's
// readings are plausible and the same for the same reading number.

#include "tools/simcore/StudySchedule.h"

#include <cstddef>

namespace simcore {

class StudyRun {
public:
    // Readings by `schedule` after `start`; an earlier study ends.
    void Begin(StudySchedule schedule, const DeviceDateTime& start);
    void End() { running_ = false; }
    bool Running() const { return running_; }
    const StudySchedule& Schedule() const { return schedule_; }
    const DeviceDateTime& StartedAt() const { return start_; }

    // The readings that came due since the study began or since the last call, up to and including
    // `now`; none while no study runs or when `now` is not later than the last call's.
    std::vector<ScheduledReading> TakeDue(const DeviceDateTime& now);
    // Readings handed out since the study began.
    size_t Taken() const { return taken_; }

private:
    StudySchedule schedule_;
    DeviceDateTime start_{};
    DeviceDateTime upTo_{};
    bool running_ = false;
    size_t taken_ = 0;
};

// What a study measures at its reading `n` (from 0): systolic 105-164, diastolic 60-99 and at least 30 below
// it, heart rate 55-94.
struct MeasuredValues {
    int Systolic = 0;
    int Diastolic = 0;
    int HeartRate = 0;
};
MeasuredValues StudyValues(size_t n);

}  // namespace simcore
