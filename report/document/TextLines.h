#pragma once
// A report text cut at its line breaks: CR LF, LF and CR each end a line, as the writer's memos break.

#include <string_view>
#include <vector>

namespace quelvin {

// Views into `text`, which must outlive them; the empty text is one empty line.
std::vector<std::string_view> TextLines(std::string_view text);

}  // namespace quelvin
