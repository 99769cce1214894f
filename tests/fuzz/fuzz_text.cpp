// The text routines every reader of outside text goes through: Windows-1252 to and from UTF-8 and its letter
// case, the integer conversions, the date-time parser of typed dates, Format with a pattern as the language
// library brings it, FormatDateTime and the span of a study as hours and minutes.
// Input: a line with the pattern or format, then the text; the last 8 bytes also serve as a date-time.

#include "FuzzSupport.h"

#include "core/text/Cp1252.h"
#include "core/text/DateParse.h"
#include "core/text/DateTime.h"
#include "core/text/Duration.h"
#include "core/text/Format.h"
#include "core/text/SysUtils.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

using namespace quelvin;
using fuzzsupport::Fail;

namespace {

void CheckCodePage(std::string_view bytes) {
    // Every byte, the five undefined ones included, survives the way to UTF-8 and back.
    const std::string utf8 = Cp1252ToUtf8(bytes);
    std::size_t lost = 0;
    if (Utf8ToCp1252(utf8, &lost) != bytes || lost != 0)
        Fail("code page bytes changed on the way through UTF-8");

    // The same bytes taken as UTF-8: what the strict form gives back is the whole text, so it converts back
    // to the same UTF-8.
    char32_t bad = 0;
    const auto strict = Utf8ToCp1252Strict(bytes, &bad);
    std::size_t replaced = 0;
    const std::string loose = Utf8ToCp1252(bytes, &replaced);
    if (strict) {
        if (Cp1252ToUtf8(*strict) != bytes) Fail("a strict conversion lost or changed a character");
        if (loose != *strict || replaced != 0)
            Fail("the loose conversion differs from a strict one that passed");
    } else if (replaced == 0 && Cp1252ToUtf8(loose) == bytes) {
        // Only the undefined bytes' control characters may make the strict form refuse a text the loose
        // form takes whole.
        if (bad != 0x81 && bad != 0x8D && bad != 0x8F && bad != 0x90 && bad != 0x9D)
            Fail("the strict conversion refused a text that converts whole");
    }

    const std::string lower = Cp1252Lower(bytes);
    if (lower.size() != bytes.size() || Cp1252Lower(lower) != lower) Fail("lower case is not stable");
    if (!SameTextCp1252(bytes, lower)) Fail("a text differs from its lower case");
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const auto back = Cp1252ByteOf(Cp1252CodePoint(b));
        if (!back || *back != b) Fail("a byte's code point maps to another byte");
    }
}

void CheckIntegers(std::string_view text) {
    int32_t value = 0;
    const bool ok = TryStrToInt(text, value);
    if (StrToIntDef(text, -7) != (ok ? value : -7)) Fail("StrToIntDef disagrees with TryStrToInt");
    bool raised = false;
    int32_t strict = 0;
    try {
        strict = StrToInt(text);
    } catch (const EConvertError&) {
        raised = true;
    }
    if (raised == ok || (ok && strict != value)) Fail("StrToInt disagrees with TryStrToInt");
    if (ok && StrToInt(std::to_string(value)) != value) Fail("a number does not read back from its digits");
}

void CheckDates(std::string_view format, std::string_view text) {
    TDateTime value = 0;
    const bool ok = TryStrToDateTimeFmt(format, text, value);
    if (StrToDateTimeFmt(format, text) != (ok ? value : 0))
        Fail("StrToDateTimeFmt disagrees with TryStrToDateTimeFmt");
    if (!ok) return;
    if (!std::isfinite(value)) Fail("a parsed date is not finite");
    DateTimeParts parts;
    if (!DecodeDateTime(value, parts)) Fail("a parsed date does not decode");
}

void CheckFormat(std::string_view pattern, std::string_view text, double number, TDateTime when) {
    const int32_t i = static_cast<int32_t>(std::hash<std::string_view>{}(text));
    const std::string out = Format(pattern, {i, static_cast<uint32_t>(i), text, number, 'c', int64_t{-1}});
    if (pattern.find('%') == std::string_view::npos && out != pattern) Fail("a pattern without % changed");
    FormatDateTime(pattern, when);
    FormatSettings odd;
    odd.DateSeparator = text;
    odd.TimeAMString = "";
    odd.DecimalSeparator = ",";
    FormatDateTime(pattern, when, odd);
    Format(pattern, {number, number, text}, odd);
    Format(pattern, {});
}

void CheckDuration(TDateTime span) {
    uint16_t hours = 1, minutes = 1;
    if (DurationToHoursMinutes(span, hours, minutes)) {
        if (minutes > 59) Fail("a duration with 60 minutes or more");
        if (span < -1e-8) Fail("a negative span became a duration");
    } else if (hours != 0 || minutes != 0) {
        Fail("a refused duration left values behind");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    fuzzsupport::Reader in(data, size);
    const std::string pattern = in.Until('\n');
    const std::string text = in.Rest();
    fuzzsupport::Reader tail(size >= 8 ? data + size - 8 : data, size >= 8 ? 8 : 0);
    const double number = tail.Double();

    CheckCodePage(all);
    CheckIntegers(text);
    CheckIntegers(pattern);
    CheckDates(pattern, text);
    CheckFormat(pattern, text, number, number);
    CheckDuration(number);
    CheckDuration(static_cast<double>(static_cast<int32_t>(std::hash<std::string_view>{}(all))) / 86400.0);
    return 0;
}
