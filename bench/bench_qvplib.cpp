// The study-file library as an outside program uses it, on one test of N readings (N up to 1560, the most a
// test holds). Two ratios per N:
//  - every reading read through GetBP (lock, checks, capped copies) against the core reading them directly;
//  - CloneStudy of the test into a second file against the core reading the test once plus writing the
//    copy's final bytes once: near 1 when the copy is one read of the source and one commit, growing with N
//    if it committed per value.
// Ends with its goals at the largest N (1560; the smoke run: its largest):
//   GOAL getbp_vs_core_read_N1560: <value> (goal <= 2.5) met|missed
//   GOAL clone_vs_core_read_and_write_N1560: <value> (goal <= 3) met|missed
#include "core/ini/AtomicFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "studyfile_lib/include/qvp_dll_proj.h"

#include "BenchSupport.h"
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

const int kReadingCounts[] = {195, 390, 780, 1560};
const int kTinyReadingCounts[] = {10, 20};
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
        file.WriteReading(i, testsupport::VariedReading(i, 1, 5));
        if (i % 10 == 0) file.SetReadingComment(i, "comment " + std::to_string(i));
    }
    file.SetReadingCount(readings);
    file.SetTestBeginDate(TQuelvinProFile::EncodeReadingTime(5, 6, 1, 8, 5));
    file.SetTestEndDate(TQuelvinProFile::EncodeReadingTime(5, 6, 6, 10, 0));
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
    const benchsupport::Goal goals[] = {
        {"getbp_vs_core_read" + at, medians[Name("getbp_all", large)] / core, 2.5},
        {"clone_vs_core_read_and_write" + at, medians[Name("clone_study", large)] / (core + once), 3.0}};
    benchsupport::PrintGoals(goals);
    return 0;
}
