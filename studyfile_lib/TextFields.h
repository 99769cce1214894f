#pragma once
// The texts the exports hand out, one per QVP_FIELD_ value, read the same way for the 22 exports and for
// GetTextFieldEx. Each routine raises on failure; the caller turns that into its result.

#include "studyfile_lib/LibStudyFile.h"

#include "core/studyfile/BPRec.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quelvin::qvp {

// The cap the field's export copies with; 0 for a field that does not exist.
std::size_t FieldCap(int32_t field);
// Whether the field's export takes a test number (and so GetTextFieldEx applies its `test`).
bool FieldTakesTest(int32_t field);

// The field's text from the slot's current test; `n` is the reading for QVP_FIELD_READING_COMMENT.
// Raises for a field that does not exist.
std::string FieldText(QuelvinProLibFile& file, int32_t field, uint16_t n);

// Reading n of the current test; raises when n is above the count or the reading cannot be read.
TBPRec CheckedReading(QuelvinProLibFile& file, uint16_t n);

// A fixed-length text field of a record: up to `length` bytes from `at`, or to the first NUL.
std::string RecordText(const uint8_t* record, std::size_t at, std::size_t length);

}  // namespace quelvin::qvp
