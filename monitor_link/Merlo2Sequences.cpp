// Waking the monitor and programming a study into it.

#include "monitor_link/LinkErrors.h"
#include "monitor_link/LinkSettings.h"
#include "monitor_link/ScheduleOrder.h"
#include "monitor_link/TMerlo2.h"

#include <algorithm>

namespace m2link {

using namespace std::chrono_literals;

namespace {

constexpr int kWakeAttempts = 5;
constexpr int kBreakPulses = 5;
constexpr Nanos kBreakHalfPeriod = 25ms;
// Above this firmware version (2.00) the monitor counts as awake.
constexpr uint16_t kAwakeFirmware = 200;
// From this firmware version (2.52) the pressures can be read back and the time dither set.
constexpr uint16_t kPressureReadBackFirmware = 252;

}  // namespace

// ---- Wake-up ----

bool TMerlo2::WakeUp(int16_t& count) {
    for (int attempt = 1; attempt <= kWakeAttempts; ++attempt) {
        if (AbortRequested()) return false;
        try {
            Notify(mnWakeAttempt, attempt);
        } catch (const EAbort&) {
            return false;
        }
        ReportTimeouts = attempt == kWakeAttempts;

        for (int pulse = 0; pulse < kBreakPulses; ++pulse) {
            SetBreakSignal(true);
            const bool held = Pause(kBreakHalfPeriod);
            SetBreakSignal(false);  // never left on, also after an abort
            if (!held || !Pause(kBreakHalfPeriod)) return false;
        }

        // Every command below absorbs its own failure, a reported time-out included; an abort leaves the
        // engine's abort state, which ends the attempts.
        if (FirmwareVersion() <= kAwakeFirmware) continue;
        const int32_t readings = ReadReadingCount();
        count = static_cast<int16_t>(readings);
        // Without a real count the host cannot tell whether erasing loses readings: try again.
        if (readings < 0) continue;
        ToshVersion = ToshibaVersion();
        if (ToshVersion == 0) continue;
        if (AbortRequested()) return false;
        RereadStudyStart();
        return !AbortRequested();
    }
    return false;
}

void TMerlo2::RereadStudyStart() {
    TM2DateTime start{};
    if (GetTimestamp(0, start)) {
        StudyStart = start;
    } else {
        StudyStart = TM2DateTime{};
        StudyStart.Index = 255;  // unknown: the date correction stays off
    }
}

// ---- Programming ----

void TMerlo2::UploadStepDone() {
    ++StepCounter;
    Notify(mnUploadStep, StepCounter);
}

bool TMerlo2::Upload(TM2UploadRecord& record) {
    StepCounter = 0;
    const uint16_t firmware = FirmwareVersion();
    if (firmware == 0) return false;
    bool done = false;
    try {
        done = UploadSteps(record, firmware);
        if (!done) return false;  // a failed step: the monitor is left as it is, no re-read
        Notify(mnUploadDone, 0);
    } catch (...) {
        // An abort answered to a step notification: the study start is read again all the same.
        done = false;
    }
    StepCounter = 0;
    ClearAbort();
    RereadStudyStart();
    return done;
}

bool TMerlo2::UploadSteps(TM2UploadRecord& r, uint16_t firmware) {
    auto step = [this](bool ok) {
        if (ok) UploadStepDone();
        return ok;
    };
    const TM2DateTime clock = r.Clock;
    if (!step(SetClock(clock))) return false;       // 1
    if (!step(SendProgramStepD05())) return false;  // 2
    if (!step(SetScheduler(0))) return false;       // 3
    if (!step(EraseMemory())) return false;         // 4
    for (uint8_t page = 0; page < 8; ++page) {      // 5-12
        if (!step(WriteScratchpadPage(page, ByteView(r.HostData + 8 * page, 8)))) return false;
    }
    if (!step(SetStartKey(r.StartKeyEnabled))) return false;  // 13
    if (!step(SetDisplay(r.DisplayEnabled))) return false;    // 14

    const uint16_t maxPressure = r.MaxPressure;  // 15
    const uint16_t target = std::min<uint16_t>(maxPressure, TargetPressureParam.load());
    bool pressures = WriteMaxPressure(maxPressure) && WriteTargetPressure(target);
    if (pressures && firmware >= kPressureReadBackFirmware) {
        uint16_t maxRead = 0;
        uint16_t targetRead = 0;
        pressures = ReadPressures(maxRead, targetRead) && maxRead == maxPressure && targetRead == target;
    }
    if (!step(pressures)) return false;

    if (!step(WriteConfigByte(r.ConfigByte))) return false;  // 16

    SortScheduleEntries(r);  // 17-24
    for (uint8_t i = 0; i < 8; ++i) r.Schedule[i].Index = i;
    for (uint8_t i = 0; i < 8; ++i) {
        const TM2ScheduleEntry entry = r.Schedule[i];
        if (!step(SetSchedule(entry))) return false;
    }

    if (!step(SetStudyStartTime())) return false;               // 25
    if (!step(SetScheduler(r.SchedulerEnabled))) return false;  // 26
    if (!SendProgramStepC00()) return false;
    if (firmware >= kPressureReadBackFirmware && !SetTimeDither(TimeDitherParam.load())) return false;
    // 27: a monitor without a schedule has nothing to do until the next study.
    if (!step(r.SchedulerEnabled != 0 || SendGoToSleep())) return false;
    return true;
}

}  // namespace m2link
