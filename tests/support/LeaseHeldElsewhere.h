#pragma once
// A study file's lease held by another process, as a second running program holds it: a forked child takes
// the lease and keeps it until this object ends, when the child frees it (its lock file deleted) and exits;
// or until Kill, which ends it as a program that dies.

#include "core/studyfile/FileLease.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class LeaseHeldElsewhere {
public:
    explicit LeaseHeldElsewhere(const std::string& studyFile) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe failed");
        child_ = ::fork();
        if (child_ < 0) throw std::runtime_error("fork failed");
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            int status = 1;
            {
                quelvin::TFileLease lease(studyFile);
                const char answer = lease.Valid() ? 'y' : 'n';
                if (::write(ready[1], &answer, 1) == 1) {
                    char none = 0;
                    while (::read(release[0], &none, 1) > 0) {
                    }
                    status = 0;
                }
            }
            ::_exit(status);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char answer = 0;
        held_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~LeaseHeldElsewhere() {
        ::close(release_);
        if (child_ < 0) return;  // killed
        int status = 0;
        ::waitpid(child_, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the holder did not end in order";
    }
    LeaseHeldElsewhere(const LeaseHeldElsewhere&) = delete;
    LeaseHeldElsewhere& operator=(const LeaseHeldElsewhere&) = delete;

    // Whether the child took the lease.
    bool Held() const { return held_; }

    // Ends the child at once, as a program that dies ends: its lock file stays behind.
    void Kill() {
        if (child_ < 0) return;
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    int release_ = -1;
    bool held_ = false;
};

}  // namespace testsupport
