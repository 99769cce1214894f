#pragma once
// ASCII case: changing it and comparing texts without regard to it. Other bytes stay as they are.
#include <string>
#include <string_view>

namespace quelvin {

constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);

// Equal after ASCII upper-casing; other bytes compare as they are.
bool SameTextNoCase(std::string_view a, std::string_view b);

}  // namespace quelvin
