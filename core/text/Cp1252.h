#pragma once
// Windows-1252 bytes, the code page of the stored files, to and from UTF-8 for the places that show or take
// text (only platform/ turns them into QStrings). The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the control characters of the same number, so every byte survives a round trip.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quelvin {

std::string Cp1252ToUtf8(std::string_view bytes);

// Characters outside the code page, and bytes that are not valid UTF-8, become "?"; `lost` (when given)
// receives how many were replaced, so the caller can report the loss.
std::string Utf8ToCp1252(std::string_view utf8, std::size_t* lost = nullptr);

// All or nothing, for texts that must not lose a character (the language library's source): nothing when
// the text is not valid UTF-8 or holds a character the code page lacks, the five undefined bytes' control
// characters included. `badChar` then receives that code point (U+FFFD for broken UTF-8).
std::optional<std::string> Utf8ToCp1252Strict(std::string_view utf8, char32_t* badChar = nullptr);

// The code point of one byte.
char32_t Cp1252CodePoint(unsigned char byte);
// The byte of a code point; nothing when the code page has none.
std::optional<unsigned char> Cp1252ByteOf(char32_t codePoint);

// Letter case of the code page: the byte of the lower-case letter for an upper-case one (A-Z, "Š", "Œ", "Ž",
// "Ÿ", "À"-"Þ" except "×"), every other byte as it is. "ß", "µ" and "ƒ" have no capital here.
unsigned char Cp1252Lower(unsigned char byte);
std::string Cp1252Lower(std::string_view bytes);
// Equal once both are folded by Cp1252Lower: "ÄRZTIN" and "ärztin" are the same text.
bool SameTextCp1252(std::string_view a, std::string_view b);

}  // namespace quelvin
