#pragma once
// Replacing a file's whole content so that a crash leaves either the old bytes or the new ones, never a mix:
// a hidden temporary file in the same folder is written, flushed to disk and renamed over the file.

#include "core/Exceptions.h"

#include <string>
#include <string_view>

namespace quelvin {

// A write that failed; `Errno` is the C library's error number of the step that failed.
class EFileWriteError : public Exception {
public:
    EFileWriteError(const std::string& message, int errorNumber) : Exception(message), Errno(errorNumber) {}
    int Errno;
};

// Writes `bytes` as the new content of `path`. An existing file keeps its permission bits; a new one gets
// 0666 less the umask. The temporary file's name starts with "." and carries no extension of the target,
// so folder scans for study files never see it. Raises EFileWriteError; the target is then untouched.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads a whole file. Returns false when it does not exist; raises Exception
// "Unable to read %s" when it exists but cannot be read (a folder, an I/O error).
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace quelvin
