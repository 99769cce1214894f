/*
 * Builds the configuration record from plain values. The host data area is filled with spaces, and
 * the text, times and pressure are written into it at fixed offsets. Then the switches, the
 * schedule from BuildSchedule and the clock are set in the record's own fields.
 */
#include "monitor/merlo2/M2UploadRecord.h"

#include <algorithm>
#include <cstring>

#include "monitor/Schedule.h"

namespace quelvin {

namespace {

constexpr std::size_t kNameAt = 0;
constexpr std::size_t kIDAt = 32;
constexpr std::size_t kAsleepAt = 48;
constexpr std::size_t kAwakeAt = 50;
constexpr std::size_t kPressureAt = 52;

void PutText(TM2UploadRecord& record, std::size_t at, const std::string& text, std::size_t limit) {
    // Copies at most `limit` bytes with no terminator, so shorter text leaves the rest as spaces;
    // for example, "Ann" fills only bytes 0-2 of the name.
    std::memcpy(record.HostData + at, text.data(), std::min(text.size(), limit));
}

void PutTime(TM2UploadRecord& record, std::size_t at, TDateTime time) {
    const int minute = TSchedule::TimeToMinute(time);
    record.HostData[at] = static_cast<uint8_t>(minute / 60);
    record.HostData[at + 1] = static_cast<uint8_t>(minute % 60);
}

}  // namespace

TM2UploadRecord BuildUploadRecord(const M2UploadValues& v) {
    TM2UploadRecord record;
    std::memset(&record, 0, sizeof record);
    std::memset(record.HostData, ' ', sizeof record.HostData);
    PutText(record, kNameAt, v.PatientName, M2PatientNameBytes);
    PutText(record, kIDAt, v.PatientID, M2PatientIDBytes);
    PutTime(record, kAsleepAt, v.Schedule.AsleepTime);
    PutTime(record, kAwakeAt, v.Schedule.AwakeTime);
    const auto pressure = static_cast<uint16_t>(v.MaxPressure);
    // Low byte first: 280 mmHg is 0x0118, written as 0x18 then 0x01.
    record.HostData[kPressureAt] = static_cast<uint8_t>(pressure & 0xFF);
    record.HostData[kPressureAt + 1] = static_cast<uint8_t>(pressure >> 8);

    record.StartKeyEnabled = v.StartKeyEnabled ? 1 : 0;
    record.DisplayEnabled = v.DisplayEnabled ? 1 : 0;
    record.SchedulerEnabled = v.SchedulerEnabled ? 1 : 0;
    record.ConfigByte = static_cast<uint8_t>(v.ConfigByte);
    record.MaxPressure = pressure;

    const M2Schedule schedule = BuildSchedule(v.Schedule);
    std::copy(schedule.begin(), schedule.end(), record.Schedule);

    DateTimeParts clock;
    // The offset is in hours while a TDateTime counts days, so an offset of -5 sets the clock five
    // hours behind the present time.
    DecodeDateTime(v.Now + v.HourOffset / 24.0, clock);
    record.Clock.Index = 0;
    record.Clock.Hour = clock.Hour;
    record.Clock.Minute = clock.Minute;
    record.Clock.Second = clock.Second;
    record.Clock.Month = clock.Month;
    record.Clock.Day = clock.Day;
    record.Clock.Year = clock.Year;
    record.Clock.Valid = 0;
    return record;
}

}  // namespace quelvin
