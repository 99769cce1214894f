#pragma once
// Memory contents of the simulated first-generation monitor, as a study leaves them, and the record encoder
// they are written with. The encoder is this simulator's own, written from the protocol's description
// (records of five bytes, big-endian time words day x 2048 + hour x 64 + minute, date markers with the year
// mod 4 in bits 4-5 of byte 3 and the month in bits 0-3, 64 added for the January flag); it shares no code
// with the program, so the two can check each other.

#include "tools/m1sim/M1Device.h"

#include <array>
#include <optional>
#include <string_view>

namespace m1sim {

using M1Record = std::array<uint8_t, 5>;

M1Record ReadingRecord(int day, int hour, int minute, int systolic, int diastolic, int rate);
// A scheduled time without values (kind 2).
M1Record TimeSlotRecord(int day, int hour, int minute);
// Byte 2 a code, byte 3 zero, byte 4 as given: kind 4 when it is not 0, kind 5 when it is.
M1Record EventRecord(int day, int hour, int minute, uint8_t code, uint8_t byte4);
M1Record MarkerRecord(int year, int month, uint8_t linkBlock, uint8_t linkOffset, bool januaryFlag = false);

// Record n of a stream starting at `startBlock` lives in block start + n div 3, slot n mod 3.
void PutRecord(M1Device& device, int block, int slot, const M1Record& record, uint8_t flags = 0);

enum class M1Scenario {
    Empty,         // header and patient, no readings in either stream
    FirstStream,   // a first stream of filled slots (one missed), an empty second stream
    SecondStream,  // the first stream and a second one with manual readings and events
    MonthChange,   // a first stream from 31 March to 1 April 2025
    YearChange,    // a first stream from 31 December 2027 to 1 January 2028, the January marker flagged
    FullImage,     // a first stream with no empty record up to block 247
};

std::optional<M1Scenario> ParseM1Scenario(std::string_view name);
const char* M1ScenarioName(M1Scenario scenario);
// Writes the scenario's memory and information bytes 0-9 (the clock is left as it runs).
void LoadScenario(M1Device& device, M1Scenario scenario);

}  // namespace m1sim
