#pragma once
// Pieces every benchmark here shares: the smoke-test switch --tiny, the goal lines that end the output, the
// console reporter that also keeps each benchmark's median, and the registration of each benchmark for each
// count; the interleaved repetitions of sized cases, their medians and the marginal cost per unit between
// successive sizes, which shows growth that a ratio against the smallest size hides behind fixed costs.
// Scratch folders are the tests' TempDir ("support/TempDir.h"); the folder of study files that the browser's
// benchmarks scan and the texts the scan asks for.

#include "core/runtime/ResourceDLL.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

// Removes "--tiny" from the arguments and says whether it was there. With it a benchmark runs every case
// once on tiny sizes: the test suite's smoke test, whose figures mean nothing.
inline bool TakeTinyFlag(int& argc, char** argv) {
    bool tiny = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tiny") == 0)
            tiny = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return tiny;
}

// A fresh folder for a benchmark's files, removed with everything in it when the returned object goes.
inline std::unique_ptr<testsupport::TempDir> MakeScratchFolder() {
    return std::make_unique<testsupport::TempDir>();
}

// A folder (made when missing) of `files` study files "p00000.qvp", "p00001.qvp", ...: copies of one study of
// two tests of 48 readings each, with a patient's name and ID, as a clinic's patient folder holds them.
inline void MakeStudyFolder(const std::string& folder, int files) {
    std::filesystem::create_directories(folder);
    const auto nameOf = [&folder](int i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%05d.qvp", i);
        return (std::filesystem::path(folder) / name).string();
    };
    const std::string first = nameOf(0);
    {
        quelvin::TQuelvinProFile maker;
        maker.Open(first);
        quelvin::TQuelvinProPatientData data;
        data.Name = "Doe, Jane";
        data.ID = "J-1";
        maker.SetPatientData(data);
        for (int test = 0; test < 2; ++test)
            testsupport::SaveDownload(maker, first, 48,
                                      [](int i) { return testsupport::VariedReading(i, 14, 30); });
    }
    for (int i = 1; i < files; ++i) std::filesystem::copy_file(first, nameOf(i));
}

// The language library's texts a folder scan asks for (the study files' patterns and extensions, the name of
// a numbered copy), without loading a library.
inline void UseFolderScanTexts() {
    quelvin::SetResourceTextSource([](int n) -> std::string {
        static const std::map<int, std::string> texts = {
            {176, "*.qvp;*.enc;*.qzw"}, {178, ".qvp"}, {179, ".enc"}, {180, ".qzw"},
            {183, ".imported"},         {185, "%d-%s"}};
        const auto found = texts.find(n);
        return found == texts.end() ? std::string() : found->second;
    });
}

// One performance goal, met when the measured value is at most the limit.
struct Goal {
    std::string name;
    double value = 0;
    double limit = 0;
    bool Met() const { return value <= limit; }
};

// The lines that end a benchmark's output, one per goal: "GOAL <name>: <value> (goal <= <limit>) met",
// or "missed". Whoever reads the results looks for these lines.
inline void PrintGoals(std::span<const Goal> goals) {
    std::fflush(stdout);
    for (const Goal& goal : goals)
        std::printf("GOAL %s: %.3f (goal <= %g) %s\n", goal.name.c_str(), goal.value, goal.limit,
                    goal.Met() ? "met" : "missed");
    std::fflush(stdout);
}

// Keeps the console output and remembers each benchmark's median, in seconds per iteration.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    std::map<std::string, double> medians;
};

// The name of benchmark `what` run for `count` (readings, tests): "<what>/<label>=<count>".
inline std::string CountedName(const char* what, const char* label, int count) {
    return std::string(what) + "/" + label + "=" + std::to_string(count);
}

// Registers each benchmark for each count under its CountedName, repeated and reported by its aggregates
// only; returns the registrations so that a caller can set more on them.
using CountedBenchmark = void (*)(benchmark::State&, int);
inline std::vector<benchmark::internal::Benchmark*> RegisterCounted(
    std::span<const std::pair<const char*, CountedBenchmark>> benches, std::span<const int> counts,
    const char* label, int repetitions, benchmark::TimeUnit unit) {
    std::vector<benchmark::internal::Benchmark*> registered;
    for (const int n : counts)
        for (const auto& [what, fn] : benches)
            registered.push_back(benchmark::RegisterBenchmark(CountedName(what, label, n).c_str(), fn, n)
                                     ->Repetitions(repetitions)
                                     ->ReportAggregatesOnly(true)
                                     ->Unit(unit));
    return registered;
}

// Registers each benchmark for each count (RegisterCounted), runs them with the command line's benchmark
// flags and returns each one's median in seconds, by CountedName. The smoke run (`tiny`) repeats twice, one
// iteration each; `manualTime` benchmarks set their own time and always run one iteration.
inline std::map<std::string, double> RunCounted(
    int& argc, char** argv, std::span<const std::pair<const char*, CountedBenchmark>> benches,
    std::span<const int> counts, const char* label, int repetitions, benchmark::TimeUnit unit, bool tiny,
    bool manualTime = false) {
    for (auto* bench : RegisterCounted(benches, counts, label, tiny ? 2 : repetitions, unit)) {
        if (manualTime)
            bench->UseManualTime()->Iterations(1);
        else if (tiny)
            bench->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.medians;
}

// Seconds of one call of `work` on the steady clock.
template <typename Work>
double SecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The clock a measurement reads: the wall clock (what a user waits for) or the process's CPU time (the work
// alone, when waits for the disk would decide the ratio: an fsync takes 1 ms or 15 ms for the same bytes).
enum class Clock { Wall, Cpu };

inline double ProcessCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

template <typename Work>
double SecondsOf(Clock clock, Work&& work) {
    if (clock == Clock::Wall) return SecondsOf(work);
    const double start = ProcessCpuSeconds();
    work();
    return ProcessCpuSeconds() - start;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// One thing measured at every size: `run(n)` does the work once for size n; `prepare(n)`, when set, runs
// untimed before each sample (to select what the work acts on).
struct SizedCase {
    std::string name;
    std::function<void(int)> run;
    std::function<void(int)> prepare = {};
};

// Seconds per run of each case at each size: case name -> size -> median.
using SizedMedians = std::map<std::string, std::map<int, double>>;

// Runs every case at every size `repetitions` times, the sizes and cases taking turns within each
// repetition so that a change in the machine's load falls on all alike, and returns the medians. Each
// (case, size) runs once unmeasured first; a run shorter than `shortest` seconds is repeated within one
// sample (the sample is the mean of those runs), so that the clock's grain does not decide.
inline SizedMedians RunInterleaved(std::span<const SizedCase> cases, std::span<const int> sizes,
                                   int repetitions, double shortest = 2e-3, Clock clock = Clock::Wall) {
    std::map<std::pair<std::size_t, int>, int> inner;
    for (std::size_t c = 0; c < cases.size(); ++c)
        for (const int n : sizes) {
            if (cases[c].prepare) cases[c].prepare(n);
            const double once = SecondsOf(clock, [&] { cases[c].run(n); });
            inner[{c, n}] =
                once >= shortest ? 1 : static_cast<int>(std::ceil(shortest / std::max(once, 1e-7)));
        }
    std::map<std::pair<std::size_t, int>, std::vector<double>> samples;
    for (int r = 0; r < repetitions; ++r)
        for (const int n : sizes)
            for (std::size_t c = 0; c < cases.size(); ++c) {
                const int times = inner[{c, n}];
                if (cases[c].prepare) cases[c].prepare(n);
                samples[{c, n}].push_back(SecondsOf(clock,
                                                    [&] {
                                                        for (int i = 0; i < times; ++i) cases[c].run(n);
                                                    }) /
                                          times);
            }
    SizedMedians medians;
    for (const auto& [key, values] : samples) medians[cases[key.first].name][key.second] = Median(values);
    return medians;
}

// Prints the marginal cost per unit between successive sizes, (t[k+1] - t[k]) / (n[k+1] - n[k]), and
// returns the goal on growth: the last marginal cost at most `limit` times the first, which holds for work
// that grows linearly whatever its fixed cost. `what` names the goal, `unit` the unit ("reading", "file").
inline Goal MarginalGrowth(const std::string& what, const char* unit, std::span<const int> sizes,
                           const std::map<int, double>& seconds, double limit = 1.3) {
    std::vector<double> marginal;
    for (std::size_t k = 0; k + 1 < sizes.size(); ++k) {
        const double cost = (seconds.at(sizes[k + 1]) - seconds.at(sizes[k])) / (sizes[k + 1] - sizes[k]);
        marginal.push_back(cost);
        std::printf("%s: marginal cost per %s from %d to %d: %.3f us\n", what.c_str(), unit, sizes[k],
                    sizes[k + 1], cost * 1e6);
    }
    const double ratio =
        marginal.size() >= 2 && marginal.front() > 0 ? marginal.back() / marginal.front() : 0;
    const std::size_t last = sizes.size() - 1;
    return {what + "_marginal_" + std::to_string(sizes[last - 1]) + "_" + std::to_string(sizes[last]) +
                "_vs_" + std::to_string(sizes[0]) + "_" + std::to_string(sizes[1]),
            // A first marginal cost at or below zero is noise over fixed cost: the goal cannot be judged.
            marginal.front() > 0 ? ratio : 1e9, limit};
}

}  // namespace benchsupport
