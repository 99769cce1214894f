#pragma once
// Sets of byte values, and trimming and searching a text by one.
#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

namespace quelvin {

// A set of byte values. Every routine that takes one treats the empty set as {NUL, TAB, space}.
using ByteSet = std::bitset<256>;
ByteSet MakeCharSet(std::string_view chars);
// The set a routine works with: `set`, or {NUL, TAB, space} when it is empty.
const ByteSet& EffectiveCharSet(const ByteSet& set);
inline bool InCharSet(const ByteSet& set, char c) {
    return set.test(static_cast<unsigned char>(c));
}

std::string TrimCharSet(std::string_view text, const ByteSet& set);
// Trimmed of every byte up to and including the space (blanks and control characters) at both ends, as typed
// or stored text is trimmed.
std::string TrimBlanksAndControls(std::string_view text);
// 1-based position of the first byte (not) in the set; 0 when there is none.
std::size_t PosInSet(std::string_view text, const ByteSet& set);
std::size_t PosNotInSet(std::string_view text, const ByteSet& set);

}  // namespace quelvin
