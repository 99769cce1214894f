#pragma once
// What the tests of the report's frame share: a folder with settings and a study file made through the core,
// the test language library (every report text marked «Tnnn»), a headless context, a builder measuring with
// fixed widths (every character 0.1 inch, lines 0.15 inch apart) on Letter paper, a status that records,
// and queries of the pages written.

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "platform/ResourceLoader.h"
#include "report/ReportBuilder.h"
#include "report/ReportStatus.h"
#include "report/StudyReportContext.h"
#include "report/document/ReportDocument.h"
#include "report/document/ReportWriter.h"
#include "report/document/TextMetrics.h"

#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace frametest {

using namespace quelvin;

inline constexpr double kChar = 0.1;
inline constexpr double kLine = 0.15;
inline constexpr double kTol = 1e-9;

// A text's token as the library holds it: «id» in Windows-1252.
inline std::string Tok(std::string_view id) {
    return "\xAB" + std::string(id) + "\xBB";
}

// Calls of the status, in order: "show 1" (abortable) or "show 0", "text <t>", "hide".
class RecordingStatus : public ReportStatus {
public:
    void Show(bool abortable, std::function<void()> onAbort) override {
        calls.push_back(abortable ? "show 1" : "show 0");
        abort = std::move(onAbort);
    }
    void SetText(const std::string& text) override { calls.push_back("text " + text); }
    void Hide() override {
        calls.push_back("hide");
        abort = nullptr;
    }
    std::vector<std::string> calls;
    std::function<void()> abort;
};

// A writer on a document of its own, for routines tried outside a run. With a builder, pages start as in a
// run: the margins applied before the first page, the builder's StartPage at every page.
struct LoosePage {
    explicit LoosePage(const TextMetrics& metrics, const PageSetup& setup = LetterPageSetup(),
                       TReportBuilder* builder = nullptr)
        : document(setup), writer(document, metrics) {
        writer.Reset();
        if (builder != nullptr) {
            builder->ApplyMargins(writer);
            writer.SetNewPageHandler([builder](ReportWriter& w) { builder->StartPage(w); });
        }
        writer.BeginDocument();
    }
    ReportDocument document;
    ReportWriter writer;
};

class FrameTest : public ::testing::Test {
protected:
    // The test language library: REPORT_TEST_LANG has one value for every file of a program, so that this
    // inline body is the same in all of them.
    FrameTest() : FrameTest(REPORT_TEST_LANG) {}
    // Another language library, named by the test file that uses it.
    explicit FrameTest(const std::string& languagePath) {
        language = LoadResourceDLL(languagePath);
        settings.Open(dir.file("quelcfg32.ini"));
        settings.SelectConfig("Default");
        studyPath = dir.file("study.qvp");
    }
    ~FrameTest() override {
        builder.reset();
        context.reset();
        TQuelvinProFile::SetFallbackPeriodStarts(fallback);
    }

    // Test `count` readings 20 minutes apart from 08:00 on June `day`, awake from 07 and asleep from 22,
    // with the patient "Ann Example", "ID-77"; returns its number.
    int AddTest(int count, int day = 3) {
        TQuelvinProFile file;
        file.Open(studyPath);
        testsupport::SaveDownload(file, studyPath, count,
                                  [day](int i) { return testsupport::VariedReading(i - 1, day, 20); });
        TQuelvinProPatientData patient = file.GetPatientData();
        patient.Name = "Ann Example";
        patient.ID = "ID-77";
        file.SetPatientData(patient);
        file.WriteFileCRC(0);
        return file.TestNumber();
    }

    // Sets the study's notes of test `test` through `edit`, then the file CRC.
    template <typename Edit>
    void EditTest(int test, Edit edit) {
        TQuelvinProFile file;
        file.Open(studyPath);
        file.SetTestNumber(test);
        auto batch = file.Batch();
        edit(file);
        file.WriteFileCRC(0);
    }

    StudyReportContext& MakeContext(int test, StudyReportOptions options = {}) {
        builder.reset();
        if (options.ProgramFolder.empty()) options.ProgramFolder = dir.path().string() + "/";
        context = std::make_unique<StudyReportContext>(studyPath, test, settings, options);
        return *context;
    }

    TReportBuilder& MakeBuilder(int test, StudyReportOptions options = {},
                                const PageSetup& setup = LetterPageSetup()) {
        MakeContext(test, std::move(options));
        builder = std::make_unique<TReportBuilder>(*context, metrics, setup);
        builder->SetStatus(&status);
        return *builder;
    }

    // The format that prints the given pages (1 to 10).
    static TReportFormat FormatWithPages(std::initializer_list<int> pages) {
        TReportFormat format;
        format.Name = "Test";
        for (int page : pages) format.PageFlags[static_cast<std::size_t>(page - 1)] = true;
        return format;
    }

    // Generates with the format and the section printers; the document afterwards.
    const ReportDocument& Generate(const TReportFormat& format, ReportSections sections = {}) {
        builder->SetReportFormat(&format);
        builder->SetSections(std::move(sections));
        EXPECT_TRUE(builder->GenerateReport());
        const ReportDocument* document = builder->Document();
        if (document == nullptr) throw std::runtime_error("no document");
        return *document;
    }

    // Items of one kind on a page.
    template <typename Item>
    static std::vector<Item> ItemsOf(const ReportDocument& document, int page) {
        std::vector<Item> items;
        for (const ReportItem& item : document.Items(page))
            if (const Item* it = std::get_if<Item>(&item)) items.push_back(*it);
        return items;
    }

    // The one text item of `page` containing `part`; fails the test unless there is exactly one.
    static TextItem OneText(const ReportDocument& document, int page, std::string_view part) {
        const std::vector<const TextItem*> found = document.FindTexts(page, part);
        EXPECT_EQ(found.size(), 1u) << "page " << page << ": " << part;
        return found.empty() ? TextItem{} : *found.front();
    }

    testsupport::TempDir dir;
    std::unique_ptr<TResourceDLL> language;
    TConfigFile settings;
    std::string studyPath;
    FixedWidthMetrics metrics{kChar, kLine};
    RecordingStatus status;
    std::unique_ptr<StudyReportContext> context;
    std::unique_ptr<TReportBuilder> builder;
    PeriodStarts fallback = TQuelvinProFile::FallbackPeriodStarts();
};

}  // namespace frametest
