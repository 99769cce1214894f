/*
 * Makes one pass over a test's decoded readings to build sums of Sys, Dia, HR, MAP, pulse pressure
 * and rate-pressure product for each quarter hour. It answers a window average by adding
 * consecutive bins and dividing by their total reading count. Only the constructor fills the bins;
 * GetAverage and Bin only read them.
 */
#include "core/stats/HourlyAverages.h"

#include "core/stats/BPFormulas.h"
#include "core/studyfile/DecodedReadings.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/SysUtils.h"

#include <algorithm>
#include <memory>

namespace quelvin {

THourlyAverages::THourlyAverages(TQuelvinProFile& study) {
    const IniSnapshot look = study.Snapshot();
    const std::shared_ptr<const TDecodedReadings> readings = study.DecodedReadings();
    // Without decoded readings the bins stay empty.
    if (!readings) return;
    const int32_t count = std::max(readings->Count, 0);
    for (int32_t n = 1; n <= count; ++n) {
        const TBPRec rec = study.ReadReading(*readings, n);
        if (!IsValidReading(rec) || rec.Hour >= 24 || rec.Minute >= 60) continue;
        // A reading at 13:47 lands in hour 13, quarter 3 (47 / 15).
        THourlyBin& bin = bins_[rec.Hour][rec.Minute / 15u];
        ++bin.Count;
        bin.Sys += rec.Sys;
        bin.Dia += rec.Dia;
        bin.HR += rec.HR;
        bin.MAP += rec.MAP;
        bin.PP += CalcPP(rec.Sys, rec.Dia);
        bin.RPP += CalcRPP(rec.Sys, rec.HR);
    }
}

THourlyBin THourlyAverages::Bin(int hour, int quarter) const {
    if (hour < 0 || hour > 23 || quarter < 0 || quarter > 3) return {};
    return bins_[static_cast<std::size_t>(hour)][static_cast<std::size_t>(quarter)];
}

void THourlyAverages::GetAverage(uint16_t hour, uint16_t minute, uint16_t length, THourlyBin& result) const {
    result = THourlyBin{};
    if (hour > 23 || minute > 59) return;
    // 64-bit while summing: a long window passes every bin many times.
    int64_t sys = 0, dia = 0, map = 0, hr = 0, pp = 0, count = 0;
    long double rpp = 0;
    std::size_t h = hour, q = minute / 15u;
    // Example: 23:30 with length 70 covers four quarters, 23:30, 23:45, 0:00 and 0:15; the
    // remaining 10 minutes are dropped.
    for (int i = 0; i < length / 15; ++i) {
        const THourlyBin& bin = bins_[h][q];
        sys += bin.Sys;
        dia += bin.Dia;
        map += bin.MAP;
        hr += bin.HR;
        pp += bin.PP;
        rpp += bin.RPP;
        count += bin.Count;
        if (++q == 4) {
            q = 0;
            h = (h + 1) % 24;
        }
    }
    // A window with no readings leaves the zeroed result.
    if (count == 0) return;
    const auto average = [count](int64_t sum) {
        return static_cast<int32_t>(RoundHalfEven(static_cast<double>(sum) / static_cast<double>(count)));
    };
    result.Sys = average(sys);
    result.Dia = average(dia);
    result.MAP = average(map);
    result.HR = average(hr);
    result.PP = average(pp);
    result.RPP = rpp / static_cast<long double>(count);
    // Only the reported count is clamped to 32 bits; the averages above use the full 64-bit count.
    result.Count = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

}  // namespace quelvin
