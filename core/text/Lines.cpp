#include "core/text/Lines.h"

namespace quelvin {

void Lines::Iterator::Advance() {
    if (rest_.empty()) {
        done_ = true;
        line_ = {};
        return;
    }
    const std::size_t lf = rest_.find('\n');
    const bool broken = lf != std::string_view::npos;
    std::size_t stop = broken ? lf : rest_.size();
    if ((broken || finalCr_ == FinalCr::EndsLine) && stop > 0 && rest_[stop - 1] == '\r') --stop;
    line_ = rest_.substr(0, stop);
    rest_.remove_prefix(broken ? lf + 1 : rest_.size());
}

std::vector<std::string> SplitLines(std::string_view text, FinalCr finalCr) {
    std::vector<std::string> lines;
    for (std::string_view line : Lines(text, finalCr)) lines.emplace_back(line);
    return lines;
}

}  // namespace quelvin
