/*
 * Turns raw fields of the monitor's replies into numbers and flags: a firmware text into
 * hundredths, battery counts into hundredths of a volt, a status byte into three switches, and an
 * 18-byte reply into its seven configuration bytes. The functions keep no state; failure shows as
 * 0 or an empty optional.
 */
#include "monitor_link/MonitorValues.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace m2link {

uint16_t FirmwareVersionFromText(std::string_view text) {
    // The prefix must be exactly "M2 ", blank included; a shorter or different text gives 0.
    if (text.substr(0, 3) != "M2 ") return 0;
    std::string_view number = text.substr(3);
    // The text is a fixed field: trailing zero bytes and blanks are no part of the number.
    while (!number.empty() && (number.back() == '\0' || number.back() == ' ')) number.remove_suffix(1);
    while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
    if (number.empty() || number.front() == '+' || number.front() == '-') return 0;
    for (char c : number) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return 0;
    }
    double value = 0;
    const auto [end, ec] =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != number.data() + number.size()) return 0;
    // 2.52 * 100 is 251.99... in binary: round, never truncate.
    const double scaled = std::nearbyint(value * 100.0);
    // The negated test also rejects NaN; e.g. "M2 700" scales to 70000 and gives 0.
    if (!(scaled >= 0.0 && scaled <= 65535.0)) return 0;
    return static_cast<uint16_t>(scaled);
}

uint16_t BatteryHundredthsFromCounts(uint16_t counts) {
    // The largest count, 65535, gives 32767500, which fits in 32 bits.
    const unsigned numerator = counts * 500u;
    unsigned quotient = numerator / 1024u;
    const unsigned remainder = numerator % 1024u;
    // Half-to-even: counts 128 give 64000, quotient 62 remainder 512, kept as 62; counts 384 give
    // quotient 187 remainder 512, raised to 188.
    if (remainder > 512u || (remainder == 512u && (quotient & 1u) != 0)) ++quotient;
    return static_cast<uint16_t>(quotient);
}

SwitchStates SwitchesFromStatusByte(uint8_t bits) {
    SwitchStates s;
    s.Display = (bits & 0x02) != 0;
    s.StartKey = (bits & 0x04) != 0;
    s.Scheduler = (bits & 0x08) != 0;
    return s;
}

std::optional<ConfigBytes> ConfigBytesFromReply(ByteView reply) {
    // 18 bytes reach index 16, the last byte of the second copy.
    if (reply.size() < 18) return std::nullopt;
    size_t first = 0;
    if (reply[0] == 1)
        first = 1;
    else if (reply[9] == 1)
        first = 10;
    else
        return std::nullopt;
    ConfigBytes bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = reply[first + i];
    return bytes;
}

bool TimeDitherOn(const ConfigBytes& config) {
    return (config[1] & 0x10) == 0;
}

}  // namespace m2link
