/*
 * Runs monitor-sim as a child process and talks to it by lines. The child's standard output comes
 * back through a pipe, and its standard input is one end of a socket pair. The constructor waits
 * for a "ready <port> <pty path>" line. Control and Advance send clock control lines and wait for
 * the answer, and Stop ends the child and reads its final "stats" line. ReadLine is the only
 * reader of the output, and everything it reads is also kept in output_ for error messages.
 */
#include "tools/simcore/MonitorSimProcess.h"

#include "tools/simcore/ClockControl.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawn hands this process's environment to the child.
extern char** environ;

namespace simcore {

namespace {

// Only a hung simulator reaches these: a loaded machine may take seconds to start or stop one.
constexpr int kReadyWaitMs = 60'000;
constexpr int kExitWaitMs = 60'000;
constexpr int kAnswerWaitMs = 60'000;

// Words of the form key=value are read; other words and unknown keys are skipped. Valid is set
// even when no key was known. pulses-us is a comma-separated list of microseconds.
void ParseStats(const std::string& line, SimStats& stats) {
    std::istringstream words(line);
    std::string word;
    words >> word;  // "stats"
    while (words >> word) {
        const auto eq = word.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = word.substr(0, eq);
        const std::string value = word.substr(eq + 1);
        if (key == "host-bytes")
            stats.HostBytes = std::stoull(value);
        else if (key == "monitor-bytes")
            stats.MonitorBytes = std::stoull(value);
        else if (key == "host-frames")
            stats.HostFrames = std::stoull(value);
        else if (key == "pulses-us") {
            std::istringstream list(value);
            for (std::string us; std::getline(list, us, ',');)
                if (!us.empty()) stats.Pulses.push_back(std::chrono::microseconds(std::stoll(us)));
        }
    }
    stats.Valid = true;
}

}  // namespace

MonitorSimProcess::MonitorSimProcess(const std::string& program, const std::vector<std::string>& args) {
    int pipeFds[2];
    // Close-on-exec keeps these descriptors out of other children. The dup2 copies made for this
    // child do not carry the flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    int inFds[2];
    // The child's input is a socket rather than a pipe, so that send with MSG_NOSIGNAL reports a
    // gone child as an error instead of raising a signal.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inFds) != 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        throw std::runtime_error("socketpair failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, inFds[1], STDIN_FILENO);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    ::close(inFds[1]);
    // The child's ends were closed just above, so reading out_ sees end of file once the child
    // exits.
    out_ = pipeFds[0];
    in_ = inFds[0];
    if (rc != 0) {
        pid_ = -1;
        ::close(out_);
        ::close(in_);
        out_ = in_ = -1;
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
    std::string line;
    // Lines before the ready line are skipped. End of file, or a full wait with no output, ends
    // the wait.
    while (ReadLine(line, kReadyWaitMs)) {
        std::istringstream words(line);
        std::string word;
        if (words >> word && word == "ready" && words >> port_ >> ptyPath_) return;
    }
    Stop();
    throw std::runtime_error(program + " did not get ready: " + output_);
}

MonitorSimProcess::~MonitorSimProcess() {
    Stop();
}

bool MonitorSimProcess::ReadLine(std::string& line, int timeoutMs) {
    for (;;) {
        // Complete lines already buffered are returned before any read. A last line without a
        // newline is never returned.
        if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
            line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return true;
        }
        if (out_ < 0) return false;
        pollfd p{out_, POLLIN, 0};
        // The time-out applies to each poll, so a child that keeps writing without a newline can
        // hold this call longer.
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char chunk[512];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        // End of file or a read error closes out_; the loop then returns any buffered line, or
        // false.
        if (n <= 0) {
            ::close(out_);
            out_ = -1;
            continue;
        }
        buffer_.append(chunk, static_cast<size_t>(n));
        output_.append(chunk, static_cast<size_t>(n));
    }
}

DeviceDateTime MonitorSimProcess::Control(const std::string& line) {
    const std::string sent = line + "\n";
    if (in_ < 0 || ::send(in_, sent.data(), sent.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(sent.size()))
        throw std::runtime_error("monitor-sim takes no control line: " + output_);
    std::string answer;
    // Lines that are neither a clock answer nor an error are skipped.
    while (ReadLine(answer, kAnswerWaitMs)) {
        if (const auto clock = ParseClockAnswer(answer)) return *clock;
        if (answer.rfind("error ", 0) == 0) throw std::runtime_error("monitor-sim: " + answer.substr(6));
    }
    throw std::runtime_error("monitor-sim did not answer \"" + line + "\": " + output_);
}

DeviceDateTime MonitorSimProcess::Advance(Nanos by) {
    return Control(AdvanceCommand(by));
}

int MonitorSimProcess::Stop() {
    // Closing in_ gives the child end of file on its input before it is sent SIGTERM.
    if (in_ >= 0) ::close(in_);
    in_ = -1;
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        std::string line;
        // Output is read to end of file to pick up the stats line. A pipe still open after that
        // means the child did not end in time, so it is killed.
        while (ReadLine(line, kExitWaitMs)) {
            if (line.rfind("stats ", 0) == 0) ParseStats(line, stats_);
        }
        if (out_ >= 0) ::kill(pid_, SIGKILL);  // it did not end within the wait
        int status = 0;
        // waitpid is retried when a signal interrupts it.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // A child ended by a signal gets status -1.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Resetting pid_ means a second Stop, such as the one in the destructor, only returns the
        // stored status.
        pid_ = -1;
    }
    if (out_ >= 0) ::close(out_);
    out_ = -1;
    return status_;
}

}  // namespace simcore
