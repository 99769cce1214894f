#include "core/fs/NewFiles.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string_view>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace quelvin {

namespace {

bool IsFolderKind(FileKind kind) {
    return kind == FileKind::SharedFolder || kind == FileKind::PrivateFolder;
}

// Random bytes for temporary names: from the kernel, else (it never fails on the kernels we run on) a
// counter mixed with the process and the clock, which O_EXCL keeps safe anyway.
uint64_t RandomBits() {
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
    static std::atomic<uint64_t> counter{0};
    const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    bits = now ^ (static_cast<uint64_t>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
    return bits;
}

int OpenCreating(const std::string& path, int flags, FileKind kind, mode_t narrowTo = 0777) {
    if (IsFolderKind(kind)) {
        errno = EINVAL;
        return -1;
    }
    // A file named on a terminal device must not become the process's controlling terminal.
    return ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC | O_NOCTTY, CreationMode(kind) & narrowTo);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

mode_t CreationMode(FileKind kind) {
    switch (kind) {
        case FileKind::Shared:
            return 0660;
        case FileKind::Private:
            return 0600;
        case FileKind::SharedFolder:
            return 0770;
        case FileKind::PrivateFolder:
            return 0700;
    }
    return 0600;  // not reached: every kind is named above
}

int CreateNewFile(const std::string& path, FileKind kind, const struct stat* copyOf) {
    return OpenCreating(path, O_RDWR | O_EXCL, kind, copyOf != nullptr ? copyOf->st_mode & 0777 : 0777);
}

int OpenOrCreate(const std::string& path, FileKind kind) {
    return OpenCreating(path, O_RDWR, kind);
}

int OpenForAppend(const std::string& path, FileKind kind) {
    return OpenCreating(path, O_WRONLY | O_APPEND, kind);
}

int OpenForRewrite(const std::string& path, FileKind kind) {
    return OpenCreating(path, O_WRONLY | O_TRUNC, kind);
}

int CreateTemporaryFile(std::string& pattern, FileKind kind) {
    constexpr std::string_view kFill = "XXXXXX";
    constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (pattern.size() < kFill.size() ||
        std::string_view(pattern).substr(pattern.size() - kFill.size()) != kFill) {
        errno = EINVAL;
        return -1;
    }
    const std::size_t at = pattern.size() - kFill.size();
    // 62^6 names: a clash is rare, and each try takes new random letters.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        uint64_t bits = RandomBits();
        for (std::size_t i = 0; i < kFill.size(); ++i) {
            pattern[at + i] = kLetters[bits % kLetters.size()];
            bits /= kLetters.size();
        }
        const int fd = CreateNewFile(pattern, kind);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

int TakeOverModeAndGroup(int fd, const struct stat& replaced) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return errno;
    mode_t mode = replaced.st_mode & 07777;
    if (made.st_gid != replaced.st_gid && ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
        if (errno != EPERM && errno != EINVAL) return errno;
        // Not a member of the file's group (or a group this system cannot give): the group this file now has
        // must not gain what the old one had.
        mode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
    }
    // After the group change, which clears the set-id bits.
    if (::fchmod(fd, mode) != 0) return errno;
    return 0;
}

int MakeFolder(const std::string& path, FileKind kind) {
    if (!IsFolderKind(kind)) return EINVAL;
    return ::mkdir(path.c_str(), CreationMode(kind)) == 0 ? 0 : errno;
}

int MakeFolders(const std::string& path, FileKind kind) {
    if (!IsFolderKind(kind)) return EINVAL;
    if (path.empty()) return ENOENT;
    // Each folder from the top down: the first missing one and all below it are made.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string folder = path.substr(0, end);
        if (!folder.empty() && !IsFolder(folder)) {
            const int error = MakeFolder(folder, kind);
            if (error == EEXIST && !IsFolder(folder)) return ENOTDIR;  // a file in the way
            if (error != 0 && error != EEXIST) return error;
        }
        if (end == std::string::npos) break;
    }
    return IsFolder(path) ? 0 : ENOTDIR;
}

}  // namespace quelvin
