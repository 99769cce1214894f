#pragma once
// Trimming the blank lines at the end of a list of lines.
#include <string>
#include <vector>

namespace quelvin {

// Deletes lines from the end while the last one is empty after removing its leading blanks (bytes <= space).
void TrimTrailingBlankLines(std::vector<std::string>& lines);

}  // namespace quelvin
