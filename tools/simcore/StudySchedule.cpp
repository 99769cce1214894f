/*
 * Parses, normalises and expands a daily study schedule made of periods, each a start minute of
 * the day with a reading interval and a kind. Each period runs until the next one starts, and the
 * last wraps past midnight into the first. The constructor sorts the periods, drops duplicates and
 * merges neighbours that read alike, and Between turns the result into dated readings over a span
 * of the monitor's clock. SecondsOf and DateTimeOfSeconds convert between a clock value and
 * seconds from 0001-01-01 00:00:00, the scale on which Between and the study run compare times.
 */
#include "tools/simcore/StudySchedule.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace simcore {

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr int64_t kSecondsPerDay = 86400;

// Days from 0001-01-01 (day 0) in the proleptic Gregorian calendar.
int64_t DayNumber(int year, int month, int day) {
    // January and February count as months 11 and 12 of the year before, so the leap day falls at
    // the end of a counted year. Check: 0001-01-01 gives 306 - 306 = 0, and 1970-01-01 gives
    // 719162.
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t era = y / 400;
    const int64_t yoe = y - era * 400;
    const int64_t m = month;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Days since 0000-03-01, then moved to 0001-01-01 (306 days later).
    return era * 146097 + doe - 306;
}

void CivilOfDay(int64_t dayNumber, int& year, int& month, int& day) {
    // The inverse of DayNumber. Day 0 gives doy 306 and mp 10, so month 1, day 1 and year 1.
    const int64_t z = dayNumber + 306;
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// The whole text has to be a number; empty text or trailing characters fail.
bool Number(std::string_view text, int& value) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

[[noreturn]] void Refuse(std::string_view item, const std::string& why) {
    throw std::invalid_argument("schedule period \"" + std::string(item) + "\": " + why);
}

// "08:30/15/2" gives Start 510, Interval 15 and Kind 2. Without a third part, Kind keeps its
// default.
SchedulePeriod ParsePeriod(std::string_view item) {
    std::vector<std::string_view> parts;
    for (size_t at = 0;;) {
        const size_t slash = item.find('/', at);
        parts.push_back(
            item.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
        if (slash == std::string_view::npos) break;
        at = slash + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) Refuse(item, "not start/interval[/kind]");
    const std::string_view start = parts[0];
    int hour = 0, minute = 0;
    const size_t colon = start.find(':');
    if (colon == std::string_view::npos || !Number(start.substr(0, colon), hour) ||
        !Number(start.substr(colon + 1), minute) || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        Refuse(item, "the start is no time hh:mm");
    SchedulePeriod period;
    period.Start = hour * 60 + minute;
    if (!Number(parts[1], period.Interval) || period.Interval < 0)
        Refuse(item, "the interval is no number of minutes");
    if (parts.size() == 3 && !Number(parts[2], period.Kind)) Refuse(item, "the kind is no number");
    return period;
}

// The start is ignored on purpose: two neighbours that read alike form one longer period.
bool SameReadings(const SchedulePeriod& a, const SchedulePeriod& b) {
    return a.Interval == b.Interval && a.Kind == b.Kind;
}

}  // namespace

// Day numbers times 86400 plus the time of day, so values compare in time order.
int64_t SecondsOf(const DeviceDateTime& value) {
    return DayNumber(value.Year, value.Month, value.Day) * kSecondsPerDay + value.Hour * 3600LL +
           value.Minute * 60LL + value.Second;
}

DeviceDateTime DateTimeOfSeconds(int64_t seconds) {
    int64_t day = seconds / kSecondsPerDay;
    int64_t rest = seconds % kSecondsPerDay;
    // Division truncates toward zero, so a negative remainder is moved into the previous day: -1 s
    // becomes the day before, 23:59:59.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --day;
    }
    DeviceDateTime value;
    CivilOfDay(day, value.Year, value.Month, value.Day);
    value.Hour = static_cast<int>(rest / 3600);
    value.Minute = static_cast<int>(rest / 60 % 60);
    value.Second = static_cast<int>(rest % 60);
    return value;
}

StudySchedule::StudySchedule(std::vector<SchedulePeriod> periods) {
    // Out-of-range starts or negative intervals are refused before any sorting.
    for (const SchedulePeriod& p : periods) {
        if (p.Start < 0 || p.Start >= kMinutesPerDay)
            throw std::invalid_argument("a period starts outside the day: minute " + std::to_string(p.Start));
        if (p.Interval < 0) throw std::invalid_argument("a period's interval is below 0");
    }
    // The later of two with one start counts: a stable sort keeps their order, and the last of a run is kept.
    std::stable_sort(periods.begin(), periods.end(),
                     [](const SchedulePeriod& a, const SchedulePeriod& b) { return a.Start < b.Start; });
    for (size_t i = 0; i < periods.size(); ++i) {
        // For a run of equal starts only the last one passes, and a period reading like the one
        // kept before it is absorbed into it.
        if (i + 1 < periods.size() && periods[i + 1].Start == periods[i].Start) continue;
        if (!periods_.empty() && SameReadings(periods_.back(), periods[i])) continue;
        periods_.push_back(periods[i]);
    }
    // The last period going on over midnight into a first one like it: one period from the last's start.
    if (periods_.size() > 1 && SameReadings(periods_.back(), periods_.front())) {
        periods_.front().Start = periods_.back().Start;
        periods_.pop_back();
        std::rotate(periods_.begin(), periods_.begin() + 1, periods_.end());
    }
}

StudySchedule StudySchedule::Parse(std::string_view text) {
    std::vector<SchedulePeriod> periods;
    // An empty text, two commas in a row or a trailing comma all give an empty item, and that is
    // refused.
    for (size_t at = 0; at <= text.size();) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string_view item = text.substr(at, comma - at);
        if (item.empty())
            throw std::invalid_argument("an empty schedule period in \"" + std::string(text) + "\"");
        periods.push_back(ParsePeriod(item));
        at = comma + 1;
    }
    return StudySchedule(std::move(periods));
}

std::string StudySchedule::ToText() const {
    std::string text;
    for (const SchedulePeriod& p : periods_) {
        char item[48];
        // The kind is always written, so a parsed "08:00/15" comes back as "08:00/15/0" if the
        // default kind is 0.
        std::snprintf(item, sizeof item, "%s%02d:%02d/%d/%d", text.empty() ? "" : ",", p.Start / 60,
                      p.Start % 60, p.Interval, p.Kind);
        text += item;
    }
    return text;
}

std::vector<ScheduledReading> StudySchedule::Between(const DeviceDateTime& from,
                                                     const DeviceDateTime& to) const {
    std::vector<ScheduledReading> readings;
    const int64_t first = SecondsOf(from);
    const int64_t last = SecondsOf(to);
    // `from` is exclusive and `to` inclusive, so back-to-back spans never return the same reading
    // twice.
    if (last <= first || periods_.empty()) return readings;
    std::vector<std::pair<int64_t, int>> found;
    // A period that began the day before may still run after midnight.
    const int64_t lastDay = DayNumber(to.Year, to.Month, to.Day);
    for (int64_t day = DayNumber(from.Year, from.Month, from.Day) - 1; day <= lastDay; ++day) {
        for (size_t i = 0; i < periods_.size(); ++i) {
            const SchedulePeriod& p = periods_[i];
            // An interval of 0 marks a period with no readings; it still ends the period before
            // it.
            if (p.Interval == 0) continue;
            const int next = periods_[(i + 1) % periods_.size()].Start;
            const int length =
                periods_.size() == 1 ? kMinutesPerDay : (next - p.Start + kMinutesPerDay) % kMinutesPerDay;
            for (int m = 0; m < length; m += p.Interval) {
                const int64_t at = (day * kMinutesPerDay + p.Start + m) * 60;
                if (at > first && at <= last) found.emplace_back(at, p.Kind);
            }
        }
    }
    // Sorting by second, then by kind, puts readings from different periods and days into time
    // order.
    std::sort(found.begin(), found.end());
    readings.reserve(found.size());
    for (const auto& [at, kind] : found) readings.push_back({DateTimeOfSeconds(at), kind});
    return readings;
}

}  // namespace simcore
