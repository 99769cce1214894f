// The export run (ExportRun::ExportAll: open the study, build the output in memory, write it whole) for one
// test of N = 300 and of N = 1560 readings (a reading every 5 minutes, every tenth excluded, each with a
// comment), as text with every block on and as GDT with the summary; and test 50 of a file of 50 tests of
// 300 readings against the one-test file, both held open elsewhere as the program holds the study it shows
// (a run that opens its file afresh parses the whole file once, longer for a file of 50 tests; that ratio is
// printed too). Prints, per N, the output's bytes, the time per reading, and the ini engine's parses and
// lookups per reading of one run; the study file should be parsed once per run and the work should grow like
// the readings. `--tiny` runs N = 20 and 60 (5 tests) once each, as a smoke run.
// Ends with:
//   GOAL text_per_reading_N1560_vs_N300: <value> (goal <= 1.5) met|missed
//   GOAL gdt_per_reading_N1560_vs_N300: <value> (goal <= 1.5) met|missed
//   GOAL text_test50_vs_one_test_N300: <value> (goal <= 1.5) met|missed
#include "clinic/export/ExportRun.h"
#include "core/ini/IniDocument.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"

#include "BenchSupport.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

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
    int small, large, tests;
};
constexpr Sizes kFull{300, 1560, 50};
constexpr Sizes kTiny{20, 60, 5};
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
            TBPRec r = testsupport::VariedReading(i, 1, 5);
            r.Status = i % 10 == 0 ? bpsExcluded : bpsValid;
            list.push_back(r);
        }
        testsupport::WriteReadings(file, list);
        for (int i = 1; i <= readings; ++i)
            file.SetReadingComment(i, "Comment on reading " + std::to_string(i));
        file.SetTestBeginDate(testsupport::TimeOf(list.front()));
        file.SetTestEndDate(testsupport::TimeOf(list.back()));
    }
    return path;
}

// One run over `path`'s test `test`; returns the output's size and removes it again.
std::uintmax_t ExportOnce(const std::string& path, int32_t test, bool gdt) {
    ExportRun run(*gSettings, nullptr);
    run.LoadOptions();
    const std::string out = gFolder + "/out";
    if (!run.ExportAll({{path, test}}, gdt, out).empty() || run.Written().size() != 1) {
        std::fprintf(stderr, "the export of %s failed\n", path.c_str());
        std::exit(1);
    }
    const std::uintmax_t size = std::filesystem::file_size(run.Written().front());
    std::filesystem::remove(run.Written().front());
    return size;
}

void Measure(benchmark::State& state, const std::string& path, int32_t test, bool gdt) {
    for (auto _ : state) benchmark::DoNotOptimize(ExportOnce(path, test, gdt));
}

void BM_Text(benchmark::State& state, int n) {
    Measure(state, gStudies["one" + std::to_string(n)], 1, false);
}
void BM_Gdt(benchmark::State& state, int n) {
    Measure(state, gStudies["one" + std::to_string(n)], 1, true);
}
int gTests = 0;
void BM_TextLastOfMany(benchmark::State& state, int) {
    Measure(state, gStudies["many"], gTests, false);
}
// The same with the study held open elsewhere, as the program holds the study it shows: the run then shares
// its parsed document and the cost is the export's alone.
void MeasureHeld(benchmark::State& state, const std::string& path, int32_t test) {
    TQuelvinProFile holder;
    holder.Open(path);
    Measure(state, path, test, false);
}
void BM_TextHeld(benchmark::State& state, int n) {
    MeasureHeld(state, gStudies["one" + std::to_string(n)], 1);
}
void BM_TextLastOfManyHeld(benchmark::State& state, int) {
    MeasureHeld(state, gStudies["many"], gTests);
}

std::string Name(const char* what, int n) {
    return benchsupport::CountedName(what, "N", n);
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

    const int counts[] = {sizes.small, sizes.large};
    for (const int n : counts) gStudies["one" + std::to_string(n)] = Study("one" + std::to_string(n), 1, n);
    gStudies["many"] = Study("many", sizes.tests, sizes.small);
    gTests = sizes.tests;

    // One run of each, for the sizes and the ini engine's work.
    std::printf("%6s %-6s %10s %18s %18s\n", "N", "format", "bytes", "parses per run", "lookups/reading");
    for (const int n : counts)
        for (const bool gdt : {false, true}) {
            const IniDocument::Counters before = IniDocument::ProcessCounters();
            const std::uintmax_t bytes = ExportOnce(gStudies["one" + std::to_string(n)], 1, gdt);
            const IniDocument::Counters after = IniDocument::ProcessCounters();
            std::printf("%6d %-6s %10ju %18llu %18.2f\n", n, gdt ? "GDT" : "text", bytes,
                        static_cast<unsigned long long>(after.Parses - before.Parses),
                        static_cast<double>(after.Lookups - before.Lookups) / n);
        }

    const std::pair<const char*, benchsupport::CountedBenchmark> benches[] = {{"text", &BM_Text},
                                                                              {"gdt", &BM_Gdt}};
    const std::pair<const char*, benchsupport::CountedBenchmark> many[] = {
        {"text_last_of_many", &BM_TextLastOfMany},
        {"text_held", &BM_TextHeld},
        {"text_last_of_many_held", &BM_TextLastOfManyHeld}};
    const int manyCounts[] = {sizes.small};
    const int repetitions = tiny ? 2 : kRepetitions;
    std::vector<benchmark::internal::Benchmark*> registered =
        benchsupport::RegisterCounted(benches, counts, "N", repetitions, benchmark::kMillisecond);
    for (auto* bench :
         benchsupport::RegisterCounted(many, manyCounts, "N", repetitions, benchmark::kMillisecond))
        registered.push_back(bench);
    if (tiny)
        for (auto* bench : registered) bench->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchsupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::map<std::string, double>& medians = reporter.medians;

    std::printf("\n%6s %-22s %14s\n", "N", "run", "us per reading");
    for (const int n : counts)
        for (const char* what : {"text", "gdt"})
            std::printf("%6d %-22s %14.3f\n", n, what, medians[Name(what, n)] / n * 1e6);
    for (const char* what : {"text_last_of_many", "text_held", "text_last_of_many_held"})
        std::printf("%6d %-22s %14.3f\n", sizes.small, what,
                    medians[Name(what, sizes.small)] / sizes.small * 1e6);

    const auto perReadingRatio = [&](const char* what) {
        const double small = medians[Name(what, sizes.small)] / sizes.small;
        const double large = medians[Name(what, sizes.large)] / sizes.large;
        return small > 0 ? large / small : 0;
    };
    const double one = medians[Name("text", sizes.small)];
    const double last = medians[Name("text_last_of_many", sizes.small)];
    const double oneHeld = medians[Name("text_held", sizes.small)];
    const double lastHeld = medians[Name("text_last_of_many_held", sizes.small)];
    if (one <= 0 || last <= 0 || oneHeld <= 0 || lastHeld <= 0) {
        std::fprintf(stderr, "no measurement\n");
        return 1;
    }
    // Opened afresh, a run parses its whole file once, and a file of many tests takes longer to parse.
    std::printf("test %d of %d vs a one-test file, each run parsing its file: %.2f\n", sizes.tests,
                sizes.tests, last / one);
    gStudies.clear();
    gSettings.reset();
    SetResourceTextSource({});
    const std::string sizesText = "_N" + std::to_string(sizes.large) + "_vs_N" + std::to_string(sizes.small);
    const benchsupport::Goal goals[] = {
        {"text_per_reading" + sizesText, perReadingRatio("text"), 1.5},
        {"gdt_per_reading" + sizesText, perReadingRatio("gdt"), 1.5},
        {"text_test" + std::to_string(sizes.tests) + "_vs_one_test_N" + std::to_string(sizes.small),
         lastHeld / oneHeld, 1.5}};
    benchsupport::PrintGoals(goals);
    return 0;
}
