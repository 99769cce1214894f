#pragma once
// The exceptions a study file raises about its own integrity: a whole-file CRC that does not match, and a
// record whose checksum byte does not match its bytes.

#include "core/text/Exceptions.h"

#include <cstdint>

namespace quelvin {

// "CRC Error: %8x %8x" (stored, computed); the study file stays open.
class ECRCError : public Exception {
public:
    ECRCError(const std::string& message, uint32_t stored, uint32_t computed)
        : Exception(message), Stored(stored), Computed(computed) {}
    uint32_t Stored;
    uint32_t Computed;
};

// "rec: %3d expected: %2x actual %2x"; `Record` is the reading number, -1 for a configuration record.
class EChecksumError : public Exception {
public:
    EChecksumError(const std::string& message, int record, uint8_t stored, uint8_t computed)
        : Exception(message), Record(record), Stored(stored), Computed(computed) {}
    int Record;
    uint8_t Stored;
    uint8_t Computed;
};

// "Study file is read-only: %s" (the file's path): a write was asked of a study object whose write guard
// refuses its file; nothing was changed.
class EStudyReadOnly : public Exception {
public:
    using Exception::Exception;
};

}  // namespace quelvin
