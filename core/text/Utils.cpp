/*
 * Collects small text, number, date and file helpers that follow the runtime-library rules the
 * stored files depend on. The set helpers all go through Effective, so an empty set means NUL, TAB
 * and space, and PosInSet and PosNotInSet count positions from 1 with 0 for none. TTokenizer and
 * the shared NextToken build on PosNotInSet and keep the unread rest between calls.
 * TryStrToDateTimeFmt takes only the field order from its format and reads the digits and
 * separators itself before the encoders check the ranges. MakeUniqueFileName numbers candidate
 * names through Format.
 */
#include "core/text/Utils.h"

#include "core/text/Exceptions.h"
#include "core/text/Format.h"
#include "core/text/Paths.h"
#include "core/text/SysUtils.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <mutex>

namespace quelvin {
namespace {

const TCharSet& Effective(const TCharSet& set) {
    // The length 3 keeps the leading NUL, which a plain literal would stop at.
    static const TCharSet blanks = MakeCharSet(std::string_view("\0\t ", 3));
    return set.none() ? blanks : set;
}

bool In(const TCharSet& set, char c) { return set.test(static_cast<unsigned char>(c)); }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Reads `minDigits`..`maxDigits` decimal digits at `i`.
bool ReadDigits(std::string_view text, std::size_t& i, std::size_t minDigits, std::size_t maxDigits, int& value) {
    const std::size_t start = i;
    value = 0;
    while (i < text.size() && i - start < maxDigits && text[i] >= '0' && text[i] <= '9')
        value = value * 10 + (text[i++] - '0');
    // A further digit means the field is too long.
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') return false;
    // Fewer than minDigits fails, none included; on failure `i` stays where reading stopped and
    // the caller gives up on the whole text.
    return i - start >= minDigits;
}

bool Expect(std::string_view text, std::size_t& i, char c) {
    if (i >= text.size() || text[i] != c) return false;
    ++i;
    return true;
}

}  // namespace

TCharSet MakeCharSet(std::string_view chars) {
    TCharSet set;
    // The unsigned cast makes bytes above 127 set bits 128 to 255 instead of giving a negative
    // index.
    for (char c : chars) set.set(static_cast<unsigned char>(c));
    return set;
}

// The high nibble holds the tens: 0x42 gives 42, and 0x1A gives 1*10+10 = 20.
int BCDToInt(uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); }

// Computed in 64 bits: values outside 0..99 keep the formula's low 8 bits without overflowing an int.
uint8_t IntToBCD(int value) {
    const int64_t wide = value;
    // For example, 42 gives 4*16+2 = 0x42, and 123 gives 12*16+3 = 195 = 0xC3.
    return static_cast<uint8_t>((wide / 10 * 16 + wide % 10) & 0xFF);
}

std::string IntToStrPadded(int value, int width) {
    char buffer[16];
    std::string digits(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    if (width > 0 && digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, 2 * (static_cast<std::size_t>(width) - digits.size()), ' ');
    return digits;
}

std::string TrimCharSet(std::string_view text, const TCharSet& set) {
    const TCharSet& s = Effective(set);
    std::size_t first = 0, last = text.size();
    while (first < last && In(s, text[first])) ++first;
    while (last > first && In(s, text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

std::size_t PosInSet(std::string_view text, const TCharSet& set) {
    const TCharSet& s = Effective(set);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (In(s, text[i])) return i + 1;
    return 0;
}

std::size_t PosNotInSet(std::string_view text, const TCharSet& set) {
    const TCharSet& s = Effective(set);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!In(s, text[i])) return i + 1;
    return 0;
}

std::string TTokenizer::NextToken(std::string_view text, const TCharSet& delimiters) {
    // This works like TextTokenizer: start is 1-based, hence the start - 1 below, and 0 clears the
    // remainder and gives the empty end token.
    const TCharSet& s = Effective(delimiters);
    if (!text.empty()) remainder_.assign(text);
    const std::size_t start = PosNotInSet(remainder_, s);
    if (start == 0) {
        remainder_.clear();
        return {};
    }
    std::size_t end = start - 1;
    while (end < remainder_.size() && !In(s, remainder_[end])) ++end;
    std::string token = remainder_.substr(start - 1, end - (start - 1));
    // The single delimiter that ends the token goes with it.
    remainder_.erase(0, end < remainder_.size() ? end + 1 : end);
    return token;
}

std::string NextToken(std::string_view text, const TCharSet& delimiters) {
    static std::mutex mutex;
    // With a single remainder program-wide, a call with an empty text continues from whichever
    // text the last call, from any caller, started.
    static TTokenizer tokenizer;
    std::lock_guard lock(mutex);
    return tokenizer.NextToken(text, delimiters);
}

bool TryStrToDateTimeFmt(std::string_view format, std::string_view text, TDateTime& value) {
    enum class Order { MDY, DMY, YMD };
    Order order = Order::MDY;
    // Only the first M, D or Y letter counts, case ignored: "dd/mm/yyyy" gives day-month-year, and
    // a format with none of them keeps month first.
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
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    int a = 0, b = 0, c = 0;
    const bool yearFirst = order == Order::YMD;
    // The year takes exactly 4 digits, and day and month take 1 or 2, separated by "/". For
    // example, DMY "5/11/2023 7:05" gives day 5, month 11, year 2023 and 07:05:00.
    if (!ReadDigits(text, i, yearFirst ? 4 : 1, yearFirst ? 4 : 2, a) || !Expect(text, i, '/') ||
        !ReadDigits(text, i, 1, 2, b) || !Expect(text, i, '/') ||
        !ReadDigits(text, i, yearFirst ? 1 : 4, yearFirst ? 2 : 4, c))
        return false;
    int year = 0, month = 0, day = 0;
    switch (order) {
        case Order::MDY: month = a, day = b, year = c; break;
        case Order::DMY: day = a, month = b, year = c; break;
        case Order::YMD: year = a, month = b, day = c; break;
    }
    int hour = 0, minute = 0, second = 0;
    const std::size_t afterDate = i;
    while (i < text.size() && text[i] == ' ') ++i;
    // Anything after the date must be hours and minutes with optional seconds, followed only by
    // blanks.
    if (i < text.size()) {
        if (i == afterDate) return false;  // the time needs a blank before it
        if (!ReadDigits(text, i, 1, 2, hour) || !Expect(text, i, ':') || !ReadDigits(text, i, 1, 2, minute))
            return false;
        if (i < text.size() && text[i] == ':') {
            ++i;
            if (!ReadDigits(text, i, 1, 2, second)) return false;
        }
        while (i < text.size() && text[i] == ' ') ++i;
        if (i != text.size()) return false;
    }
    TDateTime date = 0, time = 0;
    // The date and time encoders check the ranges, for example of month and day.
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time)) return false;
    // Before 1899-12-30 the fraction counts forward from midnight while the days count back.
    value = date < 0 ? date - time : date + time;
    return true;
}

TDateTime StrToDateTimeFmt(std::string_view format, std::string_view text) {
    TDateTime value = 0;
    // A failed parse gives 0, the same value a valid date at midnight can have.
    return TryStrToDateTimeFmt(format, text, value) ? value : 0;
}

std::string MakeUniqueFileName(std::string_view path, std::string_view pattern) {
    auto exists = [](const std::string& candidate) {
        std::error_code ec;
        // A dangling link or an unreadable entry counts as taken: only a clean "not found" is free.
        return std::filesystem::symlink_status(candidate, ec).type() != std::filesystem::file_type::not_found;
    };
    const std::string folder = ExtractFilePath(path);
    const std::string name = ExtractFileName(path);
    // The unchanged name is tried first, so numbering starts at 2.
    if (!exists(folder + name)) return folder + name;
    for (int n = 2; n <= 100000; ++n) {
        // Argument 0 is the counter and 1 the name: "%d_%s" with 2 and "a.txt" gives "2_a.txt". A
        // "/" becomes "_" so that the candidate stays in the folder.
        std::string candidate = Format(pattern, {n, name});
        for (char& c : candidate)
            if (c == '/') c = '_';
        if (!exists(folder + candidate)) return folder + candidate;
    }
    // This is reached only after 100000 numbered names are all taken.
    throw Exception("No unique file name for " + std::string(path));
}

void TrimTrailingBlankLines(std::vector<std::string>& lines) {
    while (!lines.empty()) {
        const std::string& last = lines.back();
        bool blank = true;
        for (char c : last)
            if (static_cast<unsigned char>(c) > ' ') {
                blank = false;
                break;
            }
        if (!blank) break;
        lines.pop_back();
    }
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Only ASCII letters fold, so bytes above 127 must match exactly.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

bool DurationToHoursMinutes(TDateTime span, uint16_t& hours, uint16_t& minutes) {
    hours = 0;
    minutes = 0;
    // 65536 hours is beyond what the result holds; checked before the multiplication.
    if (!std::isfinite(span) || span > 65536.0 / 24.0 || span < -1.0) return false;
    // The span becomes whole milliseconds and then whole seconds, so 0:00:29.999 counts as 29
    // seconds and rounds down to 0 minutes.
    const int64_t total = RoundHalfEven(span * static_cast<double>(MSecsPerDay));
    // Spans between -1 and 0 pass the first check, but any that round below 0 ms fail here.
    if (total < 0) return false;
    const int64_t seconds = total / 1000;
    int64_t h = seconds / 3600;
    // The leftover seconds round to the nearest minute: 0:59:30 gives 59 + 1 = 60, carried into 1
    // hour 0 minutes.
    int64_t m = seconds / 60 % 60 + (seconds % 60 + 30) / 60;
    if (m == 60) {
        m = 0;
        ++h;
    }
    // A span of exactly 65536/24 days passes the first check and is caught here as 65536 hours.
    if (h > 0xFFFF) return false;
    hours = static_cast<uint16_t>(h);
    minutes = static_cast<uint16_t>(m);
    return true;
}

std::string GetExeDir() {
    std::error_code ec;
    // The /proc/self/exe link exists on Linux; any error gives an empty string rather than a
    // guessed folder.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return IncludeTrailingPathDelimiter(ExtractFilePath(exe.string()));
}

}  // namespace quelvin
