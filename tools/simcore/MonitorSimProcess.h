#pragma once
// monitor-sim as a child process, for end-to-end tests and the download benchmark: started with its
// options, waited for until it prints "ready", and stopped with SIGTERM, after which its "stats" line
// tells what crossed the line. Its standard input takes the clock's control lines (ClockControl.h), so a
// test moves a study's day on without waiting for it.

#include "tools/simcore/DeviceClock.h"
#include "tools/simcore/SimTypes.h"

#include <string>
#include <vector>

#include <sys/types.h>

namespace simcore {

struct SimStats {
    bool Valid = false;
    uint64_t HostBytes = 0;
    uint64_t MonitorBytes = 0;
    uint64_t HostFrames = 0;
    std::vector<Nanos> Pulses;
};

class MonitorSimProcess {
public:
    // Starts `program` with `args` and waits up to 60 s for its "ready" line. Raises std::runtime_error.
    MonitorSimProcess(const std::string& program, const std::vector<std::string>& args);
    ~MonitorSimProcess();
    MonitorSimProcess(const MonitorSimProcess&) = delete;
    MonitorSimProcess& operator=(const MonitorSimProcess&) = delete;

    int Port() const { return port_; }
    const std::string& PtyPath() const { return ptyPath_; }

    // One control line ("advance 1d", "clock"); the monitor's clock from the answer. Raises
    // std::runtime_error for an "error" answer, or when no answer comes within 60 s.
    DeviceDateTime Control(const std::string& line);
    // The clock moved on by `by` (whole seconds), and the clock now.
    DeviceDateTime Advance(Nanos by);
    DeviceDateTime Clock() { return Control("clock"); }

    // SIGTERM, then the rest of its output; its exit status (-1 when it did not exit normally).
    int Stop();
    const SimStats& Stats() const { return stats_; }
    // Everything it printed so far.
    const std::string& Output() const { return output_; }

private:
    bool ReadLine(std::string& line, int timeoutMs);

    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;  // its standard input, a socket so that a write to a gone simulator raises no signal
    std::string buffer_;
    std::string output_;
    int port_ = 0;
    std::string ptyPath_;
    SimStats stats_;
    int status_ = -1;
};

}  // namespace simcore
