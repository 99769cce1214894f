#pragma once
// Child processes that start their work at one moment, so that they really contend (for a file's lock, say).

#include <functional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Forks `count` children; each waits for the start signal (the end of a pipe), then runs `work(index)` and
// exits with what it returns. Releases them together and returns each child's wait status, in order; a child
// that could not be forked or waited for gives -1, which no exit status matches.
inline std::vector<int> RunStartedTogether(int count, const std::function<int(int)>& work) {
    std::vector<int> statuses(static_cast<std::size_t>(count), -1);
    int start[2];
    if (::pipe(start) != 0) return statuses;
    std::vector<pid_t> children;
    for (int index = 0; index < count; ++index) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(start[1]);
            char none = 0;
            (void)!::read(start[0], &none, 1);
            ::_exit(work(index));
        }
        children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);  // all start now
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        if (children[i] > 0 && ::waitpid(children[i], &status, 0) == children[i]) statuses[i] = status;
    }
    return statuses;
}

}  // namespace testsupport
