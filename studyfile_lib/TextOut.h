#pragma once
// The only way text leaves the library: copies into the caller's buffers that never write past a documented
// cap, and the lengths the note getters report.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quelvin::qvp {

// Copies at most cap - 1 bytes of `text` and a NUL; nothing for a null buffer or a cap of 0.
void CopyOut(char* buffer, std::size_t cap, std::string_view text) noexcept;

// The length a getter reports for a text it copies with `cap`: never more than cap - 1, so that a buffer of
// the reported length + 1 always holds what the copy writes.
uint16_t ReportedLength(std::string_view text, std::size_t cap) noexcept;

// snprintf's rule: copies as CopyOut does and returns the whole length of the text (at most INT32_MAX).
int32_t CopyOutWhole(char* buffer, uint32_t cap, std::string_view text) noexcept;

}  // namespace quelvin::qvp
