#pragma once
// Pieces every benchmark here shares: the smoke-test switch --tiny, the goal lines that end the output, the
// console reporter that also keeps each benchmark's median, and the registration of each benchmark for each
// count. Scratch folders are the tests' TempDir ("support/TempDir.h").

#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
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

}  // namespace benchsupport
