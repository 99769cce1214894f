#pragma once
// The two text forms of cipher bytes: standard Base64 and the 6-bit form over the XXencode alphabet.

#include <string>
#include <string_view>

namespace quelvin {

// Standard alphabet, "=" padding, no line breaks.
std::string EncodeBase64(std::string_view bytes);
// Decoding stops at the first "="; characters outside the alphabet (line breaks a mail program added,
// for instance) are skipped. A final lone character carries fewer than 8 bits and gives nothing.
std::string DecodeBase64(std::string_view text);

// 6-bit groups, most significant bits first, over "+-0123456789A..Za..z", without padding characters:
// a final group of one byte gives two characters, of two bytes three.
std::string Encode6Bit(std::string_view bytes);
// A character outside the alphabet counts as value 0; a final lone character gives nothing.
std::string Decode6Bit(std::string_view text);

}  // namespace quelvin
