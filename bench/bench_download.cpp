// WakeUp, Download and GetSerialNumber through libm2dllprj.so and the real termios code, against
// monitor-sim on a pseudo-terminal paced at 9600 8N1 with no turnaround latency, for 100 and 300 readings.
// The time T is set against what the line itself needs: W, the bytes both ways at 10 bits each, and P, the
// break pulses of the wake-up. The goal is on the host's own share: its reaction per turnaround, from the
// moment it could know of a reply's last byte to the first byte of its next command (BenchTiming.h's
// PortWatch), so the simulator's scheduling is not charged to the program; T / (W + P) is printed for
// information. Each N is downloaded 3 times, the sizes in turn in every repetition; the goals take medians.
// Prints ratios; fails only when a download fails or its readings are wrong. With --tiny, one download of 10
// readings. Ends with, per N:
//   GOAL download_host_vs_line_time_N<n>: <value> (goal <= 1.15) met|missed   ((W + P + reactions) / (W + P))
//   GOAL download_host_cpu_percent_N<n>: <value> (goal <= 3) met|missed       (host CPU time / T, in %)

#include "m2dllprj.h"
#include "tools/m2sim/SimRecords.h"
#include "tools/simcore/MonitorSimProcess.h"

#include "BenchSupport.h"
#define BENCHTIMING_WATCH_PORT
#include "BenchTiming.h"
#include "support/SimReadings.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr double kGoal = 1.15;
constexpr double kCpuGoalPercent = 3.0;
constexpr int kRepetitions = 3;
constexpr double kBitsPerByte = 10.0;
constexpr double kBaud = 9600.0;
constexpr double kPulseSeconds = 0.050;  // 25 ms on and 25 ms off

double Seconds(std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
}

struct Figures {
    std::vector<double> Measured, Host, CpuPercent;
};

bool Run(const std::string& simulator, const std::string& map, int readings, Figures& figures) {
    simcore::MonitorSimProcess sim(simulator, {"--port", "1", "--map", map, "--readings",
                                               std::to_string(readings), "--seed", "1", "--pacing", "on"});
    if (SetComPort(1) != 1) {
        std::printf("N=%d: the port did not open\n", readings);
        return false;
    }
    TM2UploadRecord record{};
    int16_t count = -1;
    char serial[13] = {};
    benchtiming::TakeTurnarounds();
    const benchtiming::CpuUse cpuStart = benchtiming::CpuUseNow();
    const auto start = std::chrono::steady_clock::now();
    const bool woke = WakeUp(&count) == 1;
    const bool downloaded = woke && Download(&record) == 1;
    const bool serialRead = downloaded && GetSerialNumber(serial) == 1;
    const auto end = std::chrono::steady_clock::now();
    const benchtiming::CpuUse use = benchtiming::CpuUseNow() - cpuStart;
    const double cpu = use.Seconds;
    const benchtiming::Turnarounds turnarounds = benchtiming::TakeTurnarounds();

    bool readingsRight = downloaded && record.ReadingCount == readings;
    const auto expected = m2sim::GenerateReadings(static_cast<size_t>(readings), 1);
    for (uint16_t i = 0; readingsRight && i < record.ReadingCount; ++i) {
        TM2DllBPRec r{};
        readingsRight = GetBP(i, &r) == 1 && testsupport::SameReading(r, expected[i]);
    }
    SetComPort(0);
    sim.Stop();
    const simcore::SimStats& stats = sim.Stats();
    if (!woke || !downloaded || !serialRead || !readingsRight || !stats.Valid) {
        std::printf("N=%d: FAILED (wake-up %d, download %d, serial number %d, readings %s)\n", readings, woke,
                    downloaded, serialRead, readingsRight ? "right" : "wrong");
        return false;
    }

    const uint64_t bytes = stats.HostBytes + stats.MonitorBytes;
    const double w = static_cast<double>(bytes) * kBitsPerByte / kBaud;
    const double p = static_cast<double>(stats.Pulses.size()) * kPulseSeconds;
    const double t = Seconds(end - start);
    const double overhead = stats.HostFrames > 0 ? (t - w - p) / static_cast<double>(stats.HostFrames) : 0.0;
    std::printf("N=%d readings (serial number %s)\n", readings, serial);
    std::printf("  bytes on the wire  %llu (host %llu, monitor %llu)\n",
                static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(stats.HostBytes),
                static_cast<unsigned long long>(stats.MonitorBytes));
    std::printf("  W = bytes x 10 / 9600      %.3f s\n", w);
    std::printf("  P = break time             %.3f s (%zu pulses)\n", p, stats.Pulses.size());
    std::printf("  W + P                      %.3f s\n", w + p);
    std::printf("  T measured                 %.3f s\n", t);
    std::printf("  T / (W + P)                %.3f\n", t / (w + p));
    benchtiming::PrintTurnarounds(turnarounds, w + p);
    figures.Measured.push_back(t / (w + p));
    figures.Host.push_back((w + p + turnarounds.Sum) / (w + p));
    figures.CpuPercent.push_back(100.0 * cpu / t);
    std::printf("  overhead per turnaround    %.2f ms over %llu turnarounds\n", overhead * 1e3,
                static_cast<unsigned long long>(stats.HostFrames));
    std::printf("  host CPU time / T          %.1f %% (%.3f s)\n", 100.0 * cpu / t, cpu);
    benchtiming::PrintCpuUse(use, static_cast<double>(bytes));
    std::printf("  break pulse widths         ");
    for (const auto width : stats.Pulses) std::printf("%.2f ", Seconds(width) * 1e3);
    std::printf("ms\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    const std::string simulator = argc > 1 ? argv[1] : MONITOR_SIM;
    // The link sleeps until the earliest a frame can be complete: the whole of a sleep's lateness counts.
    benchtiming::PortWatch::Instance().SetSleepMargin(0);
    const testsupport::TempDir scratch;
    const std::string folder = scratch.path().string();
    const std::string map = folder + "/portmap.txt";
    ::setenv("QUELVIN_PORT_MAP", map.c_str(), 1);
    // The library's log goes to the current folder.
    std::filesystem::current_path(folder);

    bool ok = Init(0, 0) == M2_INTERFACE_VERSION;
    std::vector<benchsupport::Goal> goals;
    const std::vector<int> counts = tiny ? std::vector<int>{10} : std::vector<int>{100, 300};
    std::vector<Figures> figures(counts.size());
    try {
        for (int rep = 0; rep < (tiny ? 1 : kRepetitions); ++rep)
            for (size_t i = 0; i < counts.size(); ++i) ok = Run(simulator, map, counts[i], figures[i]) && ok;
        for (size_t i = 0; i < counts.size(); ++i) {
            const std::string n = std::to_string(counts[i]);
            std::printf(
                "N=%s, medians of %zu: T / (W + P) %.3f, (W + P + reactions) / (W + P) %.4f, host CPU %.2f "
                "%%\n",
                n.c_str(), figures[i].Host.size(), benchtiming::Median(figures[i].Measured),
                benchtiming::Median(figures[i].Host), benchtiming::Median(figures[i].CpuPercent));
            goals.push_back(
                {"download_host_vs_line_time_N" + n, benchtiming::Median(figures[i].Host), kGoal});
            goals.push_back({"download_host_cpu_percent_N" + n, benchtiming::Median(figures[i].CpuPercent),
                             kCpuGoalPercent});
        }
    } catch (const std::exception& e) {
        std::printf("FAILED: %s\n", e.what());
        ok = false;
    }
    Cleanup();
    benchtiming::PrintPeakRss();
    benchsupport::PrintGoals(goals);
    return ok ? 0 : 1;
}
