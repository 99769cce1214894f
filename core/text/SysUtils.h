#pragma once
// Number conversions with the runtime-library rules the stored files depend on:
// decimal or "$"/"0x" hex integers, upper-case hex, and rounding half to even.

#include <cstdint>
#include <string>
#include <string_view>

namespace quelvin {

// Leading blanks, an optional sign, decimal digits or "$"/"0x" hex; the whole text must be used.
// Raises EConvertError "'%s' is not a valid integer value" otherwise (32-bit overflow included).
int32_t StrToInt(std::string_view text);
int32_t StrToIntDef(std::string_view text, int32_t defaultValue);
bool TryStrToInt(std::string_view text, int32_t& value);

// Upper-case hex, zero-filled to at least `digits` characters.
std::string IntToHex(int64_t value, int digits);

// Round half to even in the default rounding mode; NaN and values outside the 64-bit range give 0.
int64_t RoundHalfEven(double value);

}  // namespace quelvin
