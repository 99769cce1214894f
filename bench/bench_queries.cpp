// Study queries over one test of N readings (N up to 1560, the most a test holds), the study open as in the
// program. Baseline: reading every reading once (ReadReading), the work no query can avoid. Prints, per N,
// each query's median against the baseline and the time per reading against that of the smallest N, which
// stays near 1 when the work grows linearly. Ends with its goals at the largest N (1560; the smoke run: 20):
//   GOAL count_readings_vs_read_all_N1560: <value> (goal <= 1.5) met|missed
//   GOAL count_readings_per_reading_N1560_vs_N195: <value> (goal <= 1.5) met|missed
#include "core/studyfile/QuelvinProFile.h"
#include "core/studyfile/QuelvinProFileQueries.h"

#include "BenchSupport.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

const int kReadingCounts[] = {195, 390, 780, 1560};
const int kTinyReadingCounts[] = {10, 20};
constexpr int kRepetitions = 7;

std::string gFolder;
std::map<int, std::unique_ptr<TQuelvinProFile>> gFiles;

TQuelvinProFile& FileWith(int readings) {
    auto& slot = gFiles[readings];
    if (slot) return *slot;
    slot = std::make_unique<TQuelvinProFile>();
    TQuelvinProFile& file = *slot;
    file.Open(gFolder + "/study" + std::to_string(readings) + ".qvp");
    auto batch = file.Batch();
    file.SelectNewTest();
    file.SetKestrelboxConfig(testsupport::KestrelboxConfig(6, 0, 23, 0));
    std::vector<TBPRec> list;
    for (int i = 1; i <= readings; ++i) {  // a reading every 5 minutes from 08:05 on
        TBPRec r = testsupport::VariedReading(i, 1, 5);
        r.Status = i % 9 == 0 ? 1 : 0;
        list.push_back(r);
    }
    testsupport::WriteReadings(file, list);
    file.SetTestBeginDate(TQuelvinProFile::EncodeReadingTime(5, 6, 1, 8, 5));
    file.SetTestEndDate(TQuelvinProFile::EncodeReadingTime(5, 6, 6, 10, 0));
    return file;
}

void BM_ReadAll(benchmark::State& state, int n) {
    TQuelvinProFile& file = FileWith(n);
    for (auto _ : state)
        for (int i = 1; i <= n; ++i) benchmark::DoNotOptimize(file.ReadReading(i));
}

void BM_CountReadings(benchmark::State& state, int n) {
    TQuelvinProFile& file = FileWith(n);
    for (auto _ : state) benchmark::DoNotOptimize(file.CountReadings(false, true, true));
}

void BM_CountFirstHour(benchmark::State& state, int n) {
    TQuelvinProFile& file = FileWith(n);
    for (auto _ : state) benchmark::DoNotOptimize(file.CountValidReadings(qkFirstHour));
}

// What the statistics do: one period test per reading.
void BM_AwakeEach(benchmark::State& state, int n) {
    TQuelvinProFile& file = FileWith(n);
    for (auto _ : state)
        for (int i = 1; i <= n; ++i) benchmark::DoNotOptimize(file.IsReadingAwake(i));
}

std::string Name(const char* what, int n) {
    return benchsupport::CountedName(what, "N", n);
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    const std::span<const int> counts = tiny ? std::span<const int>(kTinyReadingCounts) : kReadingCounts;
    const testsupport::TempDir scratch;
    gFolder = scratch.path().string();

    const std::pair<const char*, benchsupport::CountedBenchmark> benches[] = {
        {"read_all", &BM_ReadAll},
        {"count_readings", &BM_CountReadings},
        {"count_first_hour", &BM_CountFirstHour},
        {"awake_each", &BM_AwakeEach}};
    auto medians = benchsupport::RunCounted(argc, argv, benches, counts, "N", kRepetitions,
                                            benchmark::kMicrosecond, tiny);

    std::printf("\n%6s %-18s %12s %14s %22s\n", "N", "query", "median us", "ratio/read_all",
                ("per-reading vs N=" + std::to_string(counts[0])).c_str());
    for (const int n : counts) {
        const double base = medians[Name("read_all", n)];
        for (const auto& [what, fn] : benches) {
            const double t = medians[Name(what, n)];
            const double first = medians[Name(what, counts[0])];
            if (base <= 0 || first <= 0) continue;
            std::printf("%6d %-18s %12.1f %14.2f %22.2f\n", n, what, t * 1e6, t / base,
                        (t / n) / (first / counts[0]));
        }
    }
    gFiles.clear();

    // A count reads each reading once: about the cost of reading them all, growing linearly with N.
    const int small = counts.front(), large = counts.back();
    const double readAll = medians[Name("read_all", large)];
    const double count = medians[Name("count_readings", large)];
    const double countSmall = medians[Name("count_readings", small)];
    if (readAll <= 0 || countSmall <= 0) {
        std::fprintf(stderr, "no measurement at N = %d or %d\n", small, large);
        return 1;
    }
    const std::string at = "_N" + std::to_string(large);
    const benchsupport::Goal goals[] = {{"count_readings_vs_read_all" + at, count / readAll, 1.5},
                                        {"count_readings_per_reading" + at + "_vs_N" + std::to_string(small),
                                         (count / large) / (countSmall / small), 1.5}};
    benchsupport::PrintGoals(goals);
    return 0;
}
