#pragma once
// The floor of an operation over one test's readings: one parse of the study file plus one pass in memory
// over its readings, decoded beforehand into a std::vector. No operation that reads the readings can do
// less; the pass never goes through the ini engine, so lookups and their file looks are not part of it.
// Also readings at any count, spread over as many days as they need (the tests' builders stay in one month).
// The floor of writing a file durably is in DurableWrite.h.

#include "core/ini/IniDocument.h"
#include "core/studyfile/BPRec.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/DateTime.h"

#include "BenchSupport.h"
#include "DurableWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace benchsupport {

// Reading `i` (from 1) of a series `step` minutes apart from 08:00 on 1 June 2005, over months when the
// series is long; pressures and rate vary from one reading to the next as in the tests' VariedReading.
inline quelvin::TBPRec SpreadReading(int i, int step, uint8_t status = quelvin::bpsValid) {
    const quelvin::TDateTime at =
        quelvin::EncodeDate(2005, 6, 1) + (8 * 60 + static_cast<double>(i) * step) / (24.0 * 60.0) + 1e-7;
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    quelvin::DecodeDateTime(at, year, month, day, hour, minute, second, msec);
    quelvin::TBPRec r;
    r.Sys = static_cast<uint16_t>(110 + i % 40);
    r.Dia = static_cast<uint16_t>(70 + i % 25);
    r.HR = static_cast<uint16_t>(60 + i % 30);
    r.MAP = quelvin::ReadingMAP(r.Sys, r.Dia);
    r.Hour = static_cast<uint8_t>(hour);
    r.Minute = static_cast<uint8_t>(minute);
    r.Month = static_cast<uint8_t>(month);
    r.Day = static_cast<uint8_t>(day);
    r.Year = static_cast<uint8_t>(year % 100);
    r.Status = status;
    return r;
}

// The readings of `file`'s selected test, decoded once (untimed): the floor's input.
inline std::vector<quelvin::TBPRec> DecodedReadings(quelvin::TQuelvinProFile& file) {
    const quelvin::IniSnapshot look = file.Snapshot();
    std::vector<quelvin::TBPRec> readings;
    const int32_t count = file.GetReadingCount();
    readings.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 1; i <= count; ++i) readings.push_back(file.ReadReading(i));
    return readings;
}

// One pass over decoded readings doing what statistics need of each: its status, its pressures, rate and
// mean pressure summed, squared and bounded, its hour counted.
inline int64_t PassOver(const std::vector<quelvin::TBPRec>& readings) {
    std::array<int64_t, 4> sum{}, squares{};
    std::array<int, 4> low{9999, 9999, 9999, 9999}, high{};
    std::array<int, 24> perHour{};
    int valid = 0;
    for (const quelvin::TBPRec& r : readings) {
        if (r.Status != quelvin::bpsValid) continue;
        ++valid;
        const std::array<int, 4> values{r.Sys, r.Dia, r.HR, r.MAP};
        for (std::size_t v = 0; v < values.size(); ++v) {
            sum[v] += values[v];
            squares[v] += static_cast<int64_t>(values[v]) * values[v];
            low[v] = std::min(low[v], values[v]);
            high[v] = std::max(high[v], values[v]);
        }
        ++perHour[r.Hour % 24];
    }
    int64_t folded = valid;
    for (std::size_t v = 0; v < sum.size(); ++v) folded += sum[v] + squares[v] + low[v] + high[v];
    for (const int h : perHour) folded += h;
    return folded;
}

// Seconds of one parse of the file at `path` by the ini engine, the whole of what opening it must read: a
// copy that no one holds is parsed, so that an open document of the file itself is not shared.
class ParseFloor {
public:
    explicit ParseFloor(const std::string& path) : copy_(path + ".floor") {
        std::filesystem::copy_file(path, copy_, std::filesystem::copy_options::overwrite_existing);
    }
    ~ParseFloor() {
        std::error_code ignored;
        std::filesystem::remove(copy_, ignored);
    }
    ParseFloor(const ParseFloor&) = delete;
    ParseFloor& operator=(const ParseFloor&) = delete;

    void ParseOnce() const {
        const auto document = quelvin::IniDocument::Open(copy_);
        volatile bool any = document->HasSection(copy_, "QUELVIN PRO");
        (void)any;
    }

private:
    std::string copy_;
};

}  // namespace benchsupport
