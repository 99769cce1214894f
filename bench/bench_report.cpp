// The whole report of one test against its number of readings: a study file written through the core with
// tests of N = 300, 1560 (the most a clinical test holds), 3120 and 6240 readings (every 5 minutes, every
// tenth excluded, diary comments, the test's notes, three calipers) and a comparison test of one day; the
// format prints all ten pages, white coat and AASI on, laid out headless on Letter with the real fonts and
// the shipped language library. For each N the generation of the document and its rendering into a PDF are
// timed apart, with the PDF's floor: QPdfWriter writing the same number of pages of text (60 lines each) and
// one picture, into the same atomic write; the sizes take turns in each of 5 repetitions, each (case, N)
// after one unmeasured run. Prints N, the pages, the medians, the time per page and per reading, the
// study-file lookups per reading of one generation, and the marginal cost per reading and per page between
// successive sizes. Goals: the generation at most the PDF's own rendering time at every N, and for the
// generation and the PDF, per reading and per page, the last marginal cost at most 1.3 times the first.
// Exits non-zero only when a report fails. `--tiny` runs N = 30, 80 and 156 once each, as a smoke run.
// Ends with:
//   GOAL generation_vs_pdf_worst: <value> (goal <= 1) met|missed
//   GOAL generation_per_reading_marginal_3120_6240_vs_300_1560: <value> (goal <= 1.3) met|missed
//   GOAL pdf_per_reading_marginal_3120_6240_vs_300_1560: <value> (goal <= 1.3) met|missed
//   GOAL generation_per_page_marginal_<pages>_vs_<pages>: <value> (goal <= 1.3) met|missed
//   GOAL pdf_per_page_marginal_<pages>_vs_<pages>: <value> (goal <= 1.3) met|missed
#include "core/ini/AtomicFile.h"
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
#include "report/render/ReportPageSize.h"

#include "BenchSupport.h"
#include "report/pages/whole/WholeStudy.h"

#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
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
constexpr double kGenerationGoal = 1;  // at most the PDF's own rendering time
const std::vector<int> kFullCounts = {300, 1560, 3120, 6240};
const std::vector<int> kTinyCounts = {30, 80, 156};
constexpr int kFloorLines = 60;         // lines of text on each page of the PDF's floor
constexpr int kFloorResolution = 1200;  // as the report's PDF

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

// The PDF's floor: `pages` pages of text and one picture written by QPdfWriter on the report's paper, then
// the same atomic write of the bytes as the report's PDF.
void PdfFloor(int pages, const QImage& picture, const std::string& path) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kFloorResolution);
        writer.setPageSize(ReportPageSize(LetterPageSetup()));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        const int lineHeight = writer.height() / (kFloorLines + 4);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1) writer.newPage();
            if (page == 1) painter.drawImage(QRect(0, 0, writer.width() / 2, writer.height() / 4), picture);
            for (int line = 0; line < kFloorLines; ++line)
                painter.drawText(
                    writer.width() / 20, (line + 2) * lineHeight,
                    QStringLiteral("%1  %2/%3 mmHg  HR %4  06/%5/2005 08:%6  Diary entry of line %7")
                        .arg(page * kFloorLines + line)
                        .arg(110 + line % 40)
                        .arg(70 + line % 25)
                        .arg(60 + line % 30)
                        .arg(1 + page % 28)
                        .arg(line % 60, 2, 10, QLatin1Char('0'))
                        .arg(line));
        }
        painter.end();
    }
    WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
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
        const std::vector<int> tests = wholereport::WriteStudy(run.study, counts);
        for (std::size_t i = 0; i < counts.size(); ++i) run.testOf[counts[i]] = tests[i];
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the study could not be written: %s\n", e.what());
        return 1;
    }

    QImage picture(800, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter paint(&picture);
        for (int x = 0; x < 800; x += 4)
            paint.drawLine(x, 150 + (x * 7) % 120 - 60, x + 4, 150 + ((x + 4) * 7) % 120 - 60);
    }
    const std::string floorPdf = scratch->file("floor.pdf");
    const benchsupport::SizedCase cases[] = {
        {"generation", [](int n) { Generate(*MeasuredOf(n).builder); }},
        {"pdf", [&](int n) { RenderPDF(*MeasuredOf(n).builder->Document(), run.pdf); }},
        {"pdf_floor", [&](int n) { PdfFloor(MeasuredOf(n).pages, picture, floorPdf); }}};
    benchsupport::SizedMedians medians;
    try {
        for (const int n : counts) MeasuredOf(n);  // made before any timing
        medians = benchsupport::RunInterleaved(cases, counts, tiny ? 1 : kRepetitions);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the report failed: %s\n", e.what());
        return 1;
    }

    std::printf("%6s %6s %14s %10s %14s %14s %14s %20s\n", "N", "pages", "generation ms", "PDF ms",
                "PDF floor ms", "ms per page", "us per reading", "lookups per reading");
    double worst = 0;
    std::map<int, double> generationByPages, pdfByPages;
    std::vector<int> pages;
    for (const int n : counts) {
        const double generation = medians.at("generation").at(n);
        const double pdf = medians.at("pdf").at(n);
        const Measured& m = run.measured.at(n);
        const double total = generation + pdf;
        worst = std::max(worst, generation / pdf);
        pages.push_back(m.pages);
        generationByPages[m.pages] = generation;
        pdfByPages[m.pages] = pdf;
        std::printf("%6d %6d %14.1f %10.1f %14.1f %14.2f %14.1f %20.1f\n", n, m.pages, generation * 1e3,
                    pdf * 1e3, medians.at("pdf_floor").at(n) * 1e3, total * 1e3 / m.pages, total / n * 1e6,
                    static_cast<double>(m.lookups) / n);
        std::printf("%6d PDF / its floor: %.2f, generation / PDF: %.2f\n", n,
                    pdf / medians.at("pdf_floor").at(n), generation / pdf);
    }
    std::vector<benchsupport::Goal> goals{{"generation_vs_pdf_worst", worst, kGenerationGoal}};
    goals.push_back(
        benchsupport::MarginalGrowth("generation_per_reading", "reading", counts, medians.at("generation")));
    goals.push_back(benchsupport::MarginalGrowth("pdf_per_reading", "reading", counts, medians.at("pdf")));
    goals.push_back(benchsupport::MarginalGrowth("generation_per_page", "page", pages, generationByPages));
    goals.push_back(benchsupport::MarginalGrowth("pdf_per_page", "page", pages, pdfByPages));
    run.measured.clear();
    benchsupport::PrintGoals(goals);
    return 0;
}
