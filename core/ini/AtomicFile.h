#pragma once
// Replacing a file's whole content so that a crash leaves either the old bytes or the new ones, never a mix:
// a hidden temporary file in the same folder is written, flushed to disk and renamed over the file.

#include "core/fs/NewFiles.h"
#include "core/text/Exceptions.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quelvin {

// A write that failed; `Errno` is the C library's error number of the step that failed.
class EFileWriteError : public Exception {
public:
    EFileWriteError(const std::string& message, int errorNumber) : Exception(message), Errno(errorNumber) {}
    int Errno;
};

// A file that exists but could not be read; `Errno` as above.
class EFileReadError : public Exception {
public:
    EFileReadError(const std::string& message, int errorNumber) : Exception(message), Errno(errorNumber) {}
    int Errno;
};

// What tells one version of a file from another without reading it: a file replaced by rename gets a new
// inode, one rewritten in place a new size or modification time. `Exists` false stands for a missing file.
struct FileIdentity {
    bool Exists = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t MTimeSec = 0;
    int64_t MTimeNsec = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of `path` now. Returns false when it cannot be determined (an error other than a missing
// file); `identity` is then left as it was.
bool StatFileIdentity(const std::string& path, FileIdentity& identity);

// Writes `bytes` as the new content of `path`. A new file is made as `kind` (core/fs/NewFiles.h: the mode
// of a shared file, or of the owner's alone for the users file), less the umask, in the target's own folder,
// so a setgid folder gives it its group. An existing file keeps its permission bits and its group. The
// temporary file's name starts with "." and carries no extension of the target, so folder scans for study
// files never see it; its copy of the target's name is cut short where needed to stay within the file
// system's name limit. Raises EFileWriteError; the target is then untouched. A target without any write bit,
// or one the caller may not write, is refused with EACCES (also for root). `identity`, when given, receives
// the identity of the new file as it stands after the rename. When this program holds the file's edit lock
// (core/fs/EditLock.h), the new file has it before the rename.
void WriteFileAtomically(const std::string& path, std::string_view bytes, FileIdentity* identity = nullptr,
                         FileKind kind = FileKind::Shared);

// Writes `bytes` as a new file at `path`, a name the caller has just found free, as WriteFileAtomically makes
// a new file but without its look at the target, and never over a file: one made at `path` meanwhile stays
// as it is, the temporary file goes, and EFileWriteError is raised with Errno EEXIST. Where the file system
// cannot rename without replacing, the target is looked at just before a plain rename instead.
void WriteNewFileAtomically(const std::string& path, std::string_view bytes,
                            FileKind kind = FileKind::Shared);

// Whether WriteFileAtomically would replace `path` as far as its permission goes: false for a file without
// any write bit (also for root) and, for other users, for one the access check refuses; true for a missing
// file, which the first write creates; false for one that cannot be examined.
bool IsWritableFile(const std::string& path);

// Whether `name` (a bare file name in `folder`) is a temporary file name that WriteFileAtomically makes for
// the target `targetName` in that folder. Leftover-file sweeps ask this instead of knowing the naming rule.
bool IsTemporaryFileFor(const std::string& folder, std::string_view name, std::string_view targetName);

// Tests only: called with the target's path just before each rename to it (after the temporary file is
// written, flushed and closed), in the process that commits; WriteNewFileAtomically's too. None by default.
using BeforeReplaceHook = void (*)(const std::string& path);
void SetBeforeReplaceHook(BeforeReplaceHook hook);

// Reads a whole file. Returns false when it does not exist; raises EFileReadError "Unable to read %s" when it
// exists but cannot be read (an I/O error) or is not a regular file (Errno EISDIR for a folder, EINVAL for a
// FIFO or a device, ENXIO from the open of a socket, each refused without ever waiting). `identity`, when
// given, receives the identity of the file that was read (Exists false for a missing file).
bool ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity* identity = nullptr);

}  // namespace quelvin
