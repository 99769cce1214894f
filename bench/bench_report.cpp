// The whole report of one test against its number of readings: a study file written through the core with a
// test of N = 300 and one of N = 1560 readings (every 5 minutes, every tenth excluded, diary comments, the
// test's notes, three calipers) and a comparison test of one day; the format prints all ten pages, white
// coat and AASI on, laid out headless on Letter with the real fonts and the shipped language library. For
// each N the generation of the document and its rendering into a PDF are timed apart, the median of 5
// after one unmeasured run of each. Prints N, the pages, both medians, the time per page, the time per
// reading and the study-file lookups per reading of one generation, then the ratio (time per reading at
// 1560) / (time per reading at 300) of generation and PDF together: a report should grow like its readings
// (about 1 or below, the fixed pages weighing more at 300; per-row lookups that reread or rescan the test
// would give far more). Exits non-zero only when a report fails.
// `--tiny` runs N = 30 and 156 twice each, as a smoke run. Ends with:
//   GOAL report_time_per_reading_N1560_vs_N300: <value> (goal <= 1.5) met|missed
#include "core/ini/IniDocument.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "platform/ResourceLoader.h"
#include "report/ReportBuilder.h"
#include "report/StudyReportContext.h"
#include "report/document/PageSetup.h"
#include "report/pages/ReportPages.h"
#include "report/render/QtTextMetrics.h"
#include "report/render/RenderPDF.h"

#include "BenchSupport.h"
#include "report/pages/whole/WholeStudy.h"

#include <QApplication>

#include <array>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

constexpr int kRepetitions = 5;
constexpr double kRatioGoal = 1.5;
constexpr std::array<int, 2> kFullCounts = {300, 1560};
constexpr std::array<int, 2> kTinyCounts = {30, 156};

bool gFailed = false;

// One measured test: its context and builder, the document of its last generation and what one generation
// looked up.
struct Measured {
    std::unique_ptr<StudyReportContext> context;
    std::unique_ptr<TReportBuilder> builder;
    int pages = 0;
    uint64_t lookups = 0;
};

struct Run {
    std::string study;
    std::string pdf;
    TConfigFile* settings = nullptr;
    const TextMetrics* metrics = nullptr;
    TReportFormat format = wholereport::AllPages();
    std::map<int, int> testOf;  // N -> test number
    std::map<int, Measured> measured;
};
Run* gRun = nullptr;

void Generate(TReportBuilder& builder) {
    if (!builder.GenerateReport() || builder.Document() == nullptr)
        throw std::runtime_error("the report ended without a document");
}

// Made at its first use, outside the timing: the test opened, its statistics calculated, one report made.
Measured& MeasuredOf(int n) {
    Measured& m = gRun->measured[n];
    if (m.builder) return m;
    StudyReportOptions options;
    options.ComparisonTest = wholereport::kComparisonTest;
    options.CompareMode = cmBothStudies;
    m.context =
        std::make_unique<StudyReportContext>(gRun->study, gRun->testOf.at(n), *gRun->settings, options);
    m.builder = std::make_unique<TReportBuilder>(*m.context, *gRun->metrics, LetterPageSetup());
    m.builder->SetReportFormat(&gRun->format);
    m.builder->SetSections(ReportPages());
    Generate(*m.builder);
    IniDocument::ResetProcessCounters();
    Generate(*m.builder);
    m.lookups = IniDocument::ProcessCounters().Lookups;
    m.pages = m.builder->Document()->PageCount();
    return m;
}

void Fail(benchmark::State& state, const char* what, const std::exception& e) {
    std::fprintf(stderr, "%s failed: %s\n", what, e.what());
    gFailed = true;
    state.SkipWithError(what);
}

void Generation(benchmark::State& state, int n) {
    try {
        TReportBuilder& builder = *MeasuredOf(n).builder;
        for (auto _ : state) Generate(builder);
    } catch (const std::exception& e) {
        Fail(state, "generation", e);
    }
}

void Pdf(benchmark::State& state, int n) {
    try {
        const ReportDocument& document = *MeasuredOf(n).builder->Document();
        RenderPDF(document, gRun->pdf);  // the warm-up
        for (auto _ : state) RenderPDF(document, gRun->pdf);
    } catch (const std::exception& e) {
        Fail(state, "PDF", e);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool tiny = benchsupport::TakeTinyFlag(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto library = LoadResourceDLL(std::string(QUELVIN_PROGRAM_DIR) + "/uitext.dll");
    if (!library) {
        std::fprintf(stderr, "no language library in %s\n", QUELVIN_PROGRAM_DIR);
        return 1;
    }
    const auto scratch = benchsupport::MakeScratchFolder();
    const auto& counts = tiny ? kTinyCounts : kFullCounts;
    TConfigFile settings;
    const QtTextMetrics metrics;
    Run run;
    gRun = &run;
    run.study = scratch->file("whole.qvp");
    run.pdf = scratch->file("whole.pdf");
    run.settings = &settings;
    run.metrics = &metrics;
    try {
        settings.Open(scratch->file("quelcfg32.ini"));
        settings.SelectConfig("Default");
        wholereport::ApplySettings(settings);
        const std::vector<int> tests = wholereport::WriteStudy(run.study, {counts.begin(), counts.end()});
        for (std::size_t i = 0; i < counts.size(); ++i) run.testOf[counts[i]] = tests[i];
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the study could not be written: %s\n", e.what());
        return 1;
    }

    const std::pair<const char*, benchsupport::CountedBenchmark> benches[] = {{"generate", Generation},
                                                                              {"pdf", Pdf}};
    for (auto* bench : benchsupport::RegisterCounted(benches, counts, "N", tiny ? 2 : kRepetitions,
                                                     benchmark::kMillisecond))
        bench->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchsupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (gFailed) return 1;

    std::printf("%6s %6s %14s %10s %12s %16s %20s\n", "N", "pages", "generation ms", "PDF ms", "ms per page",
                "us per reading", "lookups per reading");
    std::vector<double> perReading;
    for (const int n : counts) {
        const auto generation = reporter.medians.find(benchsupport::CountedName("generate", "N", n));
        const auto pdf = reporter.medians.find(benchsupport::CountedName("pdf", "N", n));
        if (generation == reporter.medians.end() || pdf == reporter.medians.end()) return 1;
        const Measured& m = run.measured.at(n);
        const double total = generation->second + pdf->second;
        perReading.push_back(total / n);
        std::printf("%6d %6d %14.1f %10.1f %12.2f %16.1f %20.1f\n", n, m.pages, generation->second * 1e3,
                    pdf->second * 1e3, total * 1e3 / m.pages, perReading.back() * 1e6,
                    static_cast<double>(m.lookups) / n);
    }
    const double ratio = perReading.back() / perReading.front();
    std::printf("time per reading at %d / at %d = %.2f\n", counts.back(), counts.front(), ratio);

    run.measured.clear();
    const std::string name = "report_time_per_reading_N" + std::to_string(counts.back()) + "_vs_N" +
                             std::to_string(counts.front());
    const std::vector<benchsupport::Goal> goals{{name, ratio, kRatioGoal}};
    benchsupport::PrintGoals(goals);
    return 0;
}
