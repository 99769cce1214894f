/*
 * Integer text follows the runtime-library rules. TryStrToInt does all the parsing, and StrToInt
 * and StrToIntDef only choose between raising and a default. IntToHex prints the 64-bit
 * two's-complement bits in upper-case hex, and RoundHalfEven rounds with nearbyint and gives 0
 * where no 64-bit integer results.
 */
#include "core/text/SysUtils.h"

#include "core/text/Exceptions.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quelvin {

bool TryStrToInt(std::string_view text, int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size()) return false;
    // from_chars takes no sign here, so the magnitude is parsed wide and the range checked after.
    uint64_t magnitude = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, magnitude, base);
    if (ec != std::errc() || end != last) return false;
    // Hex texts may spell a negative number in two's complement ("$FFFFFFFF" is -1).
    if (base == 16 && !negative && magnitude <= 0xFFFFFFFFull) {
        value = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
        return true;
    }
    // The negative side reaches one further: "-2147483648" parses and "2147483648" fails.
    const uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (magnitude > limit) return false;
    const int64_t signedValue = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    value = static_cast<int32_t>(signedValue);
    return true;
}

int32_t StrToInt(std::string_view text) {
    int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

int32_t StrToIntDef(std::string_view text, int32_t defaultValue) {
    int32_t value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

std::string IntToHex(int64_t value, int digits) {
    char buffer[32];
    // A negative value prints all 16 hex digits of its two's complement (-1 gives
    // FFFFFFFFFFFFFFFF), because `digits` only pads and never cuts.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint64_t>(value), 16);
    std::string text(buffer, end);
    for (char& c : text)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (digits > 0 && text.size() < static_cast<std::size_t>(digits))
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return text;
}

int64_t RoundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    // The default rounding mode rounds to nearest with ties to even, so 2.5 gives 2 and 3.5 gives
    // 4.
    const double rounded = std::nearbyint(value);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) return 0;
    return static_cast<int64_t>(rounded);
}

}  // namespace quelvin
