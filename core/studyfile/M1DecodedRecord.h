#pragma once
// `TM1DecodedRecord`: one record of a first-generation monitor's memory image, decoded; the first-generation
// link fills it and the study file turns readings and events into `TBPRec`s.

#include <cstdint>

namespace quelvin {

// Values of TM1DecodedRecord::Kind.
enum : uint8_t {
    m1kEmpty = 0,
    m1kDateMarker = 1,
    m1kTimeSlot = 2,
    m1kReading = 3,
    m1kEvent1 = 4,
    m1kEvent2 = 5,
};

struct TM1DecodedRecord {
    uint8_t Kind = 0;
    uint32_t Flags = 0;  // the record's two flag bits from its block's byte 0
    uint16_t Year = 0;
    uint16_t Month = 0;
    uint16_t Day = 0;
    uint16_t Hour = 0;
    uint16_t Minute = 0;
    uint16_t ValueA = 0;      // systolic for a reading
    uint16_t ValueB = 0;      // diastolic, or an event's code
    uint16_t ValueC = 0;      // heart rate, or an event's sub-code
    uint8_t MarkerByte0 = 0;  // date markers only
    uint8_t MarkerByte4 = 0;  // date markers only
    uint8_t Stream = 0;       // 1 first stream, 0 second stream
};

}  // namespace quelvin
