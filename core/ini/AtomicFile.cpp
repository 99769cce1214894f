#include "core/ini/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvin {

namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void FailRead(const std::string& path, int errorNumber) {
    throw EFileReadError("Unable to read " + path, errorNumber);
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, int errorNumber) {
    throw EFileWriteError(what + " " + path + ": " + std::strerror(errorNumber), errorNumber);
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

void WriteFileAtomically(const std::string& path, std::string_view bytes, FileIdentity* identity) {
    const std::string folder = FolderOf(path);
    // The name keeps no part of the target's extension: "*.qvp" scans must not match it.
    std::string hiddenName = NameOf(path);
    for (char& c : hiddenName)
        if (c == '.') c = '_';
    std::string temp = folder + "/." + hiddenName + "-XXXXXX";

    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0) Fail("Cannot create a temporary file beside", path, errno);

    auto discard = [&](const char* what) {
        const int err = errno;
        ::unlink(temp.c_str());
        Fail(what, path, err);
    };

    struct stat existing {};
    mode_t mode;
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd.get(), mode) != 0) discard("Cannot set the permissions for");

    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd.get(), data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            discard("Cannot write");
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd.get()) != 0) discard("Cannot flush");
    // The inode and modification time survive the rename, so this is the identity the target will have.
    FileIdentity newIdentity;
    if (identity != nullptr) {
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) discard("Cannot examine the temporary file for");
        newIdentity = IdentityOf(st);
    }
    if (::close(fd.release()) != 0) discard("Cannot close");
    if (::rename(temp.c_str(), path.c_str()) != 0) discard("Cannot replace");
    if (identity != nullptr) *identity = newIdentity;

    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity* identity) {
    const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (raw < 0) {
        if (errno == ENOENT) {
            if (identity != nullptr) *identity = FileIdentity{};
            return false;
        }
        FailRead(path, errno);
    }
    Fd fd(raw);
    // Taken from the open file, so it belongs to exactly the bytes read even if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) FailRead(path, errno);
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            FailRead(path, errno);
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    bytes = std::move(content);
    if (identity != nullptr) *identity = IdentityOf(st);
    return true;
}

}  // namespace quelvin
