#pragma once
// `THourlyAverages`: sums of the valid readings of a test per quarter hour of the day (24 x 4 bins), from
// which averages over any run of whole quarters are taken, wrapping past midnight.

#include <array>
#include <cstdint>

namespace quelvin {

class TQuelvinProFile;

// Sums of one bin, or the averages of a window (then Sys .. PP rounded half to even, RPP unrounded).
struct THourlyBin {
    int32_t Sys = 0, Dia = 0, MAP = 0, HR = 0, PP = 0;
    long double RPP = 0;
    int32_t Count = 0;
};

class THourlyAverages {
public:
    // Empty bins.
    THourlyAverages() = default;
    // Fills the bins from the study's current test. Readings whose stored hour is 24 or more or whose minute
    // is 60 or more belong to no bin and are skipped. A reading that cannot be read raises.
    explicit THourlyAverages(TQuelvinProFile& study);

    // The quarter of `hour`:`minute` and the following ones, (length - length mod 15) / 15 quarters in all; a
    // length below 15 covers none. An hour above 23 or a minute above 59 gives the empty result.
    void GetAverage(uint16_t hour, uint16_t minute, uint16_t length, THourlyBin& result) const;

    // The sums of one bin (quarter 0..3 of hour 0..23); empty outside.
    THourlyBin Bin(int hour, int quarter) const;

private:
    std::array<std::array<THourlyBin, 4>, 24> bins_{};
};

}  // namespace quelvin
