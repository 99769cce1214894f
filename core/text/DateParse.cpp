/*
 * Turns a "date[ time]" text into a TDateTime. The format only picks the order of the three date
 * fields. ReadDigits reads each field and Expect checks each separator, then TryEncodeDate and
 * TryEncodeTime check the ranges and encode the parts. StrToDateTimeFmt wraps the Try form and
 * maps any failure to 0.
 */
#include "core/text/DateParse.h"

#include "core/text/SameText.h"

namespace quelvin {
namespace {

// Reads `minDigits`..`maxDigits` decimal digits at `i`.
bool ReadDigits(std::string_view text, std::size_t& i, std::size_t minDigits, std::size_t maxDigits,
                int& value) {
    // Stops at maxDigits, at the end or at a non-digit, and `value` keeps what was read even on
    // failure: "123" with a maximum of 2 reads 12, then sees '3' and fails.
    const std::size_t start = i;
    value = 0;
    while (i < text.size() && i - start < maxDigits && text[i] >= '0' && text[i] <= '9')
        value = value * 10 + (text[i++] - '0');
    // A further digit means the field is too long.
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') return false;
    // Fewer than minDigits, none included, fails; a year field "99" needs 4 digits and is rejected
    // here.
    return i - start >= minDigits;
}

bool Expect(std::string_view text, std::size_t& i, char c) {
    if (i >= text.size() || text[i] != c) return false;
    ++i;
    return true;
}

}  // namespace

bool TryStrToDateTimeFmt(std::string_view format, std::string_view text, TDateTime& value) {
    // The first of m, d or y in the format decides, case ignored: "dd.mm.yyyy" gives DMY,
    // "yyyy-mm-dd" YMD, and a format naming none keeps MDY.
    enum class Order { MDY, DMY, YMD };
    Order order = Order::MDY;
    for (char c : format) {
        const char u = AsciiUpper(c);
        if (u == 'M') break;
        if (u == 'D') {
            order = Order::DMY;
            break;
        }
        if (u == 'Y') {
            order = Order::YMD;
            break;
        }
    }
    // Only the space character counts as a leading blank.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    int a = 0, b = 0, c = 0;
    const bool yearFirst = order == Order::YMD;
    // The year takes exactly 4 digits in whichever place the order puts it, the other two fields 1
    // or 2; with MDY, "3/7/2024" gives a = 3, b = 7, c = 2024.
    if (!ReadDigits(text, i, yearFirst ? 4 : 1, yearFirst ? 4 : 2, a) || !Expect(text, i, '/') ||
        !ReadDigits(text, i, 1, 2, b) || !Expect(text, i, '/') ||
        !ReadDigits(text, i, yearFirst ? 1 : 4, yearFirst ? 2 : 4, c))
        return false;
    int year = 0, month = 0, day = 0;
    switch (order) {
        case Order::MDY:
            month = a, day = b, year = c;
            break;
        case Order::DMY:
            day = a, month = b, year = c;
            break;
        case Order::YMD:
            year = a, month = b, day = c;
            break;
    }
    int hour = 0, minute = 0, second = 0;
    const std::size_t afterDate = i;
    while (i < text.size() && text[i] == ' ') ++i;
    // A date followed only by blanks stays at midnight, with hour, minute and second all 0.
    if (i < text.size()) {
        if (i == afterDate) return false;  // the time needs a blank before it
        if (!ReadDigits(text, i, 1, 2, hour) || !Expect(text, i, ':') || !ReadDigits(text, i, 1, 2, minute))
            return false;
        // Seconds are optional, so "10:5" reads hour 10 and minute 5.
        if (i < text.size() && text[i] == ':') {
            ++i;
            if (!ReadDigits(text, i, 1, 2, second)) return false;
        }
        while (i < text.size() && text[i] == ' ') ++i;
        // Anything but blanks after the time rejects the whole text.
        if (i != text.size()) return false;
    }
    TDateTime date = 0, time = 0;
    // The range rules are checked here, not while reading: month 13, day 31 of a 30-day month or
    // hour 24 all fail.
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time)) return false;
    // Before 1899-12-30 the fraction counts forward from midnight while the days count back.
    value = date < 0 ? date - time : date + time;
    return true;
}

TDateTime StrToDateTimeFmt(std::string_view format, std::string_view text) {
    TDateTime value = 0;
    // A failed parse gives 0, the same value as a parsed 12/30/1899 with no time.
    return TryStrToDateTimeFmt(format, text, value) ? value : 0;
}

}  // namespace quelvin
