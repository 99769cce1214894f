#include "core/ini/AtomicFile.h"

#include "core/fs/EditLock.h"
#include "core/fs/NewFiles.h"
#include "core/fs/Paths.h"
#include "core/fs/WholeFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvin {

namespace {

std::atomic<BeforeReplaceHook> gBeforeReplace{nullptr};

// The temporary-file pattern ".<name with '.' as '_'>-XXXXXX". The name keeps no part of the target's
// extension, so "*.qvp" scans never match it; it is cut short where the whole would pass the name limit,
// since the target's own name may already be as long as the file system allows.
std::string TemporaryNameBeside(const std::string& folder, const std::string& name) {
    constexpr std::string_view kSuffix = "-XXXXXX";
    const std::size_t limit = FileNameLimitOf(folder);
    std::string part = name;
    for (char& c : part)
        if (c == '.') c = '_';
    const std::size_t fixed = 1 + kSuffix.size();
    if (limit > fixed && part.size() + fixed > limit) part.resize(Utf8CutLength(part, limit - fixed));
    return folder + "/." + part + std::string(kSuffix);
}

constexpr std::string_view kTemplateSuffix = "XXXXXX";

// The characters CreateTemporaryFile puts in place of its template's "XXXXXX".
bool IsTemplateFill(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

[[noreturn]] void FailRead(const std::string& path, int errorNumber) {
    throw EFileReadError("Unable to read " + path, errorNumber);
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, int errorNumber) {
    throw EFileWriteError(what + " " + path + ": " + std::strerror(errorNumber), errorNumber);
}

// Renaming over a file needs only a writable folder, so the file's own permission must be asked: a file made
// read-only is refused, with no write bit at all (what "chmod a-w" leaves) also for root, whom the access
// check always lets through. Asked only with the stat of a file that exists: a missing file is simply
// created, and one that cannot be examined is left to the steps that follow.
// The error number that refuses `path` as read-only, or 0.
int ReadOnlyError(const std::string& path, const struct stat& st) {
    if ((st.st_mode & 0222) == 0) return EACCES;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return errno;
    return 0;
}

void RefuseReadOnlyTarget(const std::string& path, const struct stat& st) {
    if (const int error = ReadOnlyError(path, st); error != 0)
        Fail("Refusing to replace the read-only file", path, error);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

FileIdentity IdentityOf(const struct stat& st) {
    FileIdentity id;
    id.Exists = true;
    id.Device = static_cast<uint64_t>(st.st_dev);
    id.Inode = static_cast<uint64_t>(st.st_ino);
    id.Size = static_cast<int64_t>(st.st_size);
    id.MTimeSec = static_cast<int64_t>(st.st_mtim.tv_sec);
    id.MTimeNsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
    return id;
}

}  // namespace

bool IsWritableFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
    return ReadOnlyError(path, st) == 0;
}

bool StatFileIdentity(const std::string& path, FileIdentity& identity) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        identity = IdentityOf(st);
        return true;
    }
    if (errno == ENOENT) {
        identity = FileIdentity{};
        return true;
    }
    return false;
}

bool IsTemporaryFileFor(const std::string& folder, std::string_view name, std::string_view targetName) {
    if (targetName.empty() || name == targetName) return false;
    const std::string templ = ExtractFileName(TemporaryNameBeside(folder, std::string(targetName)));
    if (name.size() != templ.size()) return false;
    const std::size_t fill = templ.size() - kTemplateSuffix.size();
    if (name.substr(0, fill) != std::string_view(templ).substr(0, fill)) return false;
    for (std::size_t i = fill; i < name.size(); ++i)
        if (!IsTemplateFill(name[i])) return false;
    return true;
}

namespace {

// What the rename does with a file standing at the target.
enum class Publish { Replace, NeverReplace };

// Publishes `temp` as `path` without replacing anything; where the file system has no such rename (EINVAL,
// or ENOSYS from an old kernel), the target is looked at just before a plain rename. Returns 0 or the error
// number (EEXIST for a name taken).
int RenameWithoutReplacing(const std::string& temp, const std::string& path) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
}

void WriteAndPublish(const std::string& path, std::string_view bytes, FileIdentity* identity, FileKind kind,
                     Publish publish) {
    const std::string folder = FolderOf(path);
    // One look at the target serves both the refusal and the new file's permission bits. A new name the
    // caller found free needs none: the rename itself refuses a file made there since.
    struct stat existing {};
    const bool exists = publish == Publish::Replace && ::stat(path.c_str(), &existing) == 0;
    if (exists) RefuseReadOnlyTarget(path, existing);
    std::string temp = TemporaryNameBeside(folder, ExtractFileName(path));

    // A new file is made with its kind's mode, which the kernel narrows by the umask; a replacement starts as
    // the owner's alone and then takes the replaced file's mode and group, before any byte is in it.
    Fd fd(CreateTemporaryFile(temp, exists ? FileKind::Private : kind));
    if (fd.get() < 0) Fail("Cannot create a temporary file beside", path, errno);

    auto discard = [&](const char* what) {
        const int err = errno;
        ::unlink(temp.c_str());
        Fail(what, path, err);
    };

    if (exists) {
        if (const int error = TakeOverModeAndGroup(fd.get(), existing); error != 0) {
            errno = error;
            discard("Cannot set the permissions for");
        }
    }

    if (const int error = WriteAllToDescriptor(fd.get(), bytes); error != 0) {
        errno = error;
        discard("Cannot write");
    }
    if (::fsync(fd.get()) != 0) discard("Cannot flush");
    // The inode and modification time survive the rename, so this is the identity the target will have.
    FileIdentity newIdentity;
    if (identity != nullptr) {
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) discard("Cannot examine the temporary file for");
        newIdentity = IdentityOf(st);
    }
    // The file we hold open for editing keeps its edit lock: the new one has it before it takes the name.
    EditLockHandover handover(path, fd.get());
    if (::close(fd.release()) != 0) discard("Cannot close");
    if (const BeforeReplaceHook hook = gBeforeReplace.load()) hook(path);
    if (publish == Publish::Replace) {
        if (::rename(temp.c_str(), path.c_str()) != 0) discard("Cannot replace");
    } else if (const int error = RenameWithoutReplacing(temp, path); error != 0) {
        errno = error;
        discard(error == EEXIST ? "Refusing to replace the file made meanwhile at" : "Cannot create");
    }
    handover.Complete();
    if (identity != nullptr) *identity = newIdentity;

    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes, FileIdentity* identity,
                         FileKind kind) {
    WriteAndPublish(path, bytes, identity, kind, Publish::Replace);
}

void WriteNewFileAtomically(const std::string& path, std::string_view bytes, FileKind kind) {
    WriteAndPublish(path, bytes, nullptr, kind, Publish::NeverReplace);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity* identity) {
    std::string content;
    struct stat st {};
    if (const int error = ReadRegularFileAt(path, content, &st); error != 0) {
        if (error != ENOENT) FailRead(path, error);
        if (identity != nullptr) *identity = FileIdentity{};
        return false;
    }
    bytes = std::move(content);
    if (identity != nullptr) *identity = IdentityOf(st);
    return true;
}

void SetBeforeReplaceHook(BeforeReplaceHook hook) {
    gBeforeReplace.store(hook);
}

}  // namespace quelvin
