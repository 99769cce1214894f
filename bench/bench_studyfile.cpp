// Saving a 300-reading second-generation download into study files of T tests, as the saver does it (one
// batch, the document already loaded by the open study), against writing the resulting file once. Prints the
// commits, the bytes written and the ratio of the medians; the cold ratio (document not yet loaded) is shown
// for information. Ends with the goals at T = 50 (the smoke run: its largest T):
//   GOAL commits_per_save_T50: <value> (goal <= 1) met|missed
//   GOAL save_vs_write_once_T50: <value> (goal <= 3) met|missed
#include "core/ini/AtomicFile.h"
#include "core/ini/IniDocument.h"
#include "core/ini/IniFile.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"

#include "BenchSupport.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

constexpr int kReadings = 300;
constexpr int kRepetitions = 5;
const int kTestCounts[] = {0, 10, 50, 200};
const int kTinyTestCounts[] = {0, 2};
constexpr int kGoalTests = 50;

// Readings 15 minutes apart from 08:00 on 06/15/05.
TBPRec Reading(int i) {
    TBPRec r = testsupport::VariedReading(i, 15, 15);
    r.Code = i % 7 == 0 ? 88 : 0;  // every seventh reading carries a monitor code, and so a comment
    r.Status = r.Code != 0 ? 1 : 0;
    return r;
}

// The second-generation saver's sequence on an open object, inside one batch.
void SaveDownload(TQuelvinProFile& file, const std::string& path) {
    testsupport::SaveDownload(file, path, kReadings, Reading);
}

// A study file of `tests` tests of 300 readings with comments, made in one commit.
std::string BuildBase(const std::string& path, int tests) {
    std::filesystem::remove(path);
    TQuelvinProFile file;
    file.Open(path);
    {
        auto batch = file.Batch();
        TQuelvinProPatientData patient;
        patient.Name = "Bench Patient";
        file.SetPatientData(patient);
        for (int t = 1; t <= tests; ++t) {
            file.SetTestNumber(t);
            file.SetMerlo2Config(TMerlo2ConfigRec{});
            for (int i = 1; i <= kReadings; ++i) {
                file.WriteReading(i, Reading(i));
                file.SetReadingComment(i, "reading " + std::to_string(i) + " of an earlier study");
            }
            file.SetReadingCount(kReadings);
        }
        file.SetFormat2Signature();
        file.WriteFileCRC(0);
    }
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

struct Scenario {
    std::string path;
    std::string base;
    std::string result;
    IniDocument::Counters counters;
};

std::string gFolder;
std::map<int, Scenario> gScenarios;

Scenario& ScenarioFor(int tests) {
    auto it = gScenarios.find(tests);
    if (it != gScenarios.end()) return it->second;
    Scenario s;
    s.path = gFolder + "/study" + std::to_string(tests) + ".qvp";
    s.base = BuildBase(s.path, tests);
    return gScenarios.emplace(tests, std::move(s)).first->second;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_SaveWarm(benchmark::State& state, int tests) {
    Scenario& s = ScenarioFor(tests);
    for (auto _ : state) {
        WriteFileAtomically(s.path, s.base);
        TQuelvinProFile program;  // the study open in the program: its document is parsed
        program.Open(s.path);
        program.GetReadingCount();
        IniDocument::ResetProcessCounters();
        const auto start = std::chrono::steady_clock::now();
        SaveDownload(program, s.path);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        s.counters = IniDocument::ProcessCounters();
    }
    ReadWholeFile(s.path, s.result);
}

void BM_SaveCold(benchmark::State& state, int tests) {
    Scenario& s = ScenarioFor(tests);
    for (auto _ : state) {
        WriteFileAtomically(s.path, s.base);
        const auto start = std::chrono::steady_clock::now();
        TQuelvinProFile saver;
        saver.Open(s.path);
        SaveDownload(saver, s.path);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
    }
}

// One commit of the resulting document: a same-length change of one value makes the engine write it whole.
void BM_WriteOnce(benchmark::State& state, int tests) {
    Scenario& s = ScenarioFor(tests);
    int round = 0;
    for (auto _ : state) {
        WriteFileAtomically(s.path, s.result);
        TIniFile ini(s.path);
        ini.ReadString("QUELVIN PRO", "FileCRC", "");
        const std::string value = ++round % 2 ? "00000001" : "00000002";
        const auto start = std::chrono::steady_clock::now();
        ini.WriteString("QUELVIN PRO", "FileCRC", value);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
    }
}

std::string Name(const char* what, int tests) {
    return benchsupport::CountedName(what, "T", tests);
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    const std::span<const int> counts = tiny ? std::span<const int>(kTinyTestCounts) : kTestCounts;
    const testsupport::TempDir scratch;
    gFolder = scratch.path().string();
    SetResourceTextSource(
        [](int n) { return n == 153 ? std::string("mm/dd/yyyy") : "text " + std::to_string(n); });

    const std::pair<const char*, benchsupport::CountedBenchmark> benches[] = {
        {"save_warm", &BM_SaveWarm}, {"write_once", &BM_WriteOnce}, {"save_cold", &BM_SaveCold}};
    auto medians = benchsupport::RunCounted(argc, argv, benches, counts, "T", kRepetitions,
                                            benchmark::kMillisecond, tiny, /*manualTime=*/true);

    std::printf("\n%6s %8s %14s %12s %12s %15s %22s %12s %11s\n", "T", "commits", "bytes written",
                "file size", "save ms", "write-once ms", "ratio save/write-once", "cold ms", "cold ratio");
    for (const int t : counts) {
        const auto it = gScenarios.find(t);
        if (it == gScenarios.end()) continue;
        const double save = medians[Name("save_warm", t)];
        const double once = medians[Name("write_once", t)];
        const double cold = medians[Name("save_cold", t)];
        if (once <= 0) continue;
        std::printf("%6d %8llu %14llu %12zu %12.3f %15.3f %22.2f %12.3f %11.2f\n", t,
                    static_cast<unsigned long long>(it->second.counters.Commits),
                    static_cast<unsigned long long>(it->second.counters.BytesWritten),
                    it->second.result.size(), save * 1e3, once * 1e3, save / once, cold * 1e3, cold / once);
    }

    // The goals hold at 50 tests; the smoke run prints them for its largest count.
    const int goalTests = tiny ? counts.back() : kGoalTests;
    const auto it = gScenarios.find(goalTests);
    const double once = medians[Name("write_once", goalTests)];
    if (it == gScenarios.end() || once <= 0) {
        std::fprintf(stderr, "no measurement at T = %d\n", goalTests);
        return 1;
    }
    const std::string at = "_T" + std::to_string(goalTests);
    const benchsupport::Goal goals[] = {
        {"commits_per_save" + at, static_cast<double>(it->second.counters.Commits), 1},
        {"save_vs_write_once" + at, medians[Name("save_warm", goalTests)] / once, 3.0}};
    benchsupport::PrintGoals(goals);
    return 0;
}
