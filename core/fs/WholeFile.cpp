#include "core/fs/WholeFile.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace quelvin {

int ReadAllFromDescriptor(int fd, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

namespace {

// Reads the whole of the open `fd` into `bytes` (replaced only on success) and closes it; `st` is its fstat
// when `statError` is 0, which only sizes the buffer.
int ReadAndClose(int fd, const struct stat& st, int statError, std::string& bytes) {
    std::string content;
    if (statError == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        content.reserve(static_cast<std::size_t>(st.st_size));
    const int error = ReadAllFromDescriptor(fd, content);
    ::close(fd);
    if (error != 0) return error;
    bytes = std::move(content);
    return 0;
}

}  // namespace

int ReadWholeFileAt(const std::string& path, std::string& bytes, struct stat* info) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    const int statError = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (info != nullptr) {
        if (statError != 0) {
            ::close(fd);
            return statError;
        }
        *info = st;
    }
    return ReadAndClose(fd, st, statError, bytes);
}

int ReadRegularFileAt(const std::string& path, std::string& bytes, struct stat* info) {
    // Opened without waiting: a FIFO would otherwise hold the open until some writer came, and a device
    // waiting for a line would too. Either is refused by the fstat below; a terminal never becomes ours.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // What read(2) itself says of a folder, and of an object unsuitable for reading.
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    // Plain blocking reads from here: some file systems pass the flag on to their servers.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0 && (flags & O_NONBLOCK) != 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (info != nullptr) *info = st;
    return ReadAndClose(fd, st, 0, bytes);
}

int WriteAllToDescriptor(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

int AppendLineToFile(const std::string& path, std::string_view line, FileKind kind) {
    // Opened with O_NOCTTY: a log named on a terminal device never becomes the controlling terminal.
    const int fd = OpenForAppend(path, kind);
    if (fd < 0) return errno;
    int error = WriteAllToDescriptor(fd, line);
    // Linux closes the descriptor even when close reports EINTR.
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

}  // namespace quelvin
