#pragma once
// Comparing secrets without a time that tells how many leading bytes matched.
#include <string_view>

namespace quelvin {

// Equal bytes. The time depends on the lengths only: every byte of the longer text is looked at.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

}  // namespace quelvin
