#pragma once
// Decoding the monitor's 8-byte stored records (reading, schedule entry, timestamp) into the library's
// records, and the widened form of a reading.

#include "monitor_link/LinkTypes.h"
#include "monitor_link/include/m2dllprj.h"

#include <array>
#include <functional>

namespace m2link {

using StoredRecord = std::array<uint8_t, 8>;

// The date correction for dates from monitors with an old clock: may change year, month and day.
using DateCorrectionFn = std::function<void(uint16_t& year, uint16_t& month, uint16_t& day)>;

TM2DllBPRec DecodeReadingRecord(const StoredRecord& record);

// `index` is the record's number in the dump.
TM2ScheduleEntry DecodeScheduleRecord(const StoredRecord& record, uint8_t index);

// `index` is the timestamp number; the correction (when given) applies for numbers above 0.
TM2DateTime DecodeTimestampRecord(const StoredRecord& record, uint8_t index,
                                  const DateCorrectionFn& correction = {});

// The systolic pressure is the stored low 8 bits plus 256 when those are below the diastolic value.
TM2ReadingEx WidenReading(const TM2DllBPRec& reading);

}  // namespace m2link
