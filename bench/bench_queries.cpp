// Study queries over one test of N readings (N up to 1560, the most a test holds), the study open as in the
// program. Baseline: reading every reading once (ReadReading), the work no query can avoid. Prints, per N,
// each query's median against the baseline and the time per reading against that of the smallest N, which
// stays near 1 when the work grows linearly.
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
    for (auto* bench : benchsupport::RegisterCounted(benches, counts, "N", tiny ? 2 : kRepetitions,
                                                     benchmark::kMicrosecond))
        if (tiny) bench->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchsupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%6s %-18s %12s %14s %22s\n", "N", "query", "median us", "ratio/read_all",
                ("per-reading vs N=" + std::to_string(counts[0])).c_str());
    for (const int n : counts) {
        const double base = reporter.medians[Name("read_all", n)];
        for (const auto& [what, fn] : benches) {
            const double t = reporter.medians[Name(what, n)];
            const double first = reporter.medians[Name(what, counts[0])];
            if (base <= 0 || first <= 0) continue;
            std::printf("%6d %-18s %12.1f %14.2f %22.2f\n", n, what, t * 1e6, t / base,
                        (t / n) / (first / counts[0]));
        }
    }
    gFiles.clear();
    return 0;
}
