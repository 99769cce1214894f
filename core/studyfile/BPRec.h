#pragma once
// One blood-pressure reading: `TBPRec` in memory (20 bytes when it crosses a library boundary) and
// `StoredBPRec`, the 16 bytes a study file keeps of it, with the helpers that turn its codes into text.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace quelvin {

// Values of TBPRec::Status; only a valid reading enters statistics and extremes.
enum : uint8_t {
    bpsValid = 0,
    bpsExcluded = 1,
    bpsNoBloodPressure = 2,
    bpsEventMarker = 3,
};

struct TBPRec {
    static constexpr std::size_t Size = 20;

    uint8_t Spare = 0;  // byte 0, kept but never stored in a study file
    uint8_t Flags = 0;  // bits 1, 2, 4, 8; see ReadingFlagLetters
    uint16_t Sys = 0;   // mmHg
    uint16_t Dia = 0;
    uint16_t HR = 0;  // first-generation events: the event's sub-code
    uint16_t MAP = 0;
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Month = 0;
    uint8_t Day = 0;
    uint8_t Year = 0;  // two digits; see ExpandYear
    uint8_t ErrorBits = 0;
    uint8_t Condition = 0;
    uint8_t Code = 0;      // monitor's code; first generation: event class
    uint8_t Status = 0;    // bpsValid .. bpsEventMarker
    uint8_t Checksum = 0;  // byte 15 of the stored form

    bool operator==(const TBPRec&) const = default;

    // The byte layout other programs see: little-endian words at 2, 4, 6 and 8, the bytes in field order.
    std::array<uint8_t, Size> ToBytes() const;
    static TBPRec FromBytes(std::span<const uint8_t, Size> bytes);
};

// Byte 0 unused, 1 Flags, 2-5 low bytes of Sys, Dia, HR, MAP, 6-14 Hour .. Status, 15 checksum.
using StoredBPRec = std::array<uint8_t, 16>;

// Sys below Dia means a systolic value of 256 or more that was stored by its low byte; a stored Sys of 0 is
// no systolic and stays 0.
TBPRec UnpackBPRec(const StoredBPRec& stored);
// Keeps the low 8 bits of the pressures and the rate; byte 15 is copied from Checksum (the writer sets it).
StoredBPRec PackBPRec(const TBPRec& rec);

// A stored two-digit year as a calendar year: 0..90 are 2000..2090, 91..99 are 1991..1999, 100 and more as
// they are.
int ExpandYear(int year);

// "r" for bit 2, "t" for 8, "-" for 1, "+" for 4, in that order.
std::string ReadingFlagLetters(uint8_t flags);

// Bits 1..128 as "1", "2", "2", "3", "4", "5", "6", "7" joined by commas; bits 2 and 4 both print "2", a text
// that exports carry and that therefore stays as it is.
std::string ErrorBitsText(uint8_t errorBits);

// Numbered text 16 + code.
std::string ReadingCodeText(uint8_t code);

// The status a reading is shown with: stored as valid or excluded but without a systolic or diastolic value,
// it has no blood pressure (status 2), whatever the file says until the program rewrites it.
uint8_t ShownReadingStatus(const TBPRec& rec);
// Whether a reading enters statistics, extremes and counts of valid readings: shown as valid, so a reading
// without a pressure counts nowhere, whether or not the file has been rewritten yet.
bool IsValidReading(const TBPRec& rec);

// (Sys + 2 Dia) / 3 rounded half to even; with whole numbers the quotient never ends in exactly .5.
uint16_t ReadingMAP(uint16_t sys, uint16_t dia);

}  // namespace quelvin
