/*
 * Turns SIGTERM and SIGINT into a Qt signal through a pipe. The handler sets gCaught and writes
 * the signal number as one byte, and a socket notifier on the pipe's read end calls Read, which
 * emits terminationRequested once per byte. CatchEarly makes the pipe and installs the handlers;
 * Install adds the single notifier. The installed object's destructor restores the old handlers
 * and closes the pipe, so a later CatchEarly starts afresh.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace quelvin {

namespace {

int gPipe[2] = {-1, -1};
bool gReceived = false;
volatile sig_atomic_t gCaught = 0;
bool gWatched = false;  // one object watches the pipe
struct sigaction gOldTerm {};
struct sigaction gOldInt {};

extern "C" void OnTerminationSignal(int number) {
    // write can change errno, and the code the signal interrupted may be about to read it.
    const int saved = errno;
    gCaught = 1;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() {
    if (!installed_) return;
    ::sigaction(SIGTERM, &gOldTerm, nullptr);
    ::sigaction(SIGINT, &gOldInt, nullptr);
    notifier_.reset();
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
    gWatched = false;
    gCaught = 0;
}

bool TerminationSignals::CatchEarly() {
    if (gPipe[0] >= 0) return true;
    // Non-blocking, so a full pipe drops the byte instead of blocking the handler, and Read's loop
    // ends once the pipe is empty.
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &gOldTerm);
    ::sigaction(SIGINT, &action, &gOldInt);
    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGTERM);
    sigaddset(&both, SIGINT);
    ::sigprocmask(SIG_UNBLOCK, &both, nullptr);
    return true;
}

bool TerminationSignals::Install() {
    if (installed_) return true;
    if (gWatched || !CatchEarly()) return false;
    gWatched = true;
    notifier_ = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::Read);
    installed_ = true;
    return true;
}

bool TerminationSignals::Received() {
    return gReceived;
}

bool TerminationSignals::Caught() {
    return gCaught != 0;
}

void TerminationSignals::Read() {
    unsigned char byte = 0;
    while (::read(gPipe[0], &byte, 1) == 1) {
        gReceived = true;
        emit terminationRequested(byte);
    }
}

}  // namespace quelvin
