#pragma once
// The "SMTP To" setting as the lines of a recipient list: the settings page and the e-mail dialog share it.

#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

// The stored text trimmed and split at each ";" into trimmed lines: an empty piece between two ";" gives
// an empty line, a trailing ";" adds nothing.
std::vector<std::string> SplitRecipients(std::string_view stored);
// The trimmed, non-empty lines joined with ";".
std::string JoinRecipients(const std::vector<std::string>& lines);

}  // namespace quelvin
