#pragma once
// The name rule of named entries (report formats, profiles): what a typed name becomes before it is stored
// as part of a key or a section header of an ini file.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quelvin {

// Names are cut to this many bytes.
inline constexpr std::size_t MaxEntryNameLength = 255;

// A byte that breaks an ini line when it stands in a key or a section header: "=", "[", "]", a control
// character (below 0x20, or 0x7F).
bool IsNameBreaker(char c);
// A breaking byte anywhere, or ";" (a comment) as the first byte after leading blanks.
bool HasNameBreakers(std::string_view text);
// The text without its breaking bytes, trimmed, without leading ";" and without quotes (" or ') that stand
// around the whole text as a pair (trimmed again after each).
std::string WithoutNameBreakers(std::string_view text);

// The name a typed text becomes: WithoutNameBreakers; blank gives `defaultName` (treated alike);
// cut to MaxEntryNameLength bytes. When another entry has that name (ASCII case ignored, as the ini engine
// compares keys and sections), "<name> <n>" with the first n from 1 to 10000 that no other has, the name
// shortened so that the whole stays within MaxEntryNameLength; after 10000 taken numbers, the last tried.
std::string UniqueEntryName(std::string_view typed, std::string_view defaultName,
                            std::span<const std::string> otherNames);

}  // namespace quelvin
