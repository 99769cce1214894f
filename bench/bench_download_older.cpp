// The older model's download (`TKestrelbox::Download`) through the real termios code against
// `monitor-sim --model older` on a pseudo-terminal paced at 4800 8N1, with no turnaround latency, starting at
// RTS with no delay, for N = 100 and N = 255 readings. For each N it prints the bytes on the wire (handshake
// 8, 135 a block with its acknowledgement, the end 2: 1,495 and 3,385), W = bytes x 10 / 4800 s, the measured
// T from the Download call to its return, T / W, the overhead per turnaround ((T - W) over the 3 handshake
// answers, one acknowledgement a block and the end's) and the host's CPU time over T. Fails only when a
// transfer fails. The goals are on the host's own share: its reaction per turnaround, from the moment it
// could know of a reply's last byte to the first byte of its next command (BenchTiming.h's PortWatch), so the
// simulator's scheduling is not charged to the program; T / W is printed for information. Each N runs 3
// times, the sizes in turn in every repetition; the goals take the median of each N and then the larger of
// the two. --tiny runs one download of 11 readings (one data block: the smoke test).
// Ends with:
//   GOAL download_older_host_vs_line_time: <value> (goal <= 1.02) met|missed   ((W + reactions) / W)
//   GOAL download_older_host_cpu_percent: <value> (goal <= 3) met|missed       (host CPU time / T, in %)

#include "monitor/kestrelbox/Kestrelbox.h"
#include "tools/simcore/MonitorSimProcess.h"

#include "BenchSupport.h"
#define BENCHTIMING_WATCH_PORT
#include "BenchTiming.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>
#include <vector>

namespace {

constexpr double kGoal = 1.02;
constexpr double kCpuGoalPercent = 3.0;
constexpr int kRepetitions = 3;
constexpr double kBitsPerByte = 10.0;
constexpr double kBaud = 4800.0;
constexpr int kPort = 1;

double Seconds(std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
}

// What the protocol puts on the wire for n readings: the handshake (3 bytes and 5 in answer), the header
// and ceil(n / 11) data blocks of 134 bytes with one acknowledgement each, the end byte and its answer.
uint64_t ExpectedBytes(int n) {
    const int blocks = 1 + (n + 10) / 11;
    return 8 + 135 * static_cast<uint64_t>(blocks) + 2;
}

struct Measured {
    bool Ok = false;
    int Result = -1;
    uint64_t Bytes = 0;
    uint64_t Turnarounds = 0;
    double T = 0;
    double Cpu = 0;
    benchtiming::CpuUse Use;
    benchtiming::Turnarounds Host;
};

Measured Measure(const std::string& simulator, const std::string& map, int readings) {
    simcore::MonitorSimProcess sim(simulator,
                                   {"--model", "older", "--readings", std::to_string(readings), "--port",
                                    std::to_string(kPort), "--map", map, "--pacing", "on"});
    quelvin::TKestrelbox link;
    Measured m;
    std::string error;
    if (!link.SetPort(kPort, &error)) {
        std::printf("  port %d did not open: %s\n", kPort, error.c_str());
        sim.Stop();
        return m;
    }
    benchtiming::TakeTurnarounds();
    const benchtiming::CpuUse cpuStart = benchtiming::CpuUseNow();
    const auto start = std::chrono::steady_clock::now();
    m.Result = link.Download();
    m.T = Seconds(std::chrono::steady_clock::now() - start);
    m.Use = benchtiming::CpuUseNow() - cpuStart;
    m.Cpu = m.Use.Seconds;
    m.Host = benchtiming::TakeTurnarounds();
    link.SetPort(0);
    sim.Stop();
    const simcore::SimStats& stats = sim.Stats();
    m.Ok = m.Result == quelvin::TKestrelbox::kComplete && stats.Valid && link.GetReadingCount() == readings;
    m.Bytes = stats.HostBytes + stats.MonitorBytes;
    m.Turnarounds = stats.HostFrames;
    return m;
}

void Print(int readings, const Measured& m) {
    const double w = static_cast<double>(m.Bytes) * kBitsPerByte / kBaud;
    std::printf("download of %d readings (TKestrelbox::Download)\n", readings);
    std::printf("  Download result            %d\n", m.Result);
    std::printf("  bytes on the wire          %llu (the protocol: %llu)\n",
                static_cast<unsigned long long>(m.Bytes),
                static_cast<unsigned long long>(ExpectedBytes(readings)));
    std::printf("  W = bytes x 10 / 4800      %.3f s\n", w);
    std::printf("  T measured                 %.3f s\n", m.T);
    std::printf("  T / W                      %.4f\n", m.T / w);
    if (m.Turnarounds > 0)
        std::printf("  (T - W) / turnarounds      %.2f ms over %llu turnarounds\n",
                    (m.T - w) * 1e3 / static_cast<double>(m.Turnarounds),
                    static_cast<unsigned long long>(m.Turnarounds));
    benchtiming::PrintTurnarounds(m.Host, w);
    std::printf("  host CPU time / T          %.2f %% (%.3f s)\n", 100.0 * m.Cpu / m.T, m.Cpu);
    benchtiming::PrintCpuUse(m.Use, static_cast<double>(m.Bytes));
    if (!m.Ok) std::printf("  FAILED\n");
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    const std::string simulator = argc > 1 ? argv[1] : MONITOR_SIM;
    benchtiming::PortWatch::Instance().SetSleepMargin(kBitsPerByte / kBaud);
    const testsupport::TempDir scratch;
    const std::string map = scratch.file("portmap.txt");
    ::setenv("QUELVIN_PORT_MAP", map.c_str(), 1);

    bool ok = true;
    const std::vector<int> counts = tiny ? std::vector<int>{11} : std::vector<int>{100, 255};
    std::vector<std::vector<double>> measured(counts.size()), host(counts.size()), cpu(counts.size());
    double worstHost = 0;
    double worstCpu = 0;
    try {
        for (int rep = 0; rep < (tiny ? 1 : kRepetitions); ++rep)
            for (size_t i = 0; i < counts.size(); ++i) {
                const Measured m = Measure(simulator, map, counts[i]);
                Print(counts[i], m);
                ok = ok && m.Ok;
                if (m.Bytes == 0) continue;
                const double w = static_cast<double>(m.Bytes) * kBitsPerByte / kBaud;
                measured[i].push_back(m.T / w);
                host[i].push_back((w + m.Host.Sum) / w);
                cpu[i].push_back(100.0 * m.Cpu / m.T);
            }
        for (size_t i = 0; i < counts.size(); ++i) {
            std::printf("N=%d, medians of %zu: T / W %.4f, (W + reactions) / W %.4f, host CPU %.2f %%\n",
                        counts[i], host[i].size(), benchtiming::Median(measured[i]),
                        benchtiming::Median(host[i]), benchtiming::Median(cpu[i]));
            worstHost = std::max(worstHost, benchtiming::Median(host[i]));
            worstCpu = std::max(worstCpu, benchtiming::Median(cpu[i]));
        }
    } catch (const std::exception& e) {
        std::printf("FAILED: %s\n", e.what());
        ok = false;
    }
    const std::vector<benchsupport::Goal> goals = {
        {"download_older_host_vs_line_time", worstHost, kGoal},
        {"download_older_host_cpu_percent", worstCpu, kCpuGoalPercent}};
    benchtiming::PrintPeakRss();
    benchsupport::PrintGoals(goals);
    return ok ? 0 : 1;
}
