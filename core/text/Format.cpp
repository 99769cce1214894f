/*
 * Builds messages from a printf-like pattern and date texts from a picture pattern. Format walks
 * the pattern once, copying plain text and parsing each "%[index:][-][width][.prec]type"
 * directive; the cursor `next` advances past each typed directive, and an index moves it. A
 * directive that is malformed, of unknown type, beyond the arguments or given the wrong kind of
 * argument is copied into the output as written and reported through the handler that
 * SetFormatMismatchHandler installs. FormatDateTime decodes the value once, then expands runs of
 * letters, separators and quoted text using the given settings.
 */
#include "core/text/Format.h"

#include "core/text/SameText.h"

#include <charconv>
#include <cmath>
#include <mutex>

namespace quelvin {
namespace {

// Width and precision beyond this are no layout a message needs; the directive counts as a mismatch.
constexpr int MaxFieldSize = 4096;

// Function-local statics are built on first use, so the mutex and handler exist even when a
// message is formatted during static initialisation.
std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}

FormatMismatchHandler& Handler() {
    static FormatMismatchHandler handler;
    return handler;
}

void ReportMismatch(std::string_view pattern, std::string_view directive, std::string_view why) {
    // The handler is copied under the lock and called after it is released, so a handler that
    // formats a message itself, or installs another handler, does not deadlock.
    FormatMismatchHandler handler;
    {
        std::lock_guard lock(HandlerMutex());
        handler = Handler();
    }
    // With no handler installed, a mismatch passes silently; its directive text is still in the
    // output.
    if (!handler) return;
    std::string line = "Format mismatch in \"";
    line += pattern;
    line += "\" at \"";
    line += directive;
    line += "\": ";
    line += why;
    handler(line);
}

std::string UnsignedDigits(uint64_t value, int base, bool upper) {
    char buffer[64];
    // 64 bytes hold the longest result; the callers here use only bases 10 and 16.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, base);
    std::string digits(buffer, end);
    // Only the letters a..f can appear, so upper-casing is a plain shift.
    if (upper)
        for (char& c : digits)
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return digits;
}

// The argument as the runtime library sees it for "u" and "x": negative values in two's complement of their
// own width (at least 32 bits).
uint64_t AsUnsigned(const FormatArg& arg) {
    if (!arg.isSigned()) return arg.unsignedValue();
    const auto bits = static_cast<uint64_t>(arg.signedValue());
    // An int of -1, 32 bits wide, gives 0xFFFFFFFF = 4294967295, while an int64 -1 keeps all 64
    // bits.
    return arg.bits() >= 64 ? bits : bits & ((uint64_t{1} << arg.bits()) - 1);
}

void ZeroFill(std::string& digits, int precision) {
    // Precision is a minimum digit count here; the sign for "%d" is added afterwards, so "%.3d" of
    // -5 gives "-005".
    if (precision > 0 && digits.size() < static_cast<std::size_t>(precision))
        digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
}

// Fixed notation with `decimals` digits after the point. Like the runtime library, the value is first taken
// to 17 significant digits and that decimal text is rounded half away from zero, so 0.125 shows as "0.13"
// with two decimals and 72.5 as "73" with none.
std::string FixedText(double value, int decimals, std::string_view decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 16);
    const std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t ePos = sci.find('e');
    std::string digits;
    // Collects the mantissa digits without the point, here "12500000000000000".
    for (std::size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.') digits += sci[i];
    int exponent = 0;
    {
        std::string_view e = sci.substr(ePos + 1);
        if (!e.empty() && e.front() == '+') e.remove_prefix(1);
        std::from_chars(e.data(), e.data() + e.size(), exponent);
    }
    // `digits` holds d0 d1 d2 ... with d0 at the place 10^exponent; the point sits after `pointPos` digits.
    int pointPos = exponent + 1;
    // With 2 decimals, 0.125 keeps 2 digits, "12", and the next digit '5' rounds them up to "13",
    // shown as "0.13".
    const long keep = static_cast<long>(pointPos) + decimals;  // digits that survive the rounding
    // keep below 0 means the first significant digit lies more than one place past the last
    // decimal, so the value shows as zero; 0.004 with 1 decimal has pointPos -2 and keep -1.
    if (keep < 0) {
        digits.clear();
    } else if (static_cast<std::size_t>(keep) < digits.size()) {
        const bool roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        // A carry through all nines adds a leading 1 and moves the point right: 9.96 with 1
        // decimal keeps "99", rounds to "100" with pointPos 2, and shows as "10.0".
        if (roundUp) {
            std::size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
            if (i > 0)
                ++digits[i - 1];
            else {
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
    }
    // Lay the kept digits out around the point, padding with zeros on both sides.
    std::string intPart, fracPart;
    // Places beyond the 17 significant digits print as 0, so 1e20 with no decimals prints as 1
    // followed by twenty zeros.
    for (int place = 0; place < pointPos; ++place)
        intPart +=
            static_cast<std::size_t>(place) < digits.size() ? digits[static_cast<std::size_t>(place)] : '0';
    if (intPart.empty()) intPart = "0";
    for (int k = 0; k < decimals; ++k) {
        // The index is negative for places left of the first significant digit: 0.013 with 3
        // decimals has pointPos -1, so the first place is '0', then '1' and '3'.
        const long index = static_cast<long>(pointPos) + k;
        fracPart += index >= 0 && index < static_cast<long>(digits.size())
                        ? digits[static_cast<std::size_t>(index)]
                        : '0';
    }
    const bool allZero = intPart.find_first_not_of('0') == std::string::npos &&
                         fracPart.find_first_not_of('0') == std::string::npos;
    std::string text;
    // A negative value that rounds to all zeros gets no sign, so -0.001 with 2 decimals is "0.00".
    if (value < 0 && !allZero) text += '-';
    text += intPart;
    if (decimals > 0) {
        text += decimalSeparator;
        text += fracPart;
    }
    return text;
}

// Reads decimal digits at `i`; false when the number is larger than any field a message needs.
bool ReadNumber(std::string_view pattern, std::size_t& i, int& value) {
    value = 0;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
        value = value * 10 + (pattern[i] - '0');
        if (value > MaxFieldSize) return false;
        ++i;
    }
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Default-constructed settings, built once on first use and shared by every call that passes none.
const FormatSettings& DefaultFormatSettings() {
    static const FormatSettings settings;
    return settings;
}

void SetFormatMismatchHandler(FormatMismatchHandler handler) {
    std::lock_guard lock(HandlerMutex());
    Handler() = std::move(handler);
}

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args) {
    return Format(pattern, std::span<const FormatArg>(args.begin(), args.size()), DefaultFormatSettings());
}

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args,
                   const FormatSettings& settings) {
    return Format(pattern, std::span<const FormatArg>(args.begin(), args.size()), settings);
}

std::string Format(std::string_view pattern, std::span<const FormatArg> args,
                   const FormatSettings& settings) {
    std::string out;
    out.reserve(pattern.size() + 16);
    std::size_t next = 0;  // the argument the next directive without an index takes
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        const std::size_t start = i++;
        // "%%" writes one percent sign and uses no argument.
        if (i < pattern.size() && pattern[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Parse [index:][-][width][.prec]type.
        bool wellFormed = true;
        bool leftAlign = false;
        int width = 0;
        int precision = -1;
        int number = 0;
        // A leading number is an index only when ':' follows, otherwise it is the width: "%2:5d"
        // uses argument 2 with width 5, while "%5d" uses the next argument with width 5.
        bool haveNumber = i < pattern.size() && IsDigit(pattern[i]);
        if (!ReadNumber(pattern, i, number)) wellFormed = false;
        if (wellFormed && haveNumber && i < pattern.size() && pattern[i] == ':') {
            // The index moves the cursor for the directives after it too, so "%1:s %s" takes
            // arguments 1 and then 2.
            next = static_cast<std::size_t>(number);
            ++i;
            haveNumber = false;
        }
        if (wellFormed && !haveNumber) {
            if (i < pattern.size() && pattern[i] == '-') {
                leftAlign = true;
                ++i;
            }
            if (!ReadNumber(pattern, i, width)) wellFormed = false;
        } else if (wellFormed) {
            width = number;
        }
        if (wellFormed && i < pattern.size() && pattern[i] == '.') {
            ++i;
            if (!ReadNumber(pattern, i, precision)) wellFormed = false;
        }
        if (!wellFormed) {
            // Skip the rest of the runaway number so that it is written out as text in one piece.
            while (i < pattern.size() && IsDigit(pattern[i])) ++i;
            out.append(pattern.substr(start, i - start));
            ReportMismatch(pattern, pattern.substr(start, i - start), "width or precision too large");
            continue;
        }
        // A pattern that ends inside a directive copies that tail and stops without using an
        // argument.
        if (i >= pattern.size()) {
            out.append(pattern.substr(start));
            ReportMismatch(pattern, pattern.substr(start), "directive without a type");
            break;
        }
        const char type = pattern[i++];
        const std::string_view directive = pattern.substr(start, i - start);
        const char lower = AsciiLower(type);
        // The type letter is matched in either case; an unknown type uses no argument.
        if (lower != 'd' && lower != 'u' && lower != 'x' && lower != 's' && lower != 'f') {
            out.append(directive);
            ReportMismatch(pattern, directive, "unknown type");
            continue;
        }
        // The cursor still advances, so the directives after this one keep their argument
        // positions when the arguments run out.
        if (next >= args.size()) {
            out.append(directive);
            ReportMismatch(pattern, directive, "no argument " + UnsignedDigits(next, 10, false));
            ++next;
            continue;
        }
        const FormatArg& arg = args[next++];
        std::string field;
        bool fits = true;
        switch (lower) {
            case 'd':
                if (arg.kind() != FormatArg::Kind::Integer) {
                    fits = false;
                } else if (arg.isSigned() && arg.signedValue() < 0) {
                    // The negation is done in unsigned arithmetic, so the smallest int64 still
                    // gives its digits without overflow.
                    field = UnsignedDigits(0 - static_cast<uint64_t>(arg.signedValue()), 10, false);
                    ZeroFill(field, precision);
                    field.insert(0, 1, '-');
                } else {
                    field = UnsignedDigits(
                        arg.isSigned() ? static_cast<uint64_t>(arg.signedValue()) : arg.unsignedValue(), 10,
                        false);
                    ZeroFill(field, precision);
                }
                break;
            case 'u':
            case 'x':
                if (arg.kind() != FormatArg::Kind::Integer) {
                    fits = false;
                } else {
                    // Only an upper-case "X" upper-cases the digits; a negative argument shows its
                    // two's complement, so -1 as an int gives "ffffffff".
                    field = UnsignedDigits(AsUnsigned(arg), lower == 'u' ? 10 : 16, type == 'X');
                    ZeroFill(field, precision);
                }
                break;
            case 's':
                if (arg.kind() != FormatArg::Kind::String) {
                    fits = false;
                } else {
                    std::string_view text = arg.text();
                    // For strings, precision is a maximum length and cuts bytes from the end.
                    if (precision >= 0 && text.size() > static_cast<std::size_t>(precision))
                        text = text.substr(0, static_cast<std::size_t>(precision));
                    field = text;
                }
                break;
            default:  // 'f'
                if (arg.kind() != FormatArg::Kind::Float)
                    fits = false;
                else
                    field =
                        FixedText(arg.floatValue(), precision < 0 ? 2 : precision, settings.DecimalSeparator);
                break;
        }
        // An argument of the wrong kind is still used up, since `next` has already moved past it.
        if (!fits) {
            out.append(directive);
            ReportMismatch(pattern, directive,
                           "argument " + UnsignedDigits(next - 1, 10, false) + " does not fit");
            continue;
        }
        // Width is only a minimum; a longer field is never cut.
        if (field.size() < static_cast<std::size_t>(width)) {
            const std::size_t pad = static_cast<std::size_t>(width) - field.size();
            if (leftAlign)
                field.append(pad, ' ');
            else
                field.insert(0, pad, ' ');
        }
        out += field;
    }
    return out;
}

}  // namespace quelvin

namespace quelvin {
namespace {

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
    // Callers pass `at` within the text, so the subtraction cannot wrap.
    if (text.size() - at < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (AsciiUpper(text[at + k]) != AsciiUpper(word[k])) return false;
    return true;
}

void AppendNumber(std::string& out, int value, int digits) {
    // The values come from DateTimeParts and are never negative; 0 digits means no padding.
    std::string text = UnsignedDigits(static_cast<uint64_t>(value), 10, false);
    if (text.size() < static_cast<std::size_t>(digits))
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    out += text;
}

// Whether the hour at `from` is on the 12-hour clock: the runtime library looks ahead to the next "a" outside
// quotes (stopping at the next "h") and asks whether it starts am/pm, a/p or ampm.
bool TwelveHourClock(std::string_view pattern, std::size_t from) {
    // Quoted text is skipped, so an "a" inside quotes does not switch the clock; an unclosed quote
    // skips the rest of the pattern.
    bool quoted = false;
    char quote = 0;
    for (std::size_t k = from; k < pattern.size(); ++k) {
        const char c = pattern[k];
        if (quoted) {
            if (c == quote) quoted = false;
            continue;
        }
        if (c == '\'' || c == '"') {
            quoted = true;
            quote = c;
        } else if (c == 'h' || c == 'H') {
            // A later hour field ends the search, so in "hh:nn hh am/pm" the first hour stays on
            // the 24-hour clock.
            return false;
        } else if (c == 'a' || c == 'A') {
            return StartsWithNoCase(pattern, k, "am/pm") || StartsWithNoCase(pattern, k, "a/p") ||
                   StartsWithNoCase(pattern, k, "ampm");
        }
    }
    return false;
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value, const FormatSettings& settings) {
    DateTimeParts p;
    // A value that cannot be decoded gives the empty text.
    if (!DecodeDateTime(value, p)) return {};
    std::string out;
    // The last letter token seen; non-letters leave it alone, so in "hh:mm" the ':' keeps H and
    // the m's become minutes.
    char lastToken = ' ';
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char starter = pattern[i];
        char token = AsciiUpper(starter);
        if (token >= 'A' && token <= 'Z') {
            // "m" right after an hour means minutes.
            if (token == 'M' && lastToken == 'H') token = 'N';
            // Any letter, even one with no meaning, replaces lastToken, so in "hh x mm" the m's
            // are the month.
            lastToken = token;
        }
        // Length of the run of the same character.
        std::size_t count = 1;
        while (i + count < pattern.size() && pattern[i + count] == starter) ++count;
        switch (token) {
            case 'Y':
                // One or two y's print the last two digits of the year and more print all four:
                // 2024 as "24" or "2024".
                if (count <= 2)
                    AppendNumber(out, p.Year % 100, 2);
                else
                    AppendNumber(out, p.Year, 4);
                i += count;
                break;
            case 'M':
                if (count == 1)
                    AppendNumber(out, p.Month, 0);
                else if (count == 2)
                    AppendNumber(out, p.Month, 2);
                else if (count == 3)
                    out += settings.ShortMonthNames[p.Month - 1u];
                else
                    out += settings.LongMonthNames[p.Month - 1u];
                i += count;
                break;
            case 'D':
                if (count == 1)
                    AppendNumber(out, p.Day, 0);
                else if (count == 2)
                    AppendNumber(out, p.Day, 2);
                else if (count == 3)
                    out += settings.ShortDayNames[p.DayOfWeek - 1u];
                else
                    out += settings.LongDayNames[p.DayOfWeek - 1u];
                i += count;
                break;
            case 'H': {
                int hour = p.Hour;
                // Looks ahead from just past this hour run; on the 12-hour clock midnight shows as
                // 12 and 13..23 as 1..11.
                if (TwelveHourClock(pattern, i + count)) {
                    if (hour == 0)
                        hour = 12;
                    else if (hour > 12)
                        hour -= 12;
                }
                AppendNumber(out, hour, count == 1 ? 0 : 2);
                i += count;
                break;
            }
            case 'N':
                AppendNumber(out, p.Minute, count == 1 ? 0 : 2);
                i += count;
                break;
            case 'S':
                AppendNumber(out, p.Second, count == 1 ? 0 : 2);
                i += count;
                break;
            case 'Z':
                // Two or more z's pad the milliseconds to three digits.
                AppendNumber(out, p.MSec, count == 1 ? 0 : 3);
                i += count;
                break;
            case 'A':
                // The am/pm letters are taken from the pattern, keeping their case.
                if (StartsWithNoCase(pattern, i, "am/pm")) {
                    // From "am/pm" the first two letters are taken before noon and the last two
                    // from noon on, so "AM/PM" gives "PM" at 13:00.
                    out.append(pattern.substr(p.Hour >= 12 ? i + 3 : i, 2));
                    i += 5;
                } else if (StartsWithNoCase(pattern, i, "a/p")) {
                    out += pattern[p.Hour >= 12 ? i + 2 : i];
                    i += 3;
                } else if (StartsWithNoCase(pattern, i, "ampm")) {
                    // "ampm" takes its text from the settings, not from the pattern.
                    out += p.Hour >= 12 ? settings.TimePMString : settings.TimeAMString;
                    i += 4;
                } else {
                    // When no am/pm form matches, the "a" is written as it stands.
                    out += starter;
                    ++i;
                }
                break;
            case '/':
                out += settings.DateSeparator;
                ++i;
                break;
            case ':':
                out += settings.TimeSeparator;
                ++i;
                break;
            case '\'':
            case '"': {
                // Quoted text is copied without its quotes and sets no token; an unclosed quote
                // takes the rest of the pattern.
                const std::size_t close = pattern.find(starter, i + 1);
                const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
                out.append(pattern.substr(i + 1, end - i - 1));
                i = close == std::string_view::npos ? pattern.size() : close + 1;
                break;
            }
            default:
                // Blanks, digits and letters with no meaning are copied as they stand.
                out += starter;
                ++i;
                break;
        }
    }
    return out;
}

}  // namespace quelvin
