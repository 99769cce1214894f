// The export run (ExportRun::ExportAll: open the study afresh, build the output in memory, write it whole and
// durably) for one test of N = 1560 (the most a clinical test holds), 3120, 6240 and 12480 readings (a
// reading every 5 minutes, every tenth excluded, each with a comment), as text with every block on and as GDT
// with the summary, against its floor: one parse of the study file plus one pass in memory over the test's
// decoded readings (ReadingFloor.h), plus writing the same output bytes durably once (a new file flushed,
// then its folder), which no export can skip. The sized runs are timed in CPU time: an fsync's wait for the
// disk (1 ms or 15 ms for the same bytes) would otherwise decide the ratio. The sizes take turns in each of 9
// repetitions. Then test 50 of a file of 50 tests of 300 readings against the one-test file of 300, both
// opened afresh by each run and both held open elsewhere as the program holds the study it shows (wall
// clock). Prints, per N, the output's bytes, the ini engine's parses and lookups per reading of one run, the
// medians, the ratio to the floor and the marginal cost per reading between successive sizes. `--tiny` runs
// N = 20, 40 and 80 (5 tests of 20) once each, as a smoke run. Ends with:
//   GOAL export_vs_floor_worst: <value> (goal <= 3) met|missed
//   GOAL text_marginal_6240_12480_vs_1560_3120: <value> (goal <= 1.3) met|missed
//   GOAL gdt_marginal_6240_12480_vs_1560_3120: <value> (goal <= 1.3) met|missed
//   GOAL text_test50_vs_one_test_fresh_N300: <value> (goal <= 1.5) met|missed
//   GOAL text_test50_vs_one_test_held_N300: <value> (goal <= 1.5) met|missed
#include "clinic/export/ExportRun.h"
#include "core/ini/IniDocument.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"

#include "BenchSupport.h"
#include "ReadingFloor.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

struct Sizes {
    std::vector<int> counts;
    int manyReadings, tests;
};
const Sizes kFull{{1560, 3120, 6240, 12480}, 300, 50};
const Sizes kTiny{{20, 40, 80}, 20, 5};
constexpr double kFloorGoal = 3;
constexpr double kManyGoal = 1.5;
constexpr int kRepetitions = 9;

std::string gFolder;
std::unique_ptr<TConfigFile> gSettings;
std::map<std::string, std::string> gStudies;  // by name: path

std::string Text(int n) {
    switch (n) {
        case 145:
            return "%d measurements, %d valid (%d%%)";
        case 146:
        case 147:
        case 148:
            return "%d/%d mmHg, HR %d, %d readings";
        case 149:
            return "Load %d%%/%d%%";
        case 150:
            return "Thresholds %d/%d %d/%d";
        case 154:
            return "mm/dd/yyyy hh:nn";
        case 181:
            return ".txt";
        case 182:
            return ".gdt";
        case 185:
            return "%d-%s";
        default:
            return "Text " + std::to_string(n);
    }
}

// `tests` tests of `readings` readings each; the file is closed again, so that each run parses it.
std::string Study(const std::string& name, int tests, int readings) {
    const std::string path = gFolder + "/" + name + ".qvp";
    TQuelvinProFile file;
    file.Open(path);
    auto batch = file.Batch();
    TQuelvinProPatientData patient;
    patient.Name = "Bench, Patient";
    patient.ID = "B-1";
    file.SetPatientData(patient);
    for (int t = 0; t < tests; ++t) {
        file.SelectNewTest();
        file.SetMerlo2Config(testsupport::Merlo2Config(7, 22));
        std::vector<TBPRec> list;
        for (int i = 1; i <= readings; ++i) {
            list.push_back(benchsupport::SpreadReading(i, 5, i % 10 == 0 ? bpsExcluded : bpsValid));
        }
        testsupport::WriteReadings(file, list);
        for (int i = 1; i <= readings; ++i)
            file.SetReadingComment(i, "Comment on reading " + std::to_string(i));
        file.SetTestBeginDate(testsupport::TimeOf(list.front()));
        file.SetTestEndDate(testsupport::TimeOf(list.back()));
    }
    return path;
}

// One run over `path`'s test `test`; returns the output's bytes when `keep` says so (read untimed), else
// none, and removes the output again.
std::string ExportOnce(const std::string& path, int32_t test, bool gdt, bool keep = false) {
    ExportRun run(*gSettings, nullptr);
    run.LoadOptions();
    const std::string out = gFolder + "/out";
    if (!run.ExportAll({{path, test}}, gdt, out).empty() || run.Written().size() != 1) {
        std::fprintf(stderr, "the export of %s failed\n", path.c_str());
        std::exit(1);
    }
    std::string bytes;
    if (keep) bytes = testsupport::readBytes(run.Written().front());
    std::filesystem::remove(run.Written().front());
    return bytes;
}

std::map<int, std::unique_ptr<benchsupport::ParseFloor>> gParses;
std::map<int, std::vector<TBPRec>> gDecoded;
std::map<std::pair<int, bool>, std::string> gOutputs;  // (N, GDT): the export's bytes

std::string OneTest(int n) {
    return gStudies["one" + std::to_string(n)];
}

// The floor of the export of N readings as text or GDT.
void Floor(int n, bool gdt) {
    if (!gParses[n]) {
        gParses[n] = std::make_unique<benchsupport::ParseFloor>(OneTest(n));
        TQuelvinProFile file;
        file.Open(OneTest(n));
        file.SetTestNumber(1);
        gDecoded[n] = benchsupport::DecodedReadings(file);
    }
    gParses[n]->ParseOnce();
    benchmark::DoNotOptimize(benchsupport::PassOver(gDecoded[n]));
    benchsupport::WriteDurably(gFolder, "floor.out", gOutputs.at({n, gdt}));
}

int gTests = 0;
std::unique_ptr<TQuelvinProFile> gHolder;  // while set, the study held open elsewhere

// The one-test file and the last test of the many-test file, with `held` opened elsewhere for the run.
void Held(const std::string& path, int32_t test, bool held) {
    if (held && (!gHolder || gHolder->FileName() != path)) {
        gHolder = std::make_unique<TQuelvinProFile>();
        gHolder->Open(path);
    }
    if (!held) gHolder.reset();
    benchmark::DoNotOptimize(ExportOnce(path, test, false));
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    const Sizes sizes = tiny ? kTiny : kFull;
    const testsupport::TempDir scratch;
    gFolder = scratch.path().string();
    std::filesystem::create_directory(gFolder + "/out");
    SetResourceTextSource(Text);
    gSettings = std::make_unique<TConfigFile>();
    gSettings->Open(gFolder + "/quelcfg32.ini");
    gSettings->SelectConfig("Default");
    TExportOptions options;
    gSettings->GetExportOptions(options);
    options.AwakeEdited = options.AsleepEdited = options.AwakeOmitted = options.AsleepOmitted = true;
    options.AMUConfig = options.Statistics = options.Demographics = options.GDTSummary = true;
    gSettings->SetExportOptions(options);

    const std::vector<int>& counts = sizes.counts;
    for (const int n : counts) gStudies["one" + std::to_string(n)] = Study("one" + std::to_string(n), 1, n);
    const int few = sizes.manyReadings;
    if (!gStudies.count("one" + std::to_string(few)))
        gStudies["one" + std::to_string(few)] = Study("one" + std::to_string(few), 1, few);
    gStudies["many"] = Study("many", sizes.tests, few);
    gTests = sizes.tests;

    // One run of each, for the sizes and the ini engine's work.
    std::printf("%6s %-6s %10s %18s %18s\n", "N", "format", "bytes", "parses per run", "lookups/reading");
    for (const int n : counts)
        for (const bool gdt : {false, true}) {
            const IniDocument::Counters before = IniDocument::ProcessCounters();
            const std::string& bytes = gOutputs[{n, gdt}] = ExportOnce(OneTest(n), 1, gdt, true);
            const IniDocument::Counters after = IniDocument::ProcessCounters();
            std::printf("%6d %-6s %10zu %18llu %18.2f\n", n, gdt ? "GDT" : "text", bytes.size(),
                        static_cast<unsigned long long>(after.Parses - before.Parses),
                        static_cast<double>(after.Lookups - before.Lookups) / n);
        }

    const int repetitions = tiny ? 1 : kRepetitions;
    const benchsupport::SizedCase cases[] = {{"text floor", [](int n) { Floor(n, false); }},
                                             {"text", [](int n) { ExportOnce(OneTest(n), 1, false); }},
                                             {"gdt floor", [](int n) { Floor(n, true); }},
                                             {"gdt", [](int n) { ExportOnce(OneTest(n), 1, true); }}};
    const auto medians =
        benchsupport::RunInterleaved(cases, counts, repetitions, 2e-3, benchsupport::Clock::Cpu);
    // Fresh: each run opens its file itself; held: the file is open elsewhere for the whole measurement. The
    // one-test and many-test runs take turns (the "size" is 1 for the one-test file, the tests for the
    // other).
    const int fileKinds[] = {1, sizes.tests};
    const auto pathOf = [&](int tests) { return tests == 1 ? OneTest(few) : gStudies["many"]; };
    const benchsupport::SizedCase fresh[] = {
        {"fresh", [&](int tests) { Held(pathOf(tests), tests, false); }}};
    const auto freshMedians = benchsupport::RunInterleaved(fresh, fileKinds, repetitions);
    std::map<int, double> heldMedians;
    for (const int tests : fileKinds) {
        const benchsupport::SizedCase held[] = {{"held", [&](int t) { Held(pathOf(t), t, true); }}};
        const int one[] = {tests};
        heldMedians[tests] = benchsupport::RunInterleaved(held, one, repetitions).at("held").at(tests);
        gHolder.reset();
    }

    std::printf("\n%6s %-10s %12s %14s %14s\n", "N", "run", "CPU ms", "us per reading", "ratio/floor");
    double worst = 0;
    for (const int n : counts)
        for (const char* format : {"text", "gdt"}) {
            const double floor = medians.at(std::string(format) + " floor").at(n);
            for (const std::string& name : {std::string(format) + " floor", std::string(format)}) {
                const double t = medians.at(name).at(n);
                std::printf("%6d %-10s %12.3f %14.3f %14.2f\n", n, name.c_str(), t * 1e3, t / n * 1e6,
                            t / floor);
            }
            worst = std::max(worst, medians.at(format).at(n) / floor);
        }
    const double freshRatio = freshMedians.at("fresh").at(sizes.tests) / freshMedians.at("fresh").at(1);
    const double heldRatio = heldMedians.at(sizes.tests) / heldMedians.at(1);
    std::printf(
        "N = %d: one-test file %.3f ms fresh, %.3f ms held; test %d of %d %.3f ms fresh, %.3f ms held\n", few,
        freshMedians.at("fresh").at(1) * 1e3, heldMedians.at(1) * 1e3, sizes.tests, sizes.tests,
        freshMedians.at("fresh").at(sizes.tests) * 1e3, heldMedians.at(sizes.tests) * 1e3);
    std::vector<benchsupport::Goal> goals{{"export_vs_floor_worst", worst, kFloorGoal}};
    goals.push_back(benchsupport::MarginalGrowth("text", "reading", counts, medians.at("text")));
    goals.push_back(benchsupport::MarginalGrowth("gdt", "reading", counts, medians.at("gdt")));
    const std::string many = "text_test" + std::to_string(sizes.tests) + "_vs_one_test_";
    goals.push_back({many + "fresh_N" + std::to_string(few), freshRatio, kManyGoal});
    goals.push_back({many + "held_N" + std::to_string(few), heldRatio, kManyGoal});
    gParses.clear();
    gOutputs.clear();
    gStudies.clear();
    gSettings.reset();
    SetResourceTextSource({});
    benchsupport::PrintGoals(goals);
    return 0;
}
