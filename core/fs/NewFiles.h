#pragma once
// How the program, its tools and its two libraries make files and folders. Nothing is ever made with access
// for others: the kind of a file decides its mode here, in one place (`CreationMode`), and every creation
// passes that mode to the kernel, which takes off the umask (or applies the folder's default ACL) as it
// creates. So nothing reads or changes the umask, and no file is ever, even for a moment, wider than its
// kind. A file made in a setgid folder takes the folder's group from the kernel.

#include <string>

#include <sys/stat.h>

namespace quelvin {

enum class FileKind {
    Shared,   // what the clinic's group shares: studies, exports, PDFs, results, settings, logs: 0660
    Private,  // the owner's alone: the users file, the e-mailed copies, the study-file library's log: 0600
    SharedFolder,   // a folder for shared files (a PDF's new folders, the demo's study folder): 0770
    PrivateFolder,  // a folder of the owner's alone (the user's data folder, the copies of one sending): 0700
};

// The mode a new file or folder of `kind` is created with; the kernel takes off the umask.
mode_t CreationMode(FileKind kind);

// Creates the file `path`, which must not exist yet (nor be a symbolic link), as `kind`, open for reading
// and writing. A copy of a file (`copyOf` its stat) is never wider than its source, so a study made 0600 by
// hand is not copied into a file the group reads. Returns the descriptor, or -1 with errno set (EINVAL for a
// folder kind).
int CreateNewFile(const std::string& path, FileKind kind, const struct stat* copyOf = nullptr);

// Opens `path` for reading and writing as it is, creating it (empty) as `kind` when it is missing; an
// existing file keeps its mode. Returns the descriptor, or -1 with errno set.
int OpenOrCreate(const std::string& path, FileKind kind);

// Opens `path` for appending, creating it as `kind` when it is missing; an existing file keeps its mode.
// Returns the descriptor, or -1 with errno set.
int OpenForAppend(const std::string& path, FileKind kind);

// Opens `path` for writing from its start, emptied, creating it as `kind` when it is missing; an existing
// file keeps its mode. Returns the descriptor, or -1 with errno set.
int OpenForRewrite(const std::string& path, FileKind kind);

// What mkstemp does, with the mode of `kind`: the trailing "XXXXXX" of `pattern` becomes letters and digits
// until a new file is made. Returns the descriptor (and the name in `pattern`), or -1 with errno set.
int CreateTemporaryFile(std::string& pattern, FileKind kind);

// Gives the new file open in `fd` the mode bits and the group of the file it is about to replace, so that a
// rewrite never widens nor narrows who may read a file (a study made 0600 by hand stays 0600). Where the
// group cannot be kept (this user is no member of it), the group gets no access rather than another group
// getting it. Returns 0 or the error number of the failing call.
int TakeOverModeAndGroup(int fd, const struct stat& replaced);

// Makes the folder `path` as `kind` (a folder kind). Returns 0, or the error number (EEXIST when something
// of that name exists).
int MakeFolder(const std::string& path, FileKind kind);

// Makes every missing folder of `path`, the last one included, as `kind` (a folder kind); folders that exist
// are left as they are. Returns 0 when `path` is a folder at the end, or the error number of what failed.
int MakeFolders(const std::string& path, FileKind kind);

}  // namespace quelvin
