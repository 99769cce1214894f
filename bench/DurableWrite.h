#pragma once
// The floor of writing a file durably: bytes written once with plain POSIX calls to a new file, the file
// flushed and then its folder, as a save or an export makes its output durable (the atomic writer flushes the
// folder after its rename). Exits with a message on a failure.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace benchsupport {

// Writes `bytes` to the new file `folder`/`name` (which must not exist) and flushes it and its folder. The
// caller removes the file, so that it can leave the removal out of its timing.
inline void WriteFlushed(const std::string& folder, const std::string& name, std::string_view bytes) {
    const std::string path = folder + "/" + name;
    const auto fail = [&](const char* step, const std::string& what) {
        std::fprintf(stderr, "%s %s failed: %s\n", step, what.c_str(), std::strerror(errno));
        std::exit(1);
    };
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail("creating", path);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("writing", path);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) fail("flushing", path);
    ::close(fd);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) fail("flushing the folder", folder);
    ::close(dir);
}

// WriteFlushed, then the file removed again.
inline void WriteDurably(const std::string& folder, const std::string& name, std::string_view bytes) {
    ::unlink((folder + "/" + name).c_str());
    WriteFlushed(folder, name, bytes);
    ::unlink((folder + "/" + name).c_str());
}

}  // namespace benchsupport
