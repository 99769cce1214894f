/*
 * Reads a section's test number and the stored file CRC from their text, refusing malformed text
 * rather than repairing it.
 */
#include "core/studyfile/StudyFileFormat.h"

#include "core/text/SameText.h"

#include <algorithm>
#include <charconv>

namespace quelvin::studyfile {

int32_t TestNumberOfSection(std::string_view section) {
    // The size test keeps the digit part non-empty, so front() below is valid.
    if (section.size() <= TestSectionPrefix.size() ||
        !SameTextNoCase(section.substr(0, TestSectionPrefix.size()), TestSectionPrefix))
        return 0;
    const std::string_view digits = section.substr(TestSectionPrefix.size());
    // "TEST 012" and "TEST 12345" give 0, so at most four digits reach from_chars, which cannot
    // overflow them.
    if (digits.size() > 4 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    int32_t n = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return n;
}

std::optional<uint32_t> ParseStoredFileCRC(std::string_view text) {
    if (text.empty()) return 0;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // Parsed into 64 bits, "100000000" is read and then refused as too large.
    if (ec != std::errc() || end != text.data() + text.size() || value > 0xFFFFFFFFull ||
        text.front() == '-' || text.front() == '+')
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

}  // namespace quelvin::studyfile
