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

int ReadWholeFileAt(const std::string& path, std::string& bytes, struct stat* info) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    std::string content;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        if (S_ISREG(st.st_mode) && st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
        if (info != nullptr) *info = st;
    } else if (info != nullptr) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    const int error = ReadAllFromDescriptor(fd, content);
    ::close(fd);
    if (error != 0) return error;
    bytes = std::move(content);
    return 0;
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
