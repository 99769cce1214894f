#pragma once
// Work done by another process: a forked child runs it and exits with what it returns, so that a test sees
// another program's save as the file system delivers it (a new file renamed over the old one), not through
// the shared documents of its own process.

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Runs `work` in a forked child and waits for it; whether it exited with 0. Any exception in the child is a
// failure of the child.
inline bool RunInChild(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        int code = 3;
        try {
            code = work();
        } catch (...) {
            code = 2;
        }
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
