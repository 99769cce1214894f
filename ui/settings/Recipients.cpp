#include "ui/settings/Recipients.h"

#include "core/text/CharSet.h"

namespace quelvin {

std::vector<std::string> SplitRecipients(std::string_view stored) {
    const std::string text = TrimBlanksAndControls(stored);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(';', start);
        if (end == std::string::npos) {
            lines.push_back(TrimBlanksAndControls(std::string_view(text).substr(start)));
            break;
        }
        lines.push_back(TrimBlanksAndControls(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

std::string JoinRecipients(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        const std::string recipient = TrimBlanksAndControls(line);
        if (recipient.empty()) continue;
        if (!joined.empty()) joined += ';';
        joined += recipient;
    }
    return joined;
}

}  // namespace quelvin
