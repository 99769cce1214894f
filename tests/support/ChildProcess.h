#pragma once
// A helper process that ends with the test program: a test that crashes, aborts under a sanitizer or is
// killed by ctest's time-out runs no destructor, and a bus, mock or server it started would be left running
// (and, for a bus, keep every client of it alive). The kernel sends the child SIGKILL when the thread that
// started it ends; the tests start their helpers from the main thread, which ends only with the program.

#include <QProcess>

#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>

namespace testsupport {

// Call before `process.start`.
inline void EndWithThisProgram(QProcess& process) {
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program may have ended between the fork and the line above.
        if (::getppid() != parent) ::_exit(1);
    });
}

}  // namespace testsupport
