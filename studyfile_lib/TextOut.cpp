/*
 * Copies library texts into the caller's buffers, cut to cap - 1 bytes and ended with a NUL, and
 * computes the lengths that the getters report.
 */
#include "studyfile_lib/TextOut.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace quelvin::qvp {

void CopyOut(char* buffer, std::size_t cap, std::string_view text) noexcept {
    if (buffer == nullptr || cap == 0) return;
    // With cap 5 and text "abcdefg", four bytes "abcd" are copied and the NUL goes at index 4.
    const std::size_t length = std::min(text.size(), cap - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

uint16_t ReportedLength(std::string_view text, std::size_t cap) noexcept {
    const std::size_t most =
        std::min<std::size_t>(cap == 0 ? 0 : cap - 1, std::numeric_limits<uint16_t>::max());
    return static_cast<uint16_t>(std::min(text.size(), most));
}

int32_t CopyOutWhole(char* buffer, uint32_t cap, std::string_view text) noexcept {
    CopyOut(buffer, cap, text);
    return static_cast<int32_t>(
        std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::numeric_limits<int32_t>::max())));
}

}  // namespace quelvin::qvp
