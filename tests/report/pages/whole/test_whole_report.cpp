// The whole report of a reviewed study, every page chosen, laid out headless with the real fonts on Letter
// and written as a PDF: 300 readings every 5 minutes with every tenth excluded, a comparison test shown with
// both studies, three calipers, white coat and AASI on. What poppler's tools read back must agree with the
// document and its section list: the page count, each footer, each section's heading on the page its list
// entry names, and the pictures of each page with the resolution they were drawn at.
#include "FrameFixture.h"
#include "report/pages/ReportPages.h"
#include "report/render/QtTextMetrics.h"
#include "report/render/RenderPDF.h"

#include "report/pages/whole/WholePdf.h"
#include "report/pages/whole/WholeStudy.h"
#include "support/QtApp.h"

#include <QImage>

#include <algorithm>
#include <map>

namespace frametest {
namespace {

constexpr int kReadings = 300;

// The report is made once for the whole suite: the tests read the same document and PDF.
class WholeReport : public ::testing::Test {
protected:
    struct Shared {
        testsupport::TempDir dir;
        std::unique_ptr<TResourceDLL> language;
        TConfigFile settings;
        QtTextMetrics metrics;
        std::unique_ptr<StudyReportContext> context;
        std::unique_ptr<TReportBuilder> builder;
        TReportFormat format = wholereport::AllPages();
        std::string pdf;
        PeriodStarts fallback = TQuelvinProFile::FallbackPeriodStarts();
        ~Shared() {
            builder.reset();
            context.reset();
            TQuelvinProFile::SetFallbackPeriodStarts(fallback);
        }
    };

    static void SetUpTestSuite() {
        testsupport::EnsureQtApp();
        shared = new Shared;
        Shared& s = *shared;
        s.language = LoadResourceDLL(REPORT_TEST_LANG);
        s.settings.Open(s.dir.file("quelcfg32.ini"));
        s.settings.SelectConfig("Default");
        wholereport::ApplySettings(s.settings);
        const std::string study = s.dir.file("study.qvp");
        const int test = wholereport::WriteStudy(study, {kReadings}).front();
        StudyReportOptions options;
        options.ComparisonTest = wholereport::kComparisonTest;
        options.CompareMode = cmBothStudies;
        options.ProgramFolder = s.dir.path().string() + "/";
        s.context = std::make_unique<StudyReportContext>(study, test, s.settings, options);
        s.builder = std::make_unique<TReportBuilder>(*s.context, s.metrics, LetterPageSetup());
        s.builder->SetReportFormat(&s.format);
        s.builder->SetSections(ReportPages());
        if (!s.builder->GenerateReport() || s.builder->Document() == nullptr) return;
        s.pdf = s.dir.file("whole.pdf");
        RenderPDF(*s.builder->Document(), s.pdf);
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(shared->pdf.empty()) << "the report was not generated"; }

    static const ReportDocument& Document() { return *shared->builder->Document(); }
    static const std::vector<ReportSectionEntry>& Sections() { return shared->builder->SectionList(); }
    // The first page of the section of `item`; 0 when it is not listed.
    static int PageOf(int item) {
        for (const ReportSectionEntry& entry : Sections())
            if (entry.Item == item) return entry.Page;
        return 0;
    }

    static Shared* shared;
};
WholeReport::Shared* WholeReport::shared = nullptr;

TEST_F(WholeReport, EverySectionIsListedOnceInPrintOrder) {
    // Flags 4 and 5 together make one graph page, listed as the readings graph.
    std::vector<int> items;
    for (const ReportSectionEntry& entry : Sections()) items.push_back(entry.Item);
    EXPECT_EQ(items, (std::vector<int>{rsSummary, rsPatientInfo, rsStatistics, rsCalipers, rsReadingsGraph,
                                       rsHourlyAverages, rsComparison, rsHistograms, rsMonitorConfig}));
    int previous = 0;
    for (const ReportSectionEntry& entry : Sections()) {
        EXPECT_GT(entry.Page, previous) << "item " << entry.Item;
        previous = entry.Page;
    }
    EXPECT_EQ(Sections().front().Page, 1);
}

TEST_F(WholeReport, ThePdfTheDocumentAndEveryFooterCountTheSamePages) {
    const int pages = Document().PageCount();
    EXPECT_EQ(testsupport::PdfInfo(shared->pdf, "Pages"), std::to_string(pages));
    const std::vector<std::string> texts = wholereport::PageTexts(shared->pdf);
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(pages));
    for (int page = 1; page <= pages; ++page) {
        const wholereport::Footer footer = wholereport::FooterOf(texts[static_cast<std::size_t>(page - 1)]);
        EXPECT_EQ(footer.Page, page);
        EXPECT_EQ(footer.Count, pages) << "page " << page;
    }
}

TEST_F(WholeReport, EachHeadingIsOnThePageItsEntryNames) {
    const std::vector<std::string> texts = wholereport::PageTexts(shared->pdf);
    for (const auto& [item, token] : wholereport::HeadingTokens()) {
        SCOPED_TRACE(token);
        const int page = PageOf(item);
        ASSERT_GT(page, 0) << "item " << item << " is not listed";
        ASSERT_LE(page, static_cast<int>(texts.size()));
        EXPECT_NE(texts[static_cast<std::size_t>(page - 1)].find(token), std::string::npos)
            << "page " << page << ":\n"
            << texts[static_cast<std::size_t>(page - 1)];
        // A heading that opens its section is on no page before it.
        for (int before = 1; before < page; ++before)
            EXPECT_EQ(texts[static_cast<std::size_t>(before - 1)].find(token), std::string::npos)
                << "page " << before;
    }
}

TEST_F(WholeReport, EachGraphPageHoldsItsPicturesAt96Ppi) {
    const ResourceBytes logoBytes = shared->language->BitmapBytes("bmpReportLogo");
    const QImage logo = QImage::fromData(logoBytes.data(), static_cast<int>(logoBytes.size()));
    ASSERT_FALSE(logo.isNull());
    const std::vector<wholereport::PdfImage> images = wholereport::Images(shared->pdf);
    const std::map<int, std::size_t> pictures = {{PageOf(rsSummary), 1},
                                                 {PageOf(rsReadingsGraph), 1},
                                                 {PageOf(rsHourlyAverages), 1},
                                                 {PageOf(rsComparison), 1},
                                                 {PageOf(rsHistograms), 8}};
    ASSERT_EQ(pictures.size(), 5u) << "two graph sections share a first page";
    for (int page = 1; page <= Document().PageCount(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        std::vector<wholereport::PdfImage> on = wholereport::ImagesOn(images, page);
        // The header's logo on every page, at its own size.
        const auto isLogo = [&](const wholereport::PdfImage& image) {
            return image.Width == logo.width() && image.Height == logo.height();
        };
        EXPECT_EQ(std::count_if(on.begin(), on.end(), isLogo), 1);
        const auto it = pictures.find(page);
        EXPECT_EQ(on.size(), 1 + (it == pictures.end() ? 0 : it->second));
        for (const wholereport::PdfImage& image : on)
            EXPECT_EQ(image.XPpi, 96) << image.Width << " x " << image.Height;
    }
}

}  // namespace
}  // namespace frametest
