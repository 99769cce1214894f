#pragma once
// The messages of a diagnostic log the program wrote: each line without its time stamp and tag (the first
// 15 characters) and without the line's carriage return.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

// The messages from line `from` on (0: all of them).
inline std::vector<std::string> LogMessages(const std::filesystem::path& file, std::size_t from = 0) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    for (std::size_t n = 0; std::getline(in, line); ++n) {
        if (n < from) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line.size() > 15 ? line.substr(15) : line);
    }
    return lines;
}

}  // namespace testsupport
