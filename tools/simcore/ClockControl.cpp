/*
 * Reads and writes the clock control lines. Commands from the controlling side become ClockCommand
 * values, and clock answers are built and read back with the same "YYYY-MM-DD hh:mm:ss" text. Two
 * shared helpers do the low-level work: Trim drops spaces and tabs at both ends and a trailing CR,
 * and Whole accepts a number only when the text is not empty and is used up entirely.
 */
#include "tools/simcore/ClockControl.h"

#include <charconv>
#include <cstdio>

namespace simcore {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

template <class T>
bool Whole(std::string_view text, T& value) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

std::optional<ClockCommand> ParseClockCommand(std::string_view line, std::string& error) {
    line = Trim(line);
    // Only the exact word "clock" asks for the time; it yields a zero advance.
    if (line == "clock") return ClockCommand{};
    constexpr std::string_view kAdvance = "advance ";
    // A bare "advance" loses its space to Trim, so it lands here and is reported as an unknown
    // command.
    if (!line.starts_with(kAdvance)) {
        error = "unknown command: " + std::string(line);
        return std::nullopt;
    }
    std::string_view amount = Trim(line.substr(kAdvance.size()));
    int64_t count = 0;
    const char unit = amount.empty() ? '\0' : amount.back();
    // The last character picks the seconds per unit: for "advance 5m", 'm' gives 60 and count 5,
    // so 300 seconds. Any other unit gives 0 and is refused.
    const int64_t seconds = unit == 's' ? 1 : unit == 'm' ? 60 : unit == 'h' ? 3600 : unit == 'd' ? 86400 : 0;
    // The cap is ten years of 365 days counted in the unit itself (for 'h' at most 87600), so
    // count * seconds never exceeds 3650 * 86400. A negative count that from_chars reads is
    // refused by the count < 0 check.
    if (seconds == 0 || !Whole(amount.substr(0, amount.size() - 1), count) || count < 0 ||
        count > 3650LL * 86400 / seconds) {
        error = "advance takes a whole number and s, m, h or d, at most ten years: " + std::string(amount);
        return std::nullopt;
    }
    return ClockCommand{std::chrono::seconds(count * seconds)};
}

std::string AdvanceCommand(Nanos by) {
    // duration_cast truncates, so sub-second parts of `by` are dropped: 1.9 s becomes "advance
    // 1s".
    return "advance " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(by).count()) + "s";
}

std::string DateTimeText(const DeviceDateTime& v) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", v.Year, v.Month, v.Day, v.Hour,
                  v.Minute, v.Second);
    return text;
}

std::optional<DeviceDateTime> ParseDateTimeText(std::string_view text) {
    text = Trim(text);
    // The layout is fixed: exactly 19 characters, with separators at offsets 4, 7, 10, 13 and 16.
    // The fields are only checked to be numbers, not for calendar ranges.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    DeviceDateTime v;
    if (!Whole(text.substr(0, 4), v.Year) || !Whole(text.substr(5, 2), v.Month) ||
        !Whole(text.substr(8, 2), v.Day) || !Whole(text.substr(11, 2), v.Hour) ||
        !Whole(text.substr(14, 2), v.Minute) || !Whole(text.substr(17, 2), v.Second))
        return std::nullopt;
    return v;
}

std::string ClockAnswer(const DeviceDateTime& value) {
    return "clock " + DateTimeText(value);
}

std::optional<DeviceDateTime> ParseClockAnswer(std::string_view line) {
    constexpr std::string_view kClock = "clock ";
    // The prefix must start the line; only the date part after it is trimmed.
    if (!line.starts_with(kClock)) return std::nullopt;
    return ParseDateTimeText(line.substr(kClock.size()));
}

}  // namespace simcore
