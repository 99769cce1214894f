// TQuelvinProFile: the configuration record of the current test, its decoding and the period starts.
#include "core/studyfile/QuelvinProFile.h"

#include "core/studyfile/RecordHex.h"
#include "core/studyfile/StudyFileFormat.h"
#include "core/text/Bcd.h"
#include "core/text/Format.h"

#include <algorithm>
#include <atomic>

namespace quelvin {

using namespace studyfile;

namespace {

using KO = KestrelboxConfigOfs;
using M1 = Merlo1ConfigOfs;
using M2 = Merlo2ConfigOfs;

// A Kestrelbox start counts only on a whole or half hour of a real day: 22:30 passes, while 22:15
// or hour 24 fails, and the caller then uses the fallback start.
bool IsOlderStart(uint8_t hour, uint8_t minute) {
    return hour <= 23 && (minute == 0 || minute == 30);
}

// hour * 100 + minute as a time of day; false when it is none.
bool Merlo1Start(uint16_t value, TDateTime& time) {
    // For example, 2230 becomes 22:30. 2275 fails because minute 75 is rejected by TryEncodeTime,
    // and so does any value from 2400 up.
    return TryEncodeTime(value / 100, value % 100, 0, 0, time);
}

// Minutes of the second generation's interval codes; codes above 8 have none.
uint8_t Merlo2IntervalMinutes(uint8_t code) {
    static constexpr uint8_t kMinutes[] = {5, 10, 15, 20, 30, 45, 60, 90, 120};
    // The code indexes the table directly, so code 4 gives 30 minutes. Code 9 or higher gives 0,
    // which GetAMUConfig stores as the interval of that period.
    return code < std::size(kMinutes) ? kMinutes[code] : 0;
}

}  // namespace

// The record is zeroed first, so a closed file or a missing key yields all zeros. A checksum
// mismatch is passed to ChecksumFailed with both checksums, and unless that call raises, the
// decoded bytes are still returned.
template <std::size_t N>
void TQuelvinProFile::ReadConfig(const std::string& key, std::array<uint8_t, N>& record) {
    record.fill(0);
    if (!IsOpen()) return;
    std::string text = ini_->ReadTaggedString(testSection_, key, "");
    // Only the second generation has an older key name, and it is read only when the current key
    // holds nothing.
    if (text.empty() && key == KeyMerlo2Config)
        text = ini_->ReadTaggedString(testSection_, KeyMerlo2ConfigOld, "");
    if (text.empty()) return;
    const RecordCheck check = HexToRecord(text, record);
    if (!check.Valid) ChecksumFailed(-1, check.Stored, check.Computed);
}

// The record is taken by value because SetRecordChecksum stamps the copy and leaves the caller's
// array untouched. A Merlo2 record read from the older key is always written back under the
// current key.
template <std::size_t N>
void TQuelvinProFile::WriteConfig(const std::string& key, std::array<uint8_t, N> record) {
    if (!IsOpen()) return;
    SetRecordChecksum(record);
    Writer().WriteTaggedString(testSection_, key, RecordToHex(record));
}

TKestrelboxConfigRec TQuelvinProFile::GetKestrelboxConfig() {
    TKestrelboxConfigRec record;
    ReadConfig(KeyKestrelboxConfig, record);
    return record;
}

TMerlo1ConfigRec TQuelvinProFile::GetMerlo1Config() {
    TMerlo1ConfigRec record;
    ReadConfig(KeyMerlo1Config, record);
    return record;
}

TMerlo2ConfigRec TQuelvinProFile::GetMerlo2Config() {
    TMerlo2ConfigRec record;
    ReadConfig(KeyMerlo2Config, record);
    return record;
}

void TQuelvinProFile::SetKestrelboxConfig(const TKestrelboxConfigRec& record) {
    WriteConfig(KeyKestrelboxConfig, record);
}

void TQuelvinProFile::SetMerlo1Config(const TMerlo1ConfigRec& record) {
    WriteConfig(KeyMerlo1Config, record);
}

void TQuelvinProFile::SetMerlo2Config(const TMerlo2ConfigRec& record) {
    WriteConfig(KeyMerlo2Config, record);
}

// The kinds are tried in a fixed order: Kestrelbox, then Merlo1, then Merlo2 under either key. A
// test holding several records is reported as the first one found.
TMonitorKind TQuelvinProFile::GetMonitorKind() {
    if (!IsOpen()) return TMonitorKind::NoFile;
    auto present = [this](const std::string& key) {
        thread_local std::string text;  // records are long: one buffer a thread, not a copy a question
        const TaggedRead read = ini_->TryReadTaggedString(testSection_, key, text);
        if (read == TaggedRead::Malformed || read == TaggedRead::OtherTest)
            ini_->ReadTaggedString(testSection_, key, "");  // raises what the damage raises
        // A key that is missing, or present but empty, does not count as a configuration.
        return read == TaggedRead::Value && !text.empty();
    };
    if (present(KeyKestrelboxConfig)) return TMonitorKind::Kestrelbox;
    if (present(KeyMerlo1Config)) return TMonitorKind::Merlo1;
    if (present(KeyMerlo2Config) || present(KeyMerlo2ConfigOld)) return TMonitorKind::Merlo2;
    return TMonitorKind::NoConfig;
}

namespace {

// Times of day as whole-day fractions; 06:00 and 23:00 until the program sets the settings' night.
std::atomic<TDateTime> gFallbackWake{6.0 / 24.0};
std::atomic<TDateTime> gFallbackSleep{23.0 / 24.0};

}  // namespace

// The starts live in namespace-level atomics, so a value set here applies to every
// TQuelvinProFile, not only to this instance.
void TQuelvinProFile::SetFallbackPeriodStarts(PeriodStarts starts) {
    gFallbackWake.store(starts.Wake);
    gFallbackSleep.store(starts.Sleep);
}

PeriodStarts TQuelvinProFile::FallbackPeriodStarts() {
    return {gFallbackWake.load(), gFallbackSleep.load()};
}

// The configuration is decoded again on each call. NoFile and NoConfig both give the program-wide
// fallback starts.
PeriodStarts TQuelvinProFile::GetPeriodStarts() {
    switch (GetMonitorKind()) {
        case TMonitorKind::Kestrelbox:
            return PeriodStartsOf(GetKestrelboxConfig());
        case TMonitorKind::Merlo1:
            return PeriodStartsOf(GetMerlo1Config());
        case TMonitorKind::Merlo2:
            return PeriodStartsOf(GetMerlo2Config());
        default:
            return FallbackPeriodStarts();
    }
}

// Wake comes from the To fields and sleep from the From fields, and each pair is checked on its
// own. With To 07:00 and From 22:15, the result is wake 07:00 and the fallback sleep (23:00 by
// default).
PeriodStarts TQuelvinProFile::PeriodStartsOf(const TKestrelboxConfigRec& k) const {
    const PeriodStarts fallback = FallbackPeriodStarts();
    auto start = [&k](std::size_t hour, std::size_t minute, TDateTime otherwise) {
        return IsOlderStart(k[hour], k[minute]) ? EncodeTime(k[hour], k[minute], 0, 0) : otherwise;
    };
    return {start(KO::ToHr, KO::ToMin, fallback.Wake), start(KO::FromHr, KO::FromMin, fallback.Sleep)};
}

// For example, awake 600 and asleep 2200 give 06:00 and 22:00. Both 0, or any equal pair, give
// both fallbacks even when the value is a valid time.
PeriodStarts TQuelvinProFile::PeriodStartsOf(const TMerlo1ConfigRec& m) const {
    const PeriodStarts fallback = FallbackPeriodStarts();
    const uint16_t awake = GetRecordWord(m, M1::AwakeStart);
    const uint16_t asleep = GetRecordWord(m, M1::AsleepStart);
    // Equal starts name no period; a value that is no hour * 100 + minute falls back to the default, as the
    // older model's do.
    auto start = [equal = awake == asleep](uint16_t value, TDateTime otherwise) {
        TDateTime time = 0;
        return !equal && Merlo1Start(value, time) ? time : otherwise;
    };
    return {start(awake, fallback.Wake), start(asleep, fallback.Sleep)};
}

PeriodStarts TQuelvinProFile::PeriodStartsOf(const TMerlo2ConfigRec& t) const {
    const PeriodStarts fallback = FallbackPeriodStarts();
    // The starts count as equal only when both the hour bytes and the minute bytes match. The raw
    // bytes go straight to TryEncodeTime, so hour 25 or minute 60 falls back.
    const bool equal = t[M2::AwakeHour] == t[M2::AsleepHour] && t[M2::AwakeMinute] == t[M2::AsleepMinute];
    auto start = [&t, equal](std::size_t hour, std::size_t minute, TDateTime otherwise) {
        TDateTime time = 0;
        return !equal && TryEncodeTime(t[hour], t[minute], 0, 0, time) ? time : otherwise;
    };
    return {start(M2::AwakeHour, M2::AwakeMinute, fallback.Wake),
            start(M2::AsleepHour, M2::AsleepMinute, fallback.Sleep)};
}

TDateTime TQuelvinProFile::GetWakeTime() {
    return GetPeriodStarts().Wake;
}

TDateTime TQuelvinProFile::GetSleepTime() {
    return GetPeriodStarts().Sleep;
}

// Seconds and milliseconds are dropped. The whole record is read, patched and written back, so its
// other bytes survive and WriteConfig recomputes the checksum. When no configuration is present,
// nothing is written.
void TQuelvinProFile::SetPeriodStart(bool awake, TDateTime value) {
    uint16_t hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    const auto h = static_cast<uint8_t>(hour);
    const auto m = static_cast<uint8_t>(minute);
    switch (GetMonitorKind()) {
        case TMonitorKind::Kestrelbox: {
            auto k = GetKestrelboxConfig();
            // Awake writes the To fields and asleep writes the From fields, the same mapping
            // PeriodStartsOf reads.
            k[awake ? KO::ToHr : KO::FromHr] = h;
            k[awake ? KO::ToMin : KO::FromMin] = m;
            SetKestrelboxConfig(k);
            break;
        }
        case TMonitorKind::Merlo1: {
            auto r = GetMerlo1Config();
            // 22:30 is stored as 2230, the hour * 100 + minute form that Merlo1Start decodes.
            PutRecordWord(r, awake ? M1::AwakeStart : M1::AsleepStart,
                          static_cast<uint16_t>(hour * 100 + minute));
            SetMerlo1Config(r);
            break;
        }
        case TMonitorKind::Merlo2: {
            auto t = GetMerlo2Config();
            t[awake ? M2::AwakeHour : M2::AsleepHour] = h;
            t[awake ? M2::AwakeMinute : M2::AsleepMinute] = m;
            SetMerlo2Config(t);
            break;
        }
        default:
            break;
    }
}

void TQuelvinProFile::SetWakeTime(TDateTime value) {
    SetPeriodStart(true, value);
}

void TQuelvinProFile::SetSleepTime(TDateTime value) {
    SetPeriodStart(false, value);
}

TAMUConfig TQuelvinProFile::GetAMUConfig() {
    TAMUConfig c;
    const IniSnapshot look = Snapshot();
    PeriodStarts starts;
    switch (GetMonitorKind()) {
        case TMonitorKind::Kestrelbox: {
            const auto k = GetKestrelboxConfig();
            starts = PeriodStartsOf(k);
            // OlderTypeOne needs AmuType 1 and both starts on a whole or half hour. Any other
            // record, including type 1 with a 22:15 start, sets OlderOther instead.
            c.OlderTypeOne = k[KO::AmuType] == 1 && IsOlderStart(k[KO::FromHr], k[KO::FromMin]) &&
                             IsOlderStart(k[KO::ToHr], k[KO::ToMin]);
            c.OlderOther = !c.OlderTypeOne;
            c.MinPressure = k[KO::MinPrs];
            c.MaxPressure = k[KO::MaxPrs];
            c.DeflationRate = k[KO::DeflRt];
            c.PressureMode = k[KO::PrsMod] != 0;
            c.StartKey = k[KO::StrStp] != 0;
            c.Display = k[KO::DisplayOn] != 0;
            c.QualityOn = k[KO::QltOn] != 0;
            c.TTimes = k[KO::TTimes] != 0;
            // The high nibble and the low nibble are printed as two-digit numbers, so byte 0x23
            // becomes "02.03".
            c.HardwareVersion = Format("%2.2d.%2.2d", {k[KO::AmuHwVer] >> 4, k[KO::AmuHwVer] & 15});
            c.FirmwareVersion = Format("%2.2d.%2.2d", {k[KO::AmuSwVer] >> 4, k[KO::AmuSwVer] & 15});
            // The record holds six period pairs; a larger count would read past them.
            const std::size_t n = std::min<std::size_t>(k[KO::NumPeriods], KO::PeriodPairCount);
            c.PeriodCount = static_cast<uint8_t>(n);
            for (std::size_t q = 0; q < n; ++q) {
                c.StartHour[q] = k[KO::PeriodPairs + 2 * q];
                c.Interval[q] = k[KO::PeriodPairs + 2 * q + 1];
                c.Retries[q] = k[KO::NumRetry + q];
            }
            // Each period ends where the next one starts, and the last wraps to the first. With
            // starts 6, 22 and 2, the ends are 22, 2 and 6. When n is 0 the loop does not run, so
            // the modulo never divides by zero.
            for (std::size_t q = 0; q < n; ++q) c.EndHour[q] = c.StartHour[(q + 1) % n];
            for (std::size_t i = 0; i < c.Limits.size(); ++i) c.Limits[i] = k[KO::Limits + i];
            break;
        }
        case TMonitorKind::Merlo1: {
            const auto m = GetMerlo1Config();
            starts = PeriodStartsOf(m);
            c.IsMerlo1 = true;
            const uint16_t version = GetRecordWord(m, M1::FirmwareVersion);
            // The high byte is printed before the low byte, so word 0x0105 becomes "1.5".
            c.FirmwareVersion = std::to_string(version >> 8) + "." + std::to_string(version & 0xFF);
            c.MaxPressure = GetRecordWord(m, M1::MaxPressure);
            // Only bit 0 of the switch word is read, as the display flag, which is how the import
            // writes it.
            c.Display = (GetRecordWord(m, M1::SwitchWord) & 1) != 0;
            for (std::size_t q = 0; q < M1::PeriodCount; ++q) {
                const std::size_t at = M1::Periods + M1::PeriodSize * q;
                c.StartHour[q] = m[at];
                c.StartMinute[q] = m[at + 1];
                c.Interval[q] = m[at + 2];
            }
            // Period 1 ends where period 2 starts and the other way round; the special period 3 ends at the
            // time of entry 4.
            static constexpr std::size_t kEndsAt[3] = {1, 0, 3};
            for (std::size_t q = 0; q < 3; ++q) {
                c.EndHour[q] = c.StartHour[kEndsAt[q]];
                c.EndMinute[q] = c.StartMinute[kEndsAt[q]];
            }
            // The third period counts only when its interval byte is non-zero.
            c.PeriodCount = c.Interval[2] != 0 ? 3 : 2;
            break;
        }
        case TMonitorKind::Merlo2: {
            const auto t = GetMerlo2Config();
            starts = PeriodStartsOf(t);
            c.IsMerlo2 = true;
            auto entry = [](std::size_t i) { return M2::Schedule + M2::ScheduleEntrySize * i; };
            std::size_t first = 0;
            // An opening entry of 0, 0 and 0xFF is skipped, and the count starts at entry 1.
            if (t[entry(0)] == 0 && t[entry(0) + 1] == 0 && t[entry(0) + 2] == 0xFF) first = 1;
            std::size_t n = 0;
            while (first + n < M2::ScheduleCount) {
                const std::size_t at = entry(first + n);
                // The list stops at the first entry with time byte 0x24 and an interval code of 9
                // or more (codes with no minutes), or after ScheduleCount entries.
                if (t[at] == 0x24 && t[at + 2] >= 9) break;
                ++n;
            }
            for (std::size_t q = 0; q < n; ++q) {
                const std::size_t at = entry(first + q);
                // Each entry holds the BCD end time of a period, so byte 0x22 gives hour 22. An
                // entry with byte 0x24 and a lower code stays in the list with hour 24.
                c.EndHour[q] = static_cast<uint8_t>(BCDToInt(t[at]));
                c.EndMinute[q] = static_cast<uint8_t>(BCDToInt(t[at + 1]));
                c.Interval[q] = Merlo2IntervalMinutes(t[at + 2]);
            }
            for (std::size_t q = 0; q < n; ++q) {
                // Each start is the previous end. With ends 07:00/30 min, 22:00/15 min and
                // 24:00/30 min, the starts are 24:00, 07:00 and 22:00. The merge below then gives
                // 22:00–07:00 every 30 minutes and 07:00–22:00 every 15 minutes.
                const std::size_t previous = (q + n - 1) % n;
                c.StartHour[q] = c.EndHour[previous];
                c.StartMinute[q] = c.EndMinute[previous];
            }
            // The same interval first and last is one period across midnight. It takes two periods to merge:
            // one would merge with itself and none has no last period.
            if (n >= 2 && c.Interval[n - 1] == c.Interval[0]) {
                c.StartHour[0] = c.StartHour[n - 1];
                c.StartMinute[0] = c.StartMinute[n - 1];
                --n;
                // The dropped slot is zeroed so that it does not keep the last period's values
                // beyond PeriodCount.
                c.StartHour[n] = c.StartMinute[n] = c.EndHour[n] = c.EndMinute[n] = c.Interval[n] = 0;
            }
            c.PeriodCount = static_cast<uint8_t>(n);
            c.StartKey = t[M2::StartKey] != 0;
            c.Display = t[M2::Display] != 0;
            c.MaxPressure = GetRecordWord(t, M2::MaxPressure);
            // Zero bytes are skipped wherever they fall, not treated as an end marker.
            for (std::size_t i = 0; i < M2::FirmwareVersionLength; ++i)
                if (t[M2::FirmwareVersion + i] != 0)
                    c.FirmwareVersion += static_cast<char>(t[M2::FirmwareVersion + i]);
            break;
        }
        default:
            // With no configuration, the defaults are returned and WakeTime and SleepTime are left
            // unset.
            return c;
    }
    c.SleepTime = starts.Sleep;
    c.WakeTime = starts.Wake;
    return c;
}

}  // namespace quelvin
