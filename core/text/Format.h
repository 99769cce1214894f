#pragma once
// The checked formatter for the language library's "%[index:][-][width][.precision]type" patterns, and
// FormatDateTime.
// A pattern never reaches printf: a directive that does not fit its argument, or refers past the list, is
// written out as its own text and reported to the mismatch handler; nothing raises, nothing reads past the
// list.

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "core/text/DateTime.h"

namespace quelvin {

// Separators and names for Format's "f" and for FormatDateTime. The defaults are "/", ":", "." and English
// names; the UI may fill a copy from the user's locale. The core never reads a locale itself.
struct FormatSettings {
    std::string DateSeparator = "/";
    std::string TimeSeparator = ":";
    std::string DecimalSeparator = ".";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
    // Sunday first, as the runtime library counts the days of the week.
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
};

// The built-in defaults above.
const FormatSettings& DefaultFormatSettings();

// One argument of Format. Holds a view of string arguments: build the list in the call itself
// (Format("%s", {name})) so that every temporary outlives the formatting.
// Plain `char` is a one-character string, as the runtime library's Char; signed and unsigned char are
// numbers.
class FormatArg {
public:
    enum class Kind { Integer, Float, String };

    template <std::integral T>
    requires(!std::same_as<T, char>)
        FormatArg(T value)  // NOLINT(google-explicit-constructor): implicit by design, like an array of const
        : kind_(Kind::Integer),
          signed_(std::is_signed_v<T>),
          bits_(sizeof(T) * 8 < 32 ? 32 : static_cast<int>(sizeof(T) * 8)) {
        if constexpr (std::is_signed_v<T>)
            int_ = static_cast<int64_t>(value);
        else
            uint_ = static_cast<uint64_t>(value);
    }
    FormatArg(char c) : kind_(Kind::String), isChar_(true), char_(c) {}
    FormatArg(double value) : kind_(Kind::Float), float_(value) {}
    FormatArg(float value) : kind_(Kind::Float), float_(value) {}
    FormatArg(long double value) : kind_(Kind::Float), float_(static_cast<double>(value)) {}
    FormatArg(const char* text)
        : kind_(Kind::String), text_(text ? std::string_view(text) : std::string_view()) {}
    FormatArg(const std::string& text) : kind_(Kind::String), text_(text) {}
    FormatArg(std::string_view text) : kind_(Kind::String), text_(text) {}

    Kind kind() const { return kind_; }
    bool isSigned() const { return signed_; }
    int bits() const { return bits_; }
    int64_t signedValue() const { return int_; }
    uint64_t unsignedValue() const { return uint_; }
    double floatValue() const { return float_; }
    std::string_view text() const { return isChar_ ? std::string_view(&char_, 1) : text_; }

private:
    Kind kind_ = Kind::Integer;
    bool signed_ = true;
    int bits_ = 32;
    int64_t int_ = 0;
    uint64_t uint_ = 0;
    double float_ = 0;
    bool isChar_ = false;
    char char_ = 0;
    std::string_view text_;
};

// Directives: %[index:][-][width][.prec]type with type d (signed), u (unsigned), x (hex, lower case; X upper
// case), s (text) or f (fixed, 2 decimals by default), and "%%". Precision on d, u and x is a minimum digit
// count (zero-filled), on s a maximum length, on f the number of decimals. Width pads with blanks on the
// left, or on the right after "-". "%n:" takes argument n (from 0) and the next directives take the ones
// after it.
std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);
std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args,
                   const FormatSettings& settings);
std::string Format(std::string_view pattern, std::span<const FormatArg> args, const FormatSettings& settings);

// Called with one line of text for every mismatch Format meets (the pattern, the directive and why).
// Process-wide; the log installs itself here when it starts. An empty function (the default) drops the
// reports.
using FormatMismatchHandler = std::function<void(std::string_view)>;
void SetFormatMismatchHandler(FormatMismatchHandler handler);

// Date-time text by pattern: d dd ddd dddd, m mm mmm mmmm, yy yyyy, h hh, n nn, s ss, z zzz, am/pm, a/p,
// ampm,
// '..' and ".." literals, "/" and ":" as the settings' separators, "m"/"mm" after "h"/"hh" as minutes.
// Letters match without regard to case; any other character is copied. A value that cannot be decoded gives
// "".
std::string FormatDateTime(std::string_view pattern, TDateTime value,
                           const FormatSettings& settings = DefaultFormatSettings());

}  // namespace quelvin
