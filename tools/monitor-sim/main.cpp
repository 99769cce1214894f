// monitor-sim: serves a simulated monitor (the second generation by default, the first, or the older model)
// on a pseudo-terminal, entered in the port map under a port number, until SIGINT or SIGTERM. Prints "ready
// <n> <pty path>" once it serves and, at the end, one "stats" line with what crossed the line. Its standard
// input takes the clock's control lines ("advance 1d", "clock"; tools/simcore/ClockControl.h), each answered
// on standard output.

#include "core/fs/WholeFile.h"
#include "sysio/ports/PortMap.h"
#include "tools/kbsim/KestrelboxSetup.h"
#include "tools/m1sim/M1Setup.h"
#include "tools/m2sim/M2Device.h"
#include "tools/m2sim/SimSetup.h"
#include "tools/simcore/ClockControl.h"
#include "tools/simcore/FaultRuleText.h"
#include "tools/simcore/PtyLink.h"
#include "tools/simcore/StudySchedule.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>
#include <string_view>

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Printed to stdout for --help, and to stderr after any option error.
constexpr const char* kUsage =
    "Usage: monitor-sim [options]\n"
    "  --help              this text\n"
    "  --model second|first|older  the monitor generation (default second)\n"
    "  --port N            port number in the map (1-254; default 1)\n"
    "  --map FILE          the port map (default: QUELVIN_PORT_MAP, else portmap.txt beside this program)\n"
    "  --pacing on|off     the model's speed, 8N1, both ways: 9600, the older model 4800 (default on)\n"
    "  --faults FILE       a fault script (the model's rules)\n"
    "  --transcript FILE   the transcript of the session, written at the end\n"
    "  --clock real|virtual  the monitor's clock runs (default), or stands still but when moved on by an\n"
    "                      \"advance <n>s|m|h|d\" line on standard input (\"clock\" shows it)\n"
    "second model:\n"
    "  --readings N|FILE   stored readings: a count of generated ones (default 72) or a readings file\n"
    "  --seed N            seed of the generated readings (default 1)\n"
    "  --firmware TEXT     firmware text, at most 7 characters (default \"M2 2.52\")\n"
    "  --serial TEXT       serial number, at most 12 characters (default SIM000000001)\n"
    "  --tosh-version N    secondary-controller version (default 0x0140)\n"
    "  --awake             awake from the start: no break needed\n"
    "  --patient-name TEXT the patient name of the host pages, at most 32 characters (default blank)\n"
    "  --patient-id TEXT   the patient ID of the host pages, at most 12 characters (default blank)\n"
    "first model:\n"
    "  --scenario NAME     memory: empty, first, second, month, year or full (default second)\n"
    "  --lines any         answer whatever DTR and RTS do (default: only while both are up)\n"
    "older model:\n"
    "  --readings N        stored readings: a count of generated ones, 0-255 (default 100)\n"
    "  --start rts|open    start the handshake when RTS rises (default) or when the port opens\n"
    "  --start-delay TIME  wait this long before the first byte (\"250ms\", \"2s\"; default 0)\n"
    "  --extra-block       one more data block when the count is a multiple of 11\n"
    "  --patient-id TEXT   the header's patient ID, at most 12 characters (default KB-SIM-0001)\n"
    "  --study SCHEDULE    no stored readings: a study from the start, e.g. \"07:00/20/1,22:00/30/2\"\n"
    "                      (start/minutes/condition; 1 awake, 2 asleep), taking readings as the clock runs\n"
    "  --codes LIST        the readings' monitor codes: \"5=0x31,17=0x33\" or \"none\" (default: 0x30-0x33\n"
    "                      in turn for readings 5, 30, 55, ...; 0 for all others)\n";

enum class Model { Second, First, Older };

// All three setups are filled as options arrive, but only the one for Kind is applied. The
// per-model flags are checked after every argument has been read, so options may come before
// --model.
struct SimOptions {
    Model Kind = Model::Second;
    bool SecondModelOption = false;  // an option only the second model takes was given
    bool FirstModelOption = false;
    bool OlderModelOption = false;
    bool PatientIDGiven = false;  // --patient-id: the second or the older model
    std::string ReadingsText;     // --readings as given: the second and the older model read it differently
    int Port = 1;
    std::string Map;
    bool Paced = true;
    bool VirtualClock = false;
    std::string TranscriptFile;
    m2sim::SimSetupData Setup;
    m1sim::M1SetupData FirstSetup;
    kbsim::KbSetupData OlderSetup;
};

bool ParseOptions(int argc, char** argv, SimOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as the option's value and moves i past it. A missing value sets
        // the error.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        unsigned long n = 0;
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--model") {
            if (!value(v)) return false;
            // The comma operator sets the error text and then returns false; the same form is used
            // for every rejection below.
            if (v != "second" && v != "first" && v != "older")
                return error = "--model takes second, first or older", false;
            o.Kind = v == "first" ? Model::First : v == "older" ? Model::Older : Model::Second;
        } else if (arg == "--scenario") {
            if (!value(v)) return false;
            const auto scenario = m1sim::ParseM1Scenario(v);
            if (!scenario) return error = "--scenario takes empty, first, second, month, year or full", false;
            o.FirstSetup.Scenario = *scenario;
            o.FirstModelOption = true;
        } else if (arg == "--lines") {
            if (!value(v)) return false;
            if (v != "any") return error = "--lines takes any", false;
            o.FirstSetup.LinesRequired = false;
            o.FirstModelOption = true;
        } else if (arg == "--start") {
            if (!value(v)) return false;
            if (v != "rts" && v != "open") return error = "--start takes rts or open", false;
            o.OlderSetup.StartOnOpen = v == "open";
            o.OlderModelOption = true;
        } else if (arg == "--start-delay") {
            if (!value(v)) return false;
            // RuleDuration reports a bad time by throwing, which is turned into this option's own
            // message. The sign is checked afterwards because a negative time parses.
            try {
                o.OlderSetup.StartDelay = simcore::RuleDuration(arg, std::string(v));
            } catch (const simcore::EFaultRuleError&) {
                return error = "--start-delay takes a time such as 250ms or 2s", false;
            }
            if (o.OlderSetup.StartDelay < simcore::Nanos::zero())
                return error = "--start-delay: not below 0", false;
            o.OlderModelOption = true;
        } else if (arg == "--study") {
            if (!value(v)) return false;
            try {
                // Parsed here only to reject a bad schedule early; the text itself is what the
                // setup keeps.
                simcore::StudySchedule::Parse(v);
            } catch (const std::invalid_argument& e) {
                return error = std::string("--study: ") + e.what(), false;
            }
            o.OlderSetup.Study = v;
            o.OlderModelOption = true;
        } else if (arg == "--codes") {
            if (!value(v)) return false;
            try {
                o.OlderSetup.Codes = kbsim::ParseCodeScript(v);
            } catch (const std::invalid_argument& e) {
                return error = std::string("--codes: ") + e.what(), false;
            }
            o.OlderModelOption = true;
        } else if (arg == "--clock") {
            if (!value(v)) return false;
            if (v != "real" && v != "virtual") return error = "--clock takes real or virtual", false;
            o.VirtualClock = v == "virtual";
        } else if (arg == "--extra-block") {
            o.OlderSetup.ExtraBlock = true;
            o.OlderModelOption = true;
        } else if (arg == "--patient-id") {
            // The second model's host pages or the older model's header, by --model (in any order).
            if (!value(v)) return false;
            // The same 12-byte limit covers both models, so both setups get the value. Whether the
            // chosen model accepts it is decided after the loop through PatientIDGiven.
            if (v.size() > 12) return error = "--patient-id: at most 12 characters", false;
            o.OlderSetup.PatientID = v;
            o.Setup.PatientID = v;
            o.PatientIDGiven = true;
        } else if (arg == "--patient-name") {
            if (!value(v)) return false;
            if (v.size() > 32) return error = "--patient-name: at most 32 characters", false;
            o.Setup.PatientName = v;
            o.SecondModelOption = true;
        } else if (arg == "--awake") {
            o.Setup.Awake = true;
            o.SecondModelOption = true;
        } else if (arg == "--port") {
            if (!value(v)) return false;
            // ParseWhole rejects non-numbers, and the range check keeps the port within 1 to 254.
            if (!simcore::ParseWhole(v, n) || n < 1 || n > 254) return error = "--port takes 1 to 254", false;
            o.Port = static_cast<int>(n);
        } else if (arg == "--map") {
            if (!value(v)) return false;
            o.Map = v;
        } else if (arg == "--readings") {
            if (!value(v)) return false;
            o.ReadingsText = v;
            if (simcore::ParseWhole(v, n)) {
                if (n > 65535) return error = "--readings: at most 65535", false;
                o.Setup.ReadingCount = n;
                o.Setup.ReadingsFile.clear();
            } else {
                o.Setup.ReadingsFile = v;
            }
        } else if (arg == "--seed") {
            if (!value(v)) return false;
            o.SecondModelOption = true;
            // Values above 32 bits are rejected rather than truncated.
            if (!simcore::ParseWhole(v, n) || n > 0xFFFFFFFFul) return error = "--seed takes a number", false;
            o.Setup.Seed = static_cast<uint32_t>(n);
        } else if (arg == "--firmware") {
            if (!value(v)) return false;
            o.SecondModelOption = true;
            if (v.size() > 7) return error = "--firmware: at most 7 characters", false;
            o.Setup.Firmware = v;
        } else if (arg == "--serial") {
            if (!value(v)) return false;
            o.SecondModelOption = true;
            if (v.size() > 12) return error = "--serial: at most 12 characters", false;
            o.Setup.SerialNumber = v;
        } else if (arg == "--tosh-version") {
            if (!value(v)) return false;
            o.SecondModelOption = true;
            if (!simcore::ParseWhole(v, n) || n > 0xFFFF)
                return error = "--tosh-version takes 0 to 0xFFFF", false;
            o.Setup.ToshVersion = static_cast<uint16_t>(n);
        } else if (arg == "--pacing") {
            if (!value(v)) return false;
            if (v != "on" && v != "off") return error = "--pacing takes on or off", false;
            o.Paced = v == "on";
        } else if (arg == "--faults") {
            // Every model's setup gets the script; only the chosen model's setup is applied.
            if (!value(v)) return false;
            o.Setup.FaultFile = v;
            o.FirstSetup.FaultFile = v;
            o.OlderSetup.FaultFile = v;
        } else if (arg == "--transcript") {
            if (!value(v)) return false;
            o.TranscriptFile = v;
        } else {
            error = "unknown option " + std::string(arg);
            return false;
        }
    }
    // Now that --model is known, --readings is resolved: for the older model a file name or a
    // count over 255 fails here.
    if (!o.ReadingsText.empty()) {
        // A count for the older model; a count or a file for the second.
        if (o.Kind == Model::Older) {
            unsigned long count = 0;
            if (!simcore::ParseWhole(o.ReadingsText, count) || count > 255)
                return error = "--readings takes 0 to 255 with --model older", false;
            o.OlderSetup.Readings = count;
        } else {
            // For the first model this flag leads to the second-model error below.
            o.SecondModelOption = true;
        }
    }
    // The checks run in order, and the first that fails gives the message. For example, "--model
    // first --patient-id X" gets the patient-ID message, not the generic one.
    if (o.Kind == Model::Older && !o.OlderSetup.Study.empty() && !o.ReadingsText.empty())
        return error = "--study or --readings, not both", false;
    if (o.Kind == Model::First && o.PatientIDGiven)
        return error = "--patient-id with the second or the older model only", false;
    if (o.Kind != Model::Second && o.SecondModelOption)
        return error = "an option of the second model with another --model", false;
    if (o.Kind != Model::First && o.FirstModelOption)
        return error = "an option of the first model without --model first", false;
    if (o.Kind != Model::Older && o.OlderModelOption)
        return error = "an option of the older model without --model older", false;
    // An unset map falls back to PortMap::DefaultFile; the usage text describes the environment
    // variable and the file beside the program.
    if (o.Map.empty()) o.Map = quelvin::PortMap::DefaultFile();
    return true;
}

// One control line's answer: the clock after it, or why not.
std::string Answer(simcore::PtyLink& link, const std::string& line) {
    // Fills error and returns nothing when the line is not a clock command; the answer is then
    // "error " followed by that text.
    std::string error;
    const auto command = simcore::ParseClockCommand(line, error);
    if (!command) return "error " + error;
    // The advance and the clock read both use the same device time now, so the answer shows the
    // clock just after the advance.
    return link.WithDevice<simcore::SimDevice>([&](simcore::SimDevice& device) -> std::string {
        const simcore::Nanos now = link.DeviceTime();
        // Only a positive advance moves the clock, so a command without one just reads it.
        // AdvanceClock returning false means the served model has no clock.
        if (command->Advance > simcore::Nanos::zero() && !device.AdvanceClock(command->Advance, now))
            return "error this monitor has no clock";
        const auto clock = device.ClockAt(now);
        return clock ? simcore::ClockAnswer(*clock) : "error this monitor has no clock";
    });
}

// Until SIGINT or SIGTERM: each line of standard input answered on standard output. The end of the input
// (none given, a test that is done) only ends the reading; a simulator started in the background of a
// terminal reads nothing.
void ServeControl(simcore::PtyLink& link, const sigset_t& stopSignals) {
    // This works because main blocked SIGINT and SIGTERM before any thread started. If signalfd
    // cannot be made, standard input is not served at all, and the function just waits for a stop
    // signal.
    const int signals = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (signals < 0) {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        return;
    }
    std::signal(SIGTTIN, SIG_IGN);  // a background read then fails instead of stopping the process
    // Once input ends or fails, passing -1 makes poll ignore that entry, leaving only the stop
    // signals.
    bool reading = true;
    std::string pending;
    for (;;) {
        pollfd fds[2] = {{signals, POLLIN, 0}, {reading ? STDIN_FILENO : -1, POLLIN, 0}};
        // A failed poll, for instance one interrupted by a signal, is simply retried.
        if (::poll(fds, 2, -1) < 0) continue;  // EINTR
        // The stop signal is checked before input, so pending input is not answered once a stop
        // arrives.
        if ((fds[0].revents & POLLIN) != 0) break;
        // A hangup or error also leads to a read, which then returns 0 or -1 and ends reading.
        if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            reading = false;
            continue;
        }
        // Input may arrive in pieces, so only complete lines are answered. A last line without a
        // newline stays in pending.
        pending.append(chunk, static_cast<size_t>(n));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            // Each answer is flushed at once because stdout may be a pipe, where output is
            // otherwise held back in a buffer.
            std::printf("%s\n", Answer(link, line).c_str());
            std::fflush(stdout);
        }
    }
    ::close(signals);
}

simcore::DeviceDateTime LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    // struct tm counts years from 1900 and months from 0, so tm_mon 0 becomes month 1.
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

}  // namespace

int main(int argc, char** argv) {
    SimOptions options;
    std::string error;
    // Exit status 2 means a usage error; 1 means a setup, start or transcript failure.
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "monitor-sim: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // The signals are taken here, by sigwait, never by the serving thread.
    sigset_t stopSignals;
    // Blocked before link.Start, so every thread created later inherits the mask and only sigwait
    // or signalfd in ServeControl receives these signals.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    simcore::Transcript transcript;
    // A transcript is recorded only when a file was asked for; otherwise the device gets null.
    simcore::Transcript* const kept = options.TranscriptFile.empty() ? nullptr : &transcript;
    std::unique_ptr<simcore::SimDevice> device;
    try {
        if (options.Kind == Model::Older) {
            auto older = std::make_unique<kbsim::KestrelboxDevice>(kept);
            // The clock first: a study begins at its time.
            older->Clock().Set(LocalNow(), simcore::Nanos::zero());
            kbsim::ApplyKbSetup(options.OlderSetup, *older);
            device = std::move(older);
        } else if (options.Kind == Model::First) {
            auto first = std::make_unique<m1sim::M1Device>(kept);
            m1sim::ApplyM1Setup(options.FirstSetup, *first);
            first->Clock().Set(LocalNow(), simcore::Nanos::zero());
            device = std::move(first);
        } else {
            auto second = std::make_unique<m2sim::M2Device>(kept);
            m2sim::ApplySetup(options.Setup, *second);
            // For the first and second models the clock is set after the setup is applied.
            second->Clock().Set(LocalNow(), simcore::Nanos::zero());
            device = std::move(second);
        }
        // With the virtual clock the time stands still until an "advance" line moves it on.
        device->HoldClock(options.VirtualClock, simcore::Nanos::zero());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "monitor-sim: %s\n", e.what());
        return 1;
    }
    simcore::PtyLink link(std::move(device));
    try {
        // The older model runs at kbsim::kKestrelboxBaud, and the others at 9600. This only
        // matters when pacing is on.
        link.SetPaced(options.Paced, options.Kind == Model::Older ? kbsim::kKestrelboxBaud : 9600);
        link.Start(options.Port, options.Map);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "monitor-sim: %s\n", e.what());
        return 1;
    }
    // Printed only after Start succeeds, so a test waiting for this line can open the path given.
    std::printf("ready %d %s\n", options.Port, link.SlavePath().c_str());
    std::fflush(stdout);

    // Blocks until SIGINT or SIGTERM; the link is stopped only afterwards.
    ServeControl(link, stopSignals);
    link.Stop();

    // Break widths are listed comma-separated in whole microseconds, truncated by duration_cast;
    // for example, 1,500,400 ns prints as 1500. The list is empty when there were none.
    std::string pulses;
    for (const simcore::Nanos width : link.BreakPulseWidths()) {
        if (!pulses.empty()) pulses += ',';
        pulses += std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(width).count());
    }
    link.WithDevice<simcore::SimDevice>([&](simcore::SimDevice& served) {
        std::printf("stats host-bytes=%llu monitor-bytes=%llu host-frames=%llu pulses-us=%s\n",
                    static_cast<unsigned long long>(served.BytesFromHost()),
                    static_cast<unsigned long long>(served.BytesToHost()),
                    static_cast<unsigned long long>(served.FramesFromHost()), pulses.c_str());
        // Returned only to give the lambda a value type.
        return 0;
    });
    std::fflush(stdout);
    // The transcript is written after the stats line, so stats are printed even when the write
    // then fails with status 1.
    if (!options.TranscriptFile.empty()) {
        const int fd = quelvin::OpenForRewrite(options.TranscriptFile, quelvin::FileKind::Shared);
        // The first failure wins: the error from opening the file, or else the code
        // WriteAllToDescriptor returns, which counts as success when 0.
        int failure = fd < 0 ? errno : quelvin::WriteAllToDescriptor(fd, transcript.Dump());
        // A close error counts only if nothing failed before it.
        if (fd >= 0 && ::close(fd) != 0 && failure == 0) failure = errno;
        if (failure != 0) {
            std::fprintf(stderr, "monitor-sim: cannot write %s\n", options.TranscriptFile.c_str());
            return 1;
        }
    }
    return 0;
}
