#pragma once
// UTF-8 to Windows-1252 for the resource compiler, which stays a standalone host program.

#include <optional>
#include <string>
#include <string_view>

namespace rescomp {

// The Windows-1252 bytes of a UTF-8 text, or nothing when the text is not valid UTF-8 or holds a character
// that the code page lacks. `badChar` then receives the offending code point (or 0xFFFD for broken UTF-8).
std::optional<std::string> EncodeCp1252(std::string_view utf8, char32_t* badChar = nullptr);

}  // namespace rescomp
