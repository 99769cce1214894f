// The study-file library as an outside program uses it, on one test of N = 1560 (the most a clinical test
// holds), 3120, 6240 and 12480 readings. Two ratios per N:
//  - every reading read through GetBP (lock, checks, capped copies) against the core reading them directly;
//  - CloneStudy of the test into a second file against the core reading the test once plus writing the
//    copy's final bytes once: near 1 when the copy is one read of the source and one commit, growing with N
//    if it committed per value.
// Then the marginal cost per reading between successive sizes of GetBP and of the clone: the last at most 1.3
// times the first (linear growth). Ends with its goals at the largest N (12480; the smoke run: its largest):
//   GOAL getbp_vs_core_read_N12480: <value> (goal <= 2.5) met|missed
//   GOAL clone_vs_core_read_and_write_N12480: <value> (goal <= 3) met|missed
//   GOAL getbp_all_marginal_6240_12480_vs_1560_3120: <value> (goal <= 1.3) met|missed
//   GOAL clone_study_marginal_6240_12480_vs_1560_3120: <value> (goal <= 1.3) met|missed
#include "core/ini/AtomicFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "studyfile_lib/include/qvp_dll_proj.h"

#include "BenchSupport.h"
#include "ReadingFloor.h"
#include "support/QvpLibrary.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

const int kReadingCounts[] = {1560, 3120, 6240, 12480};
const int kTinyReadingCounts[] = {10, 20, 40};
constexpr int kRepetitions = 7;

std::string gFolder;

qvptest::QvpLibrary& Lib() {
    static qvptest::QvpLibrary library;
    return library;
}

std::string StudyWith(int readings) {
    const std::string path = gFolder + "/study" + std::to_string(readings) + ".qvp";
    if (std::filesystem::exists(path)) return path;
    TQuelvinProFile file;
    file.Open(path);
    auto batch = file.Batch();
    file.SelectNewTest();
    for (int i = 1; i <= readings; ++i) {
        file.WriteReading(i, benchsupport::SpreadReading(i, 5));
        if (i % 10 == 0) file.SetReadingComment(i, "comment " + std::to_string(i));
    }
    file.SetReadingCount(readings);
    file.SetTestBeginDate(testsupport::TimeOf(benchsupport::SpreadReading(1, 5)));
    file.SetTestEndDate(testsupport::TimeOf(benchsupport::SpreadReading(readings, 5)));
    file.WriteFileCRC();
    return path;
}

std::string EmptyDestination() {
    const std::string path = gFolder + "/destination.qvp";
    WriteFileAtomically(path, "[QUELVIN PRO]\r\nSignature=Format 1\r\n");
    return path;
}

void BM_CoreReadAll(benchmark::State& state, int n) {
    TQuelvinProFile file;
    file.Open(StudyWith(n));
    file.SetTestNumber(1);
    for (auto _ : state)
        for (int i = 1; i <= n; ++i) {
            benchmark::DoNotOptimize(file.ReadReading(i));
            benchmark::DoNotOptimize(file.GetReadingComment(i));
        }
}

void BM_GetBPAll(benchmark::State& state, int n) {
    qvptest::QvpLibrary& lib = Lib();
    lib.OpenQVPFile(0, StudyWith(n).c_str());
    std::vector<char> comment(QVP_TEXT_CAP);
    ::TBPRec rec{};
    for (auto _ : state)
        for (int i = 1; i <= n; ++i)
            benchmark::DoNotOptimize(lib.GetBP(0, 1, static_cast<uint16_t>(i), &rec, comment.data()));
}

void BM_CloneStudy(benchmark::State& state, int n) {
    qvptest::QvpLibrary& lib = Lib();
    lib.OpenQVPFile(0, StudyWith(n).c_str());
    for (auto _ : state) {
        state.PauseTiming();
        lib.OpenQVPFile(1, EmptyDestination().c_str());
        state.ResumeTiming();
        if (lib.CloneStudy(0, 1, 0, 0) != 1) state.SkipWithError("CloneStudy failed");
    }
}

// The floor for any save of the copy: the destination's final bytes written once, through the same atomic
// write and rename a commit uses.
void BM_WriteOnce(benchmark::State& state, int n) {
    qvptest::QvpLibrary& lib = Lib();
    lib.OpenQVPFile(0, StudyWith(n).c_str());
    lib.OpenQVPFile(1, EmptyDestination().c_str());
    lib.CloneStudy(0, 1, 0, 0);
    std::string bytes;
    ReadWholeFile(gFolder + "/destination.qvp", bytes);
    const std::string path = gFolder + "/once.qvp";
    for (auto _ : state) WriteFileAtomically(path, bytes);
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
    try {
        Lib();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot load %s: %s\n", QVP_LIBRARY_FILE, e.what());
        return 1;
    }

    const std::pair<const char*, benchsupport::CountedBenchmark> benches[] = {
        {"core_read_all", &BM_CoreReadAll},
        {"getbp_all", &BM_GetBPAll},
        {"write_once", &BM_WriteOnce},
        {"clone_study", &BM_CloneStudy}};
    auto medians = benchsupport::RunCounted(argc, argv, benches, counts, "N", kRepetitions,
                                            benchmark::kMicrosecond, tiny);

    std::printf("\n%6s %20s %28s\n", "N", "getbp/core_read", "clone/(core_read+write_once)");
    for (const int n : counts) {
        const double core = medians[Name("core_read_all", n)];
        const double getbp = medians[Name("getbp_all", n)];
        const double once = medians[Name("write_once", n)];
        const double clone = medians[Name("clone_study", n)];
        std::printf("%6d %20.2f %28.2f\n", n, core > 0 ? getbp / core : 0.0,
                    core + once > 0 ? clone / (core + once) : 0.0);
    }

    // GetBP costs about two of the core's reads (lock, checks, copies); a clone about two reads and a write.
    const int large = counts.back();
    const double core = medians[Name("core_read_all", large)];
    const double once = medians[Name("write_once", large)];
    if (core <= 0 || once <= 0) {
        std::fprintf(stderr, "no measurement at N = %d\n", large);
        return 1;
    }
    const std::string at = "_N" + std::to_string(large);
    std::map<std::string, std::map<int, double>> bySize;
    for (const char* what : {"getbp_all", "clone_study"})
        for (const int n : counts) bySize[what][n] = medians[Name(what, n)];
    const benchsupport::Goal goals[] = {
        {"getbp_vs_core_read" + at, medians[Name("getbp_all", large)] / core, 2.5},
        {"clone_vs_core_read_and_write" + at, medians[Name("clone_study", large)] / (core + once), 3.0},
        benchsupport::MarginalGrowth("getbp_all", "reading", counts, bySize["getbp_all"]),
        benchsupport::MarginalGrowth("clone_study", "reading", counts, bySize["clone_study"])};
    benchsupport::PrintGoals(goals);
    return 0;
}
