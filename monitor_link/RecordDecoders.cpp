/*
 * Unpacks the monitor's 8-byte stored records into the library's reading, schedule and timestamp
 * structs, each marked valid only when its CRC checks.
 */
#include "monitor_link/RecordDecoders.h"

#include "monitor_link/Bcd.h"
#include "monitor_link/RecordCrc.h"

namespace m2link {

TM2DllBPRec DecodeReadingRecord(const StoredRecord& record) {
    TM2DllBPRec r{};
    r.Systolic = record[0];
    r.Diastolic = record[1];
    r.MAP = record[2];
    r.HeartRate = record[3];
    // The minute of day is 12 bits: byte 4 low, low nibble of byte 5 high; e.g. 0x2C and 0x02 give
    // 44 + 512 = 556, so 9:16.
    const unsigned minuteOfDay = record[4] + (record[5] & 0x0Fu) * 256u;
    r.Hour = static_cast<uint8_t>(minuteOfDay / 60);
    r.Minute = static_cast<uint8_t>(minuteOfDay % 60);
    r.Code = record[6];
    // The high nibble of byte 5 is kept in place as flags, not shifted down.
    r.Flags = static_cast<uint8_t>(record[5] & 0xF0);
    // Fields are filled even on a bad CRC; callers must check Valid.
    r.Valid = RecordCrcGood(record) ? 1 : 0;
    return r;
}

TM2ScheduleEntry DecodeScheduleRecord(const StoredRecord& record, uint8_t index) {
    TM2ScheduleEntry e{};
    e.Index = index;
    e.Hour = FromBcd(record[0]);
    e.Minute = FromBcd(record[1]);
    e.Interval = record[4];
    e.Kind = record[5];
    e.Valid = RecordCrcGood(record) ? 1 : 0;
    return e;
}

TM2DateTime DecodeTimestampRecord(const StoredRecord& record, uint8_t index,
                                  const DateCorrectionFn& correction) {
    TM2DateTime t{};
    t.Index = index;
    t.Hour = FromBcd(record[0]);
    t.Minute = FromBcd(record[1]);
    t.Second = 0;
    // Only the year byte is stored, read as BCD and offset by 2000.
    uint16_t year = static_cast<uint16_t>(2000 + FromBcd(record[6]));
    uint16_t month = FromBcd(record[4]);
    uint16_t day = FromBcd(record[5]);
    // Timestamp 0 is never corrected, nor any timestamp when no correction is given.
    if (index > 0 && correction) correction(year, month, day);
    t.Year = year;
    t.Month = month;
    t.Day = day;
    t.Valid = RecordCrcGood(record) ? 1 : 0;
    return t;
}

TM2ReadingEx WidenReading(const TM2DllBPRec& reading) {
    TM2ReadingEx x{};
    // A stored value below the diastolic is taken as wrapped; e.g. stored 10 with diastolic 90
    // gives 266.
    x.Systolic = static_cast<int16_t>(reading.Systolic + (reading.Systolic < reading.Diastolic ? 256 : 0));
    x.Diastolic = reading.Diastolic;
    x.MAP = reading.MAP;
    x.HeartRate = reading.HeartRate;
    x.Hour = reading.Hour;
    x.Minute = reading.Minute;
    x.Code = reading.Code;
    x.Flags = reading.Flags;
    x.Valid = reading.Valid;
    return x;
}

}  // namespace m2link
