/*
 * Pops lines off the end while every byte of the last is at most the space; an empty or all-blank
 * list ends empty.
 */
#include "core/text/BlankLines.h"

namespace quelvin {

void TrimTrailingBlankLines(std::vector<std::string>& lines) {
    while (!lines.empty()) {
        const std::string& last = lines.back();
        bool blank = true;
        for (char c : last)
            if (static_cast<unsigned char>(c) > ' ') {
                blank = false;
                break;
            }
        if (!blank) break;
        lines.pop_back();
    }
}

}  // namespace quelvin
