// The first-generation download logic (M1DownloadRun over TMerlo1Object, headless) through the real termios
// code against `monitor-sim --model first` on a pseudo-terminal paced at 9600 8N1 with no turnaround latency.
// The time T is set against what the line itself needs: W, the bytes both ways at 10 bits each (5,286 bytes:
// the wake-up, 248 block reads, the information block and block 0 again), plus P, the 0.3 s pause after DTR
// and RTS go up. Prints the overhead per turnaround (251 exchanges) and the host's CPU time over T; for
// information also programming (M1UploadRun: 5,784 bytes with the information-block read). Fails only when a
// transfer fails. The goal is on the host's own share: its reaction per turnaround, from the moment it could
// know of a reply's last byte to the first byte of its next command (BenchTiming.h's PortWatch), so the
// simulator's scheduling is not charged to the program; T / (W + P) is printed for information. The download
// runs 3 times (the programming once each time, in turn); the goals take medians. --tiny runs once (the line
// is paced: the link drops what arrives before its command can have reached the monitor, so an unpaced line
// loses every answer); it only marks the smoke test.
// Ends with:
//   GOAL download_m1_host_vs_line_time: <value> (goal <= 1.02) met|missed   ((W + P + reactions) / (W + P))
//   GOAL download_m1_host_cpu_percent: <value> (goal <= 3) met|missed       (host CPU time / T, in %)

#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/text/DateTime.h"
#include "monitor/merlo1/M1DownloadRun.h"
#include "monitor/merlo1/M1UploadRun.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "tools/simcore/MonitorSimProcess.h"

#include "BenchSupport.h"
#define BENCHTIMING_WATCH_PORT
#include "BenchTiming.h"
#include "support/TempDir.h"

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
constexpr double kBaud = 9600.0;
constexpr double kPauseSeconds = 0.3;
constexpr int kPort = 1;

double Seconds(std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
}

quelvin::TransferServices Services(quelvin::TConfigFile& settings) {
    quelvin::TransferServices s;
    s.Settings = [&settings]() -> quelvin::TConfigFile& { return settings; };
    s.Text = [](int number) { return number == 161 ? std::string("Reading block %d of %d") : std::string(); };
    s.Now = [] { return quelvin::Now(); };
    return s;
}

struct Measured {
    bool Ok = false;
    uint64_t Bytes = 0;
    uint64_t Turnarounds = 0;
    double T = 0;
    double Cpu = 0;
    benchtiming::CpuUse Use;
    benchtiming::Turnarounds Host;
};

void Print(const char* what, const Measured& m) {
    const double w = static_cast<double>(m.Bytes) * kBitsPerByte / kBaud;
    std::printf("%s\n", what);
    std::printf("  bytes on the wire          %llu\n", static_cast<unsigned long long>(m.Bytes));
    std::printf("  W = bytes x 10 / 9600      %.3f s\n", w);
    std::printf("  P = the enable pause       %.3f s\n", kPauseSeconds);
    std::printf("  T measured                 %.3f s\n", m.T);
    std::printf("  T / (W + P)                %.3f\n", m.T / (w + kPauseSeconds));
    if (m.Turnarounds > 0)
        std::printf("  (T - W - P) / turnarounds  %.2f ms over %llu turnarounds\n",
                    (m.T - w - kPauseSeconds) * 1e3 / static_cast<double>(m.Turnarounds),
                    static_cast<unsigned long long>(m.Turnarounds));
    benchtiming::PrintTurnarounds(m.Host, w + kPauseSeconds);
    std::printf("  host CPU time / T          %.1f %% (%.3f s)\n", 100.0 * m.Cpu / m.T, m.Cpu);
    benchtiming::PrintCpuUse(m.Use, static_cast<double>(m.Bytes));
}

// One transfer against a fresh simulator; `transfer` answers whether it succeeded.
template <typename Transfer>
Measured Measure(const std::string& simulator, const std::string& map, Transfer transfer) {
    simcore::MonitorSimProcess sim(simulator, {"--model", "first", "--scenario", "second", "--port",
                                               std::to_string(kPort), "--map", map, "--pacing", "on"});
    Measured m;
    benchtiming::TakeTurnarounds();
    const benchtiming::CpuUse cpuStart = benchtiming::CpuUseNow();
    const auto start = std::chrono::steady_clock::now();
    m.Ok = transfer();
    m.T = Seconds(std::chrono::steady_clock::now() - start);
    m.Use = benchtiming::CpuUseNow() - cpuStart;
    m.Cpu = m.Use.Seconds;
    m.Host = benchtiming::TakeTurnarounds();
    sim.Stop();
    const simcore::SimStats& stats = sim.Stats();
    m.Ok = m.Ok && stats.Valid;
    m.Bytes = stats.HostBytes + stats.MonitorBytes;
    m.Turnarounds = stats.HostFrames;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    const std::string simulator = argc > 1 ? argv[1] : MONITOR_SIM;
    const testsupport::TempDir scratch;
    const std::string map = scratch.file("portmap.txt");
    ::setenv("QUELVIN_PORT_MAP", map.c_str(), 1);

    quelvin::TConfigFile settings;
    settings.Open(scratch.file("quelvin.ini"));
    settings.SelectConfig("Bench");
    settings.SetSerialPort(kPort);
    quelvin::TLog log(scratch.file("quellog.txt"));
    quelvin::TMerlo1Object link;

    bool ok = true;
    std::vector<benchsupport::Goal> goals;
    std::vector<double> measured, host, cpu;
    try {
        for (int rep = 0; rep < (tiny ? 1 : kRepetitions); ++rep) {
            const Measured download = Measure(simulator, map, [&] {
                quelvin::TransferServices services = Services(settings);
                services.Log = [&log] { return &log; };
                quelvin::M1DownloadRun run(services, link);
                return run.RunDownload() == quelvin::M1DownloadRun::kDone;
            });
            Print("download (M1DownloadRun)", download);
            if (!download.Ok) std::printf("  FAILED\n");
            ok = download.Ok && ok;
            const double line = static_cast<double>(download.Bytes) * kBitsPerByte / kBaud + kPauseSeconds;
            measured.push_back(download.T / line);
            host.push_back((line + download.Host.Sum) / line);
            cpu.push_back(100.0 * download.Cpu / download.T);

            const Measured upload = Measure(simulator, map, [&] {
                quelvin::M1UploadRun run(Services(settings), link);
                run.PressureItems = {"220"};
                run.DurationItems = {"24"};
                run.LoadSettings();
                return run.RunUpload();
            });
            Print("programming, for information (M1UploadRun)", upload);
            if (!upload.Ok) std::printf("  FAILED\n");
            ok = upload.Ok && ok;
        }
        std::printf(
            "download, medians of %zu: T / (W + P) %.3f, (W + P + reactions) / (W + P) %.4f, host CPU %.2f "
            "%%\n",
            host.size(), benchtiming::Median(measured), benchtiming::Median(host), benchtiming::Median(cpu));
        goals.push_back({"download_m1_host_vs_line_time", benchtiming::Median(host), kGoal});
        goals.push_back({"download_m1_host_cpu_percent", benchtiming::Median(cpu), kCpuGoalPercent});
    } catch (const std::exception& e) {
        std::printf("FAILED: %s\n", e.what());
        ok = false;
    }
    benchtiming::PrintPeakRss();
    benchsupport::PrintGoals(goals);
    return ok ? 0 : 1;
}
