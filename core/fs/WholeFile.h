#pragma once
// Whole-file reads, whole-buffer writes and one-line appends over POSIX descriptors, retried on EINTR and
// short transfers. They raise nothing and report the C library's error number, so that each caller keeps its
// own error behaviour. Built as a small static library of its own (quelvin_fileio), so that code outside the
// core, such as the monitor link library's log, uses them without taking the core.

#include "core/fs/NewFiles.h"

#include <string>
#include <string_view>

#include <sys/stat.h>

namespace quelvin {

// Appends everything from `fd`'s position to its end to `bytes`. Returns 0 or the error number of the read
// that failed (the bytes read before it stay appended).
int ReadAllFromDescriptor(int fd, std::string& bytes);

// Reads the whole file at `path` into `bytes` (replaced only on success). Returns 0 or the error number of
// the open, fstat or read that failed (ENOENT for a missing file). `info`, when given, receives the fstat of
// the descriptor read, so it belongs to exactly those bytes; without it a failed fstat only costs the size
// hint.
int ReadWholeFileAt(const std::string& path, std::string& bytes, struct stat* info = nullptr);

// As ReadWholeFileAt, for the program's own data files: anything but a regular file is refused, EISDIR for a
// folder and EINVAL for the rest (a FIFO, a device; a socket fails its open with ENXIO), and the open never
// waits, so a FIFO named here cannot hang the caller. One fstat, of the descriptor read, which `info`
// receives.
int ReadRegularFileAt(const std::string& path, std::string& bytes, struct stat* info = nullptr);

// Writes all of `bytes` to `fd`. Returns 0 or the error number of the write that failed.
int WriteAllToDescriptor(int fd, std::string_view bytes);

// Appends `line` (line end included by the caller) to `path`, created as `kind` when missing (an existing
// file keeps its mode). One write with O_APPEND, so a line lands whole even when another process appends to
// the file too. Returns 0 or the error number of the open, write or close that failed (EINTR from close
// counts as closed).
int AppendLineToFile(const std::string& path, std::string_view line, FileKind kind = FileKind::Shared);

}  // namespace quelvin
