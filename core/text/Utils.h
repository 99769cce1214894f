#pragma once
// Small free routines the rest of the program leans on: packed BCD, padded numbers, trimming and searching by
// a character set, a tokenizer, date parsing with a given format, a unique file name and the program folder.

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/DateTime.h"

namespace quelvin {

// A set of byte values. Every routine that takes one treats the empty set as {NUL, TAB, space}.
using TCharSet = std::bitset<256>;
TCharSet MakeCharSet(std::string_view chars);

// High nibble * 10 + low nibble, unchecked (0x1A gives 20).
int BCDToInt(uint8_t value);
// (n div 10) * 16 + n mod 10 for n in 0..99.
uint8_t IntToBCD(int value);
// The decimal text with two blanks in front for every character short of `width` (7, 3 gives 4 blanks + "7").
std::string IntToStrPadded(int value, int width);

std::string TrimCharSet(std::string_view text, const TCharSet& set);
// 1-based position of the first byte (not) in the set; 0 when there is none.
std::size_t PosInSet(std::string_view text, const TCharSet& set);
std::size_t PosNotInSet(std::string_view text, const TCharSet& set);

// Splits a text into tokens over runs of delimiters: a non-empty text starts over, an empty one continues
// with the rest of the previous text. Empty fields do not exist; the end gives an empty token.
class TTokenizer {
public:
    std::string NextToken(std::string_view text, const TCharSet& delimiters);

private:
    std::string remainder_;
};
// The same over one program-wide tokenizer, as the callers that split one text across several calls use it.
std::string NextToken(std::string_view text, const TCharSet& delimiters);

// Parses "date[ time]" with "/" and ":" as separators. The format only fixes the order of month, day and
// year (by which of m, d, y comes first in it; month first when it names none). Month, day, hour and minute
// have 1-2 digits, the year 4; ":ss" is optional; a date alone is midnight. Anything else, or an impossible
// date or time, gives 0 (TryStrToDateTimeFmt: false). Touches no global or locale state.
bool TryStrToDateTimeFmt(std::string_view format, std::string_view text, TDateTime& value);
TDateTime StrToDateTimeFmt(std::string_view format, std::string_view text);

// `path` itself when no such file exists; otherwise the folder of `path` plus the first name, for n = 2, 3, ...,
// formatted from `pattern` with n and the file name (in that order) that does not exist. A "/" in a formatted
// name becomes "_", so a pattern cannot point into another folder. Raises Exception "No unique file name for %s"
// once n = 100000 is taken too.
std::string MakeUniqueFileName(std::string_view path, std::string_view pattern);

// Deletes lines from the end while the last one is empty after removing its leading blanks (bytes <= space).
void TrimTrailingBlankLines(std::vector<std::string>& lines);

// Equal after ASCII upper-casing; other bytes compare as they are.
bool SameTextNoCase(std::string_view a, std::string_view b);

// Whole hours (days * 24 + hours) and minutes of a span, the seconds rounded into the minutes with a carry
// into the hours (59 min 40 s gives the next hour, 0 min). False, with both 0, for a negative, NaN or too long span.
bool DurationToHoursMinutes(TDateTime span, uint16_t& hours, uint16_t& minutes);

// The folder of the running program (from /proc/self/exe) with a trailing "/"; "" if it cannot be read.
std::string GetExeDir();

}  // namespace quelvin
