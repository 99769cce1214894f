#pragma once
// Sets of byte values, and trimming and searching a text by one.
#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

namespace quelvin {

// A set of byte values. Every routine that takes one treats the empty set as {NUL, TAB, space}.
using TCharSet = std::bitset<256>;
TCharSet MakeCharSet(std::string_view chars);
// The set a routine works with: `set`, or {NUL, TAB, space} when it is empty.
const TCharSet& EffectiveCharSet(const TCharSet& set);
inline bool InCharSet(const TCharSet& set, char c) { return set.test(static_cast<unsigned char>(c)); }

std::string TrimCharSet(std::string_view text, const TCharSet& set);
// 1-based position of the first byte (not) in the set; 0 when there is none.
std::size_t PosInSet(std::string_view text, const TCharSet& set);
std::size_t PosNotInSet(std::string_view text, const TCharSet& set);

}  // namespace quelvin
