// Exports that wake the monitor, read what it is, and program it.

#include "monitor_link/exports/ExportShim.h"

#include <algorithm>
#include <cstring>

using namespace m2link;

extern "C" {

// ---- Waking and information ----

uint16_t WakeUp(int16_t* count) noexcept {
    // A null pointer is refused before the export slot is taken, so the link is never touched for
    // it.
    if (count == nullptr) return 0;
    // Like every export here, it returns 0 when refused because another call runs, when there is
    // no link object, or when an exception is caught.
    return RunOnLink<uint16_t>("WakeUp", 0, [&](TMerlo2& link) { return Result(link.WakeUp(*count)); });
}

uint16_t GoToSleep(void) noexcept {
    return RunOnLink<uint16_t>("GoToSleep", 0, [](TMerlo2& link) { return Result(link.SendGoToSleep()); });
}

uint16_t TurnOff(void) noexcept {
    // Sends the same sleep command as GoToSleep; the two exports differ only in the name they log
    // under.
    return RunOnLink<uint16_t>("TurnOff", 0, [](TMerlo2& link) { return Result(link.SendGoToSleep()); });
}

uint16_t AutoSleep(uint8_t value) noexcept {
    return RunOnLink<uint16_t>("AutoSleep", 0,
                               [&](TMerlo2& link) { return Result(link.SetAutoSleep(value)); });
}

uint16_t GetABPVersion(uint16_t* version) noexcept {
    if (version == nullptr) return 0;
    // A version of 0 counts as failure but is still written to the caller.
    return RunOnLink<uint16_t>("GetABPVersion", 0, [&](TMerlo2& link) {
        *version = link.FirmwareVersion();
        return Result(*version != 0);
    });
}

uint16_t GetToshVersion(uint16_t* version) noexcept {
    if (version == nullptr) return 0;
    // Same rule as GetABPVersion: 0 is written out and reported as failure.
    return RunOnLink<uint16_t>("GetToshVersion", 0, [&](TMerlo2& link) {
        *version = link.ToshibaVersion();
        return Result(*version != 0);
    });
}

uint16_t GetSerialNumber(char* buffer) noexcept {
    if (buffer == nullptr) return 0;
    return RunOnLink<uint16_t>("GetSerialNumber", 0, [&](TMerlo2& link) {
        // The caller's buffer must hold at least 13 bytes: 12 characters plus a terminating zero.
        constexpr size_t kLength = 12;
        std::string serial;
        if (!link.ReadSerialNumber(serial)) {
            // On a failed read only the first byte is cleared, so the buffer reads as an empty
            // string.
            buffer[0] = '\0';
            return 0;
        }
        // Zero-filling all 13 bytes first keeps the text terminated when the serial number is
        // shorter than 12 characters; a longer one is cut at 12.
        std::memset(buffer, 0, kLength + 1);
        std::memcpy(buffer, serial.data(), std::min(serial.size(), kLength));
        return 1;
    });
}

uint16_t GetBattVoltage(uint16_t* hundredths) noexcept {
    if (hundredths == nullptr) return 0;
    return RunOnLink<uint16_t>("GetBattVoltage", 0, [&](TMerlo2& link) {
        uint16_t value = 0;
        // The caller's value is written only after a successful read; on failure it keeps what it
        // held.
        if (!link.ReadBatteryVoltage(value)) return 0;
        *hundredths = value;
        return 1;
    });
}

uint16_t GetDiagnostics(TM2Diagnostics* diagnostics) noexcept {
    if (diagnostics == nullptr) return 0;
    // ReadDiagnostics fills the caller's structure directly, so a failed read may leave it partly
    // written.
    return RunOnLink<uint16_t>("GetDiagnostics", 0,
                               [&](TMerlo2& link) { return Result(link.ReadDiagnostics(*diagnostics)); });
}

// ---- Programming ----

uint16_t Upload(TM2UploadRecord* record) noexcept {
    if (record == nullptr) return 0;
    // The record is passed as a modifiable reference, so Upload may change it.
    return RunOnLink<uint16_t>("Upload", 0, [&](TMerlo2& link) { return Result(link.Upload(*record)); });
}

uint16_t SetClock(const TM2DateTime* time) noexcept {
    if (time == nullptr) return 0;
    return RunOnLink<uint16_t>("SetClock", 0, [&](TMerlo2& link) { return Result(link.SetClock(*time)); });
}

uint16_t GetClock(TM2DateTime* time) noexcept {
    if (time == nullptr) return 0;
    return RunOnLink<uint16_t>("GetClock", 0, [&](TMerlo2& link) {
        // Reading into a zeroed local means the caller's time is replaced only on success.
        TM2DateTime t{};
        if (!link.GetClock(t)) return 0;
        *time = t;
        return 1;
    });
}

uint16_t SetTimestamp(uint8_t n, const TM2DateTime* time) noexcept {
    if (time == nullptr) return 0;
    return RunOnLink<uint16_t>("SetTimestamp", 0,
                               [&](TMerlo2& link) { return Result(link.SetTimestamp(n, *time)); });
}

uint16_t GetTimestamp(uint8_t n, TM2DateTime* time) noexcept {
    if (time == nullptr) return 0;
    return RunOnLink<uint16_t>("GetTimestamp", 0, [&](TMerlo2& link) {
        // Same pattern as GetClock: slot n's time reaches the caller only when the read succeeds.
        TM2DateTime t{};
        if (!link.GetTimestamp(n, t)) return 0;
        *time = t;
        return 1;
    });
}

uint16_t SetStudyStartTime(void) noexcept {
    return RunOnLink<uint16_t>("SetStudyStartTime", 0,
                               [](TMerlo2& link) { return Result(link.SetStudyStartTime()); });
}

uint16_t SetSchedule(const TM2ScheduleEntry* entry) noexcept {
    if (entry == nullptr) return 0;
    return RunOnLink<uint16_t>("SetSchedule", 0,
                               [&](TMerlo2& link) { return Result(link.SetSchedule(*entry)); });
}

uint16_t GetSchedule(TM2ScheduleEntry* entry) noexcept {
    if (entry == nullptr) return 0;
    return RunOnLink<uint16_t>("GetSchedule", 0, [&](TMerlo2& link) {
        // The local starts as a copy of the caller's entry, so any field GetSchedule reads comes
        // from the caller. The caller's entry is overwritten only on success.
        TM2ScheduleEntry e = *entry;
        if (!link.GetSchedule(e)) return 0;
        *entry = e;
        return 1;
    });
}

uint16_t Erase(void) noexcept {
    return RunOnLink<uint16_t>("Erase", 0, [](TMerlo2& link) { return Result(link.EraseMemory()); });
}

uint16_t StartKeyOnOff(uint16_t on) noexcept {
    // Any nonzero value means on; the same holds for DisplayOnOff and SchedulerOnOff.
    return RunOnLink<uint16_t>("StartKeyOnOff", 0,
                               [&](TMerlo2& link) { return Result(link.SetStartKey(on != 0)); });
}

uint16_t DisplayOnOff(uint16_t on) noexcept {
    return RunOnLink<uint16_t>("DisplayOnOff", 0,
                               [&](TMerlo2& link) { return Result(link.SetDisplay(on != 0)); });
}

uint16_t SchedulerOnOff(uint16_t on) noexcept {
    return RunOnLink<uint16_t>("SchedulerOnOff", 0,
                               [&](TMerlo2& link) { return Result(link.SetScheduler(on != 0)); });
}

uint16_t OnOffStatus(uint8_t* display, uint8_t* startKey, uint8_t* scheduler) noexcept {
    // All three outputs are required; one null pointer refuses the whole call.
    if (display == nullptr || startKey == nullptr || scheduler == nullptr) return 0;
    return RunOnLink<uint16_t>("OnOffStatus", 0, [&](TMerlo2& link) {
        return Result(link.ReadSwitches(*display, *startKey, *scheduler));
    });
}

uint16_t SetMaxPressure(uint16_t pressure) noexcept {
    return RunOnLink<uint16_t>("SetMaxPressure", 0,
                               [&](TMerlo2& link) { return Result(link.WriteMaxPressure(pressure)); });
}

uint16_t GetMaxPressure(uint16_t* pressure) noexcept {
    if (pressure == nullptr) return 0;
    *pressure = 0;
    return RunOnLink<uint16_t>("GetMaxPressure", 0,
                               [&](TMerlo2& link) { return Result(link.GetMaxPressure(*pressure)); });
}

uint16_t SetTargetPressure(uint16_t pressure) noexcept {
    return RunOnLink<uint16_t>("SetTargetPressure", 0,
                               [&](TMerlo2& link) { return Result(link.WriteTargetPressure(pressure)); });
}

uint16_t GetTargetPressure(uint16_t* pressure) noexcept {
    if (pressure == nullptr) return 0;
    *pressure = 0;
    return RunOnLink<uint16_t>("GetTargetPressure", 0,
                               [&](TMerlo2& link) { return Result(link.GetTargetPressure(*pressure)); });
}

uint16_t SetConfigByte(uint8_t value) noexcept {
    return RunOnLink<uint16_t>("SetConfigByte", 0,
                               [&](TMerlo2& link) { return Result(link.WriteConfigByte(value)); });
}

uint16_t GetConfigByte(uint8_t* value) noexcept {
    if (value == nullptr) return 0;
    // Unlike the pressure getters, the value is not cleared first, so a refused call leaves it
    // unchanged.
    return RunOnLink<uint16_t>("GetConfigByte", 0,
                               [&](TMerlo2& link) { return Result(link.ReadConfigByte(*value)); });
}

uint16_t SetTimeDither(uint8_t on) noexcept {
    // The byte is passed through as given, not reduced to 0 or 1.
    return RunOnLink<uint16_t>("SetTimeDither", 0,
                               [&](TMerlo2& link) { return Result(link.SetTimeDither(on)); });
}

uint16_t GetTimeDither(uint8_t* on) noexcept {
    // As with GetConfigByte, a refused call leaves the caller's byte as it was.
    if (on == nullptr) return 0;
    return RunOnLink<uint16_t>("GetTimeDither", 0,
                               [&](TMerlo2& link) { return Result(link.GetTimeDither(*on)); });
}

}  // extern "C"
