#include "core/studyfile/QuelvinProFileQueries.h"

#include "core/ini/IniDocument.h"
#include "core/studyfile/DecodedReadings.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

namespace {

constexpr int64_t MSecsPerHour = 3600000;
constexpr int64_t MSecsPerMinute = 60000;

// Times are compared after the same millisecond rounding that every decode applies; two date-times a few
// units of the last place apart would otherwise fall on either side of a boundary at random.
int64_t ToMSecs(TDateTime value) {
    return RoundHalfEven(value * static_cast<double>(MSecsPerDay));
}

TDateTime FromMSecs(int64_t ms) {
    return static_cast<double>(ms) / static_cast<double>(MSecsPerDay);
}

int MinuteOfDay(TDateTime value) {
    uint16_t hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    return hour * 60 + minute;
}

// The number a reading key names: digits without a leading zero, as the readings are written; 0 for any
// other key.
int64_t ReadingKeyNumber(std::string_view key) {
    if (key.empty() || key.size() > 10 || key.front() == '0') return 0;
    int64_t number = 0;
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
    return ec == std::errc() && end == key.data() + key.size() ? number : 0;
}

TDateTime ReadingTime(const TBPRec& rec) {
    return EncodeDate(TQuelvinProFile::ExpandYear(rec.Year), rec.Month, rec.Day) +
           EncodeTime(rec.Hour, rec.Minute, 0, 0);
}

// Calls `visit` with every reading of the current test that can be read, in order, from its decoded
// readings (each decoded once per version of the file, not once per query).
template <typename Visit>
void ForEachReadable(TQuelvinProFile& file, Visit&& visit) {
    const std::shared_ptr<const TDecodedReadings> readings = file.DecodedReadings();
    if (!readings) return;
    // Numbers up to the count without a key could only be skipped: they are not walked.
    for (const TDecodedReading& stored : readings->Stored) {
        if (stored.Read == TDecodedReading::State::Readable) {
            visit(stored.Number, stored.Rec);
            continue;
        }
        std::optional<TBPRec> rec;
        try {
            rec = file.TryReadReading(*readings, stored.Number);
        } catch (const std::exception&) {
            continue;  // what a checksum handler raises: the reading counts nowhere
        }
        if (rec) visit(stored.Number, *rec);  // a damaged or missing reading counts nowhere
    }
}

// Counts the readings that `taken` accepts and that fall in the kind.
template <typename Taken>
int32_t CountOfKind(TQuelvinProFile& file, int kind, Taken taken) {
    if (kind < qkAll || kind > qkFirstHour) return 0;
    const IniSnapshot look = file.Snapshot();
    std::optional<AwakeRule> period;
    if (kind == qkAwake || kind == qkAsleep) period.emplace(file.GetPeriodStarts());
    FirstHourRule hour;
    if (kind == qkFirstHour) {
        hour = file.GetFirstHour();
        if (hour.Empty()) return 0;
    }
    int32_t count = 0;
    ForEachReadable(file, [&](int32_t, const TBPRec& rec) {
        if (!taken(rec)) return;
        switch (kind) {
            case qkAll:
                ++count;
                break;
            case qkAwake:
                count += period->IsAwake(rec) ? 1 : 0;
                break;
            case qkAsleep:
                count += period->IsAwake(rec) ? 0 : 1;
                break;
            case qkFirstHour:
                count += hour.Contains(rec) ? 1 : 0;
                break;
            default:
                break;
        }
    });
    return count;
}

template <typename Better>
int32_t ValidExtreme(TQuelvinProFile& file, uint16_t TBPRec::*field, Better better) {
    std::optional<uint16_t> best;
    ForEachReadable(file, [&](int32_t, const TBPRec& rec) {
        if (!IsValidReading(rec)) return;
        if (!best || better(rec.*field, *best)) best = rec.*field;
    });
    return best ? *best : 0;
}

}  // namespace

AwakeRule::AwakeRule(const PeriodStarts& starts)
    : awake_(MinuteOfDay(starts.Wake)), asleep_(MinuteOfDay(starts.Sleep)) {}

bool AwakeRule::IsAwake(const TBPRec& rec) const {
    const int t = rec.Hour * 60 + rec.Minute;
    if (awake_ < asleep_) return awake_ <= t && t < asleep_;
    return t < asleep_ || t >= awake_;
}

bool FirstHourRule::Contains(const TBPRec& rec) const {
    if (!bounds_) return false;
    TDateTime time = 0;
    TDateTime clock = 0;
    if (!TryEncodeDate(TQuelvinProFile::ExpandYear(rec.Year), rec.Month, rec.Day, time) ||
        !TryEncodeTime(rec.Hour, rec.Minute, 0, 0, clock))
        return false;
    const int64_t t = ToMSecs(time + clock);
    return bounds_->first <= t && t < bounds_->second;
}

namespace {

// The reading numbers 1..count that the test section's key names give through `number` (0 or less: none),
// ascending, each once.
template <class KeyNumber>
std::vector<int32_t> NumbersOfKeys(IniDocument& document, const std::string& file, const std::string& section,
                                   int32_t count, KeyNumber number) {
    std::vector<int32_t> numbers;
    document.ForEachKeyName(file, section, [&numbers, count, &number](std::string_view key) {
        const int64_t n = number(key);
        if (n >= 1 && n <= count) numbers.push_back(static_cast<int32_t>(n));
    });
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

}  // namespace

std::vector<int32_t> TQuelvinProFile::StoredReadingNumbers() {
    if (!IsOpen()) return {};
    const int32_t count = GetReadingCount();
    if (count <= 0) return {};
    return NumbersOfKeys(ini_->Document(), ini_->FileName(), testSection_, count,
                         [](std::string_view key) { return ReadingKeyNumber(key); });
}

std::vector<int32_t> TQuelvinProFile::CommentedReadingNumbers() {
    if (!IsOpen()) return {};
    const int32_t count = GetReadingCount();
    if (count <= 0) return {};
    return NumbersOfKeys(ini_->Document(), ini_->FileName(), testSection_, count, [](std::string_view key) {
        // Key names match without regard to case, as the comment's lookup finds them.
        if (key.size() < 2 || (key.front() != 'C' && key.front() != 'c')) return int64_t{0};
        return ReadingKeyNumber(key.substr(1));
    });
}

bool TQuelvinProFile::IsReadingAwake(int32_t n) {
    // Asked reading after reading: the readings and the period starts come decoded, once per version. A
    // "Count" that cannot be read does not concern this question: the reading is then looked up alone.
    std::shared_ptr<const TDecodedReadings> readings;
    try {
        readings = DecodedReadings();
    } catch (const std::exception&) {
    }
    if (!readings) {
        const TBPRec rec = ReadStored(n);
        return AwakeRule(GetPeriodStarts()).IsAwake(rec);
    }
    const TBPRec rec = ReadReading(*readings, n);
    return AwakeRule(StartsOf(*readings)).IsAwake(rec);
}

int32_t TQuelvinProFile::CountReadings(bool invalid, bool awake, bool asleep) {
    if (!awake && !asleep) return 0;
    const IniSnapshot look = Snapshot();
    const AwakeRule period(GetPeriodStarts());
    int32_t count = 0;
    ForEachReadable(*this, [&](int32_t, const TBPRec& rec) {
        if (IsValidReading(rec) == invalid) return;
        const bool isAwake = period.IsAwake(rec);
        if (awake && isAwake) ++count;
        if (asleep && !isAwake) ++count;
    });
    return count;
}

int32_t TQuelvinProFile::CountMeasurements(int kind) {
    return CountOfKind(*this, kind, [](const TBPRec& rec) { return rec.Status <= bpsNoBloodPressure; });
}

int32_t TQuelvinProFile::CountValidReadings(int kind) {
    return CountOfKind(*this, kind, [](const TBPRec& rec) { return IsValidReading(rec); });
}

int32_t TQuelvinProFile::GetMaxSys() {
    return ValidExtreme(*this, &TBPRec::Sys, [](uint16_t a, uint16_t b) { return a > b; });
}

int32_t TQuelvinProFile::GetMinDia() {
    return ValidExtreme(*this, &TBPRec::Dia, [](uint16_t a, uint16_t b) { return a < b; });
}

int32_t TQuelvinProFile::GetMinHR() {
    return ValidExtreme(*this, &TBPRec::HR, [](uint16_t a, uint16_t b) { return a < b; });
}

TDateTime TQuelvinProFile::GetReadingTime(int32_t n) {
    return ReadingTime(ReadReading(n));
}

TDateTime TQuelvinProFile::GetFirstReadingTime() {
    if (GetReadingCount() <= 0) return GetTestEndDate();
    return GetReadingTime(1);
}

TDateTime TQuelvinProFile::GetFirstHourEnd() {
    const int64_t hourEnd = ToMSecs(GetFirstReadingTime()) + MSecsPerHour;
    const TDateTime endDate = GetTestEndDate();
    // Tests made by the study-file library and imports with impossible dates have no end date (0).
    if (endDate != 0 && ToMSecs(endDate) < hourEnd) return endDate;
    return FromMSecs(hourEnd);
}

FirstHourRule TQuelvinProFile::GetFirstHour() noexcept {
    try {
        // GetFirstReadingTime and GetFirstHourEnd, without the exceptions of a first reading that cannot be
        // read or holds no date: the rule is asked for once per reading placed.
        if (GetReadingCount() <= 0)
            return FirstHourRule(ToMSecs(GetFirstReadingTime()), ToMSecs(GetFirstHourEnd()));
        const std::optional<TBPRec> first = TryReadReading(1);
        TDateTime date = 0;
        TDateTime clock = 0;
        if (!first || !TryEncodeDate(ExpandYear(first->Year), first->Month, first->Day, date) ||
            !TryEncodeTime(first->Hour, first->Minute, 0, 0, clock))
            return FirstHourRule();
        const int64_t start = ToMSecs(date + clock);
        const int64_t hourEnd = start + MSecsPerHour;
        const TDateTime endDate = GetTestEndDate();
        if (endDate != 0 && ToMSecs(endDate) < hourEnd) return FirstHourRule(start, ToMSecs(endDate));
        return FirstHourRule(start, ToMSecs(FromMSecs(hourEnd)));
    } catch (...) {
        return FirstHourRule();
    }
}

bool TQuelvinProFile::IsFirstHourReading(int32_t n) noexcept {
    try {
        if (n < 1 || n > GetReadingCount()) return false;
        const FirstHourRule hour = GetFirstHour();
        if (hour.Empty()) return false;
        const std::optional<TBPRec> rec = TryReadReading(n);
        return rec && hour.Contains(*rec);
    } catch (...) {
        return false;
    }
}

TDateTime TQuelvinProFile::GetTestSpan() {
    const TDateTime begin = GetTestBeginDate();
    const TDateTime end = GetTestEndDate();
    if (begin == 0 || end == 0) return 0;
    return end - begin;
}

bool TQuelvinProFile::GetStudyDuration(uint16_t& hours, uint16_t& minutes) {
    hours = 0;
    minutes = 0;
    const int64_t ms = ToMSecs(GetTestSpan());
    if (ms <= 0) return false;
    const int64_t totalMinutes = ms / MSecsPerMinute;  // the seconds are dropped
    if (totalMinutes / 60 > 65535) return false;
    hours = static_cast<uint16_t>(totalMinutes / 60);
    minutes = static_cast<uint16_t>(totalMinutes % 60);
    return true;
}

}  // namespace quelvin
