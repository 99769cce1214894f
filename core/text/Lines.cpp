/*
 * Copies each line the Lines view yields into its own string, so the result no longer needs the
 * text.
 */
#include "core/text/Lines.h"

namespace quelvin {

std::vector<std::string> SplitLines(std::string_view text, FinalCr finalCr) {
    std::vector<std::string> lines;
    for (std::string_view line : Lines(text, finalCr)) lines.emplace_back(line);
    return lines;
}

}  // namespace quelvin
