// WakeUp, Download and GetSerialNumber through libm2dllprj.so and the real termios code, against
// monitor-sim on a pseudo-terminal paced at 9600 8N1 with no turnaround latency, for 100 and 300 readings.
// The time T is set against what the line itself needs: W, the bytes both ways at 10 bits each, and P, the
// break pulses of the wake-up. Prints ratios; fails only when a download fails or its readings are wrong.
// With --tiny, one download of 10 readings. Ends with one goal per N:
//   GOAL download_vs_line_time_N100: <value> (goal <= 1.15) met|missed   (T / (W + P))

#include "m2dllprj.h"
#include "tools/m2sim/SimRecords.h"
#include "tools/simcore/MonitorSimProcess.h"

#include "BenchSupport.h"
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
constexpr double kBitsPerByte = 10.0;
constexpr double kBaud = 9600.0;
constexpr double kPulseSeconds = 0.050;  // 25 ms on and 25 ms off

double Seconds(std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
}

double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool Run(const std::string& simulator, const std::string& map, int readings,
         std::vector<benchsupport::Goal>& goals) {
    simcore::MonitorSimProcess sim(simulator, {"--port", "1", "--map", map, "--readings",
                                               std::to_string(readings), "--seed", "1", "--pacing", "on"});
    if (SetComPort(1) != 1) {
        std::printf("N=%d: the port did not open\n", readings);
        return false;
    }
    TM2UploadRecord record{};
    int16_t count = -1;
    char serial[13] = {};
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const bool woke = WakeUp(&count) == 1;
    const bool downloaded = woke && Download(&record) == 1;
    const bool serialRead = downloaded && GetSerialNumber(serial) == 1;
    const auto end = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds() - cpuStart;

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
    goals.push_back({"download_vs_line_time_N" + std::to_string(readings), t / (w + p), kGoal});
    std::printf("  overhead per turnaround    %.2f ms over %llu turnarounds\n", overhead * 1e3,
                static_cast<unsigned long long>(stats.HostFrames));
    std::printf("  host CPU time / T          %.1f %% (%.3f s)\n", 100.0 * cpu / t, cpu);
    std::printf("  break pulse widths         ");
    for (const auto width : stats.Pulses) std::printf("%.2f ", Seconds(width) * 1e3);
    std::printf("ms\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    const std::string simulator = argc > 1 ? argv[1] : MONITOR_SIM;
    const testsupport::TempDir scratch;
    const std::string folder = scratch.path().string();
    const std::string map = folder + "/portmap.txt";
    ::setenv("QUELVIN_PORT_MAP", map.c_str(), 1);
    // The library's log goes to the current folder.
    std::filesystem::current_path(folder);

    bool ok = Init(0, 0) == M2_INTERFACE_VERSION;
    std::vector<benchsupport::Goal> goals;
    try {
        for (const int n : tiny ? std::vector<int>{10} : std::vector<int>{100, 300})
            ok = Run(simulator, map, n, goals) && ok;
    } catch (const std::exception& e) {
        std::printf("FAILED: %s\n", e.what());
        ok = false;
    }
    Cleanup();
    benchsupport::PrintGoals(goals);
    return ok ? 0 : 1;
}
