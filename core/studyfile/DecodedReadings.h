#pragma once
// `TDecodedReadings`: the readings of one test decoded once from one version of a study file, with the test's
// monitor kind and period starts of that version. Every walk over a test's readings (counts, extremes,
// statistics, hourly averages, the graph, exports, report tables) reads them instead of looking each reading
// up and decoding its text again; `TQuelvinProFile::DecodedReadings` makes them and keeps them until the file
// changes.

#include "core/studyfile/BPRec.h"
#include "core/studyfile/QuelvinProFileQueries.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace quelvin {

enum class TMonitorKind : uint8_t;

// One reading key of the test as its decoding left it.
struct TDecodedReading {
    enum class State : uint8_t {
        Readable,        // Rec holds the reading
        ChecksumFailed,  // Rec holds the reading; its stored checksum differs from the computed one
        Missing,         // an empty value or a tag that is not the test's: no reading
        Raises,          // a text that is no record: ReadReading raises, TryReadReading gives none
    };
    int32_t Number = 0;
    State Read = State::Missing;
    uint8_t StoredChecksum = 0;
    uint8_t ComputedChecksum = 0;
    TBPRec Rec;  // unpacked, MAP computed from the pressures
};

class TDecodedReadings {
public:
    int32_t Test = 0;   // the test number they belong to
    int32_t Count = 0;  // "Count" as GetReadingCount read it (-1 when absent)
    // One entry for each number 1..Count that has a reading key, ascending: the cost follows the file, not a
    // count that may be damaged.
    std::vector<TDecodedReading> Stored;

    // The test's monitor kind and period starts, each read once with the readings; what reading them raised
    // is kept and raised again where the question is asked. The starts depend on the process-wide fallback
    // starts, which are kept as they were then.
    TMonitorKind Kind{};
    std::exception_ptr KindError;
    PeriodStarts Starts;
    PeriodStarts FallbackStarts;
    std::exception_ptr StartsError;

    // The entry of reading n; none when n has no key among 1..Count.
    const TDecodedReading* Find(int32_t n) const;
};

}  // namespace quelvin
