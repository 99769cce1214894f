/*
 * Packs the simulated monitor's readings, schedule entries and timestamps into 8-byte dump
 * records. Each record is built from seven data bytes handed to m2link::SealRecord.
 * GenerateReadings makes sample readings that repeat for the same seed.
 */
#include "tools/m2sim/SimRecords.h"

#include "monitor_link/Bcd.h"
#include "monitor_link/RecordCrc.h"

namespace m2sim {

using m2link::ToBcd;

SimRecordBytes EncodeReadingRecord(const SimReading& r) {
    // Systolic keeps only its low 8 bits. Minute 1000 (0x3E8) with flags 0x80 gives bytes 0xE8 and
    // 0x83, because the minute's top four bits share a byte with the flag nibble.
    return m2link::SealRecord({static_cast<uint8_t>(r.Systolic & 0xFF), r.Diastolic, r.MAP, r.HeartRate,
                               static_cast<uint8_t>(r.MinuteOfDay & 0xFF),
                               static_cast<uint8_t>(((r.MinuteOfDay >> 8) & 0x0F) | (r.Flags & 0xF0)),
                               r.Code});
}

SimRecordBytes EncodeScheduleRecord(const SimScheduleSlot& s) {
    return m2link::SealRecord({ToBcd(s.Hour), ToBcd(s.Minute), 0, 0, s.Interval, s.Kind, 0});
}

SimRecordBytes EncodeTimestampRecord(const SimTimestamp& t) {
    // Only the last two digits of the year are kept.
    return m2link::SealRecord(
        {ToBcd(static_cast<unsigned>(t.Time.Hour)), ToBcd(static_cast<unsigned>(t.Time.Minute)), 0, 0,
         ToBcd(static_cast<unsigned>(t.Time.Month)), ToBcd(static_cast<unsigned>(t.Time.Day)),
         ToBcd(static_cast<unsigned>(t.Time.Year % 100))});
}

std::vector<SimReading> GenerateReadings(size_t count, uint32_t seed) {
    std::vector<SimReading> readings;
    readings.reserve(count);
    // The seed is mixed once, and then each draw is one linear congruential step. The draws' order
    // fixes every value, so reordering them changes all readings for a seed.
    uint32_t state = seed * 2654435761u + 1u;
    auto next = [&state](uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    for (size_t i = 0; i < count; ++i) {
        SimReading r;
        r.Diastolic = static_cast<uint8_t>(55 + next(60));
        // Every 17th reading from index 5 widens the spread to 200, so systolic can reach 114 + 25
        // + 199 = 338.
        r.Systolic = static_cast<uint16_t>(r.Diastolic + 25 + next(i % 17 == 5 ? 200 : 80));
        r.MAP = static_cast<uint8_t>((r.Systolic + 2 * r.Diastolic) / 3);
        r.HeartRate = static_cast<uint8_t>(50 + next(70));
        // Readings are 20 minutes apart from 08:00 (minute 480) and wrap back to it after 72
        // readings.
        r.MinuteOfDay = static_cast<uint16_t>((480 + i * 20) % 1440);
        r.Flags = static_cast<uint8_t>(next(4) == 0 ? 0x80 : 0x00);
        r.Code = static_cast<uint8_t>(next(10) == 0 ? 0x21 : 0x00);
        readings.push_back(r);
    }
    return readings;
}

}  // namespace m2sim
