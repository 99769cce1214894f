// The frame of every report page: margins by the printer's border, the header with its title lines and
// logos, the patient line, the footer, and the report format the header takes its titles from.

#include "FrameFixture.h"

#include "core/runtime/Log.h"
#include "core/text/Format.h"
#include "report/TextBlocks.h"

#include <QImage>

#include <fstream>

namespace frametest {
namespace {

// Letter without border: margins 0.5, 0.5, 0.5 and 1 inch.
constexpr double kSectionLeft = 0.5;
constexpr double kSectionRight = 8.0;
constexpr double kSectionBottom = 10.0;
constexpr double kCentre = 4.25;
constexpr double kLeftText = kSectionLeft + kChar;
constexpr double kRightText = kSectionRight - kChar;
// Home: the section top plus the ascent (0.8 of a line).
constexpr double kHeaderTop = 0.5 + 0.8 * kLine;

void WritePicture(const std::string& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0x336699);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

TEST_F(FrameTest, MarginsAreThePrintersBorderAtLeastTheMinimum) {
    AddTest(3);
    TReportBuilder& b = MakeBuilder(1);
    const struct {
        PageSetup setup;
        double left, top, right, bottom;
    } cases[] = {
        {{8.5, 11, 0, 0, 0, 0}, 0.5, 0.5, 0.5, 1.0},
        {{8.5, 11, 0.25, 0.6, 0.7, 0.3}, 0.5, 0.6, 0.7, 1.0},
        {{8.27, 11.69, 0.5, 0.5, 0.5, 1.0}, 0.5, 0.5, 0.5, 1.0},
        {{8.5, 11, 1.2, 0.1, 0.1, 1.5}, 1.2, 0.5, 0.5, 1.5},
    };
    for (const auto& c : cases) {
        LoosePage page(metrics, c.setup);
        b.ApplyMargins(page.writer);
        EXPECT_NEAR(page.writer.MarginLeft(), c.left, kTol);
        EXPECT_NEAR(page.writer.MarginTop(), c.top, kTol);
        EXPECT_NEAR(page.writer.MarginRight(), c.right, kTol);
        EXPECT_NEAR(page.writer.MarginBottom(), c.bottom, kTol);
        EXPECT_NEAR(b.Page.CentrePos, c.left + (c.setup.PaperWidth - c.left - c.right) / 2, kTol);
    }
}

// Without logos the box holds the title and the format's title lines, trimmed, as a centred memo.
TEST_F(FrameTest, HeaderBoxHoldsTheTitleAndTheFormatsTitleLines) {
    AddTest(3);
    TReportBuilder& b = MakeBuilder(1);
    const struct {
        std::array<std::string, 5> titles;
        std::vector<std::string> memo;
    } cases[] = {
        {{"", "  ", "", "\t", ""}, {}},
        {{"  D1  ", "", "", "", ""}, {"D1"}},
        {{"", "Line two", "", "Line four ", ""}, {"Line two", "", "Line four"}},
    };
    for (const auto& c : cases) {
        TReportFormat format;
        format.Titles = c.titles;
        b.SetReportFormat(&format);
        LoosePage page(metrics);
        b.StartPage(page.writer);
        const ReportDocument& d = page.document;

        const TextItem title = OneText(d, 1, Tok("T232"));
        EXPECT_NEAR(title.X, kCentre, kTol);
        EXPECT_NEAR(title.Y, kHeaderTop, kTol);
        EXPECT_EQ(title.Font, (ReportFont{"Arial", 12, true, false}));

        // The memo's lines follow the title line by line, centred in the section.
        double y = kHeaderTop;
        for (const std::string& line : c.memo) {
            y += kLine;
            if (line.empty()) continue;
            const TextItem item = OneText(d, 1, line);
            EXPECT_NEAR(item.Y, y, kTol) << line;
            EXPECT_EQ(item.Align, TextAlign::Center);
            EXPECT_NEAR(item.X, kCentre, kTol);
        }
        const double headerBottom = kHeaderTop + static_cast<double>(c.memo.size()) * kLine;
        const std::vector<RectItem> boxes = ItemsOf<RectItem>(d, 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NEAR(boxes[0].Rect.Left, kSectionLeft, kTol);
        EXPECT_NEAR(boxes[0].Rect.Right, kSectionRight, kTol);
        EXPECT_NEAR(boxes[0].Rect.Top, kHeaderTop - 0.75 * kLine, kTol);
        EXPECT_NEAR(boxes[0].Rect.Bottom, headerBottom + 0.2 * kLine, kTol);
        EXPECT_FALSE(boxes[0].Brush.Solid);
        // Two lines below the header the patient line; the body starts on the line after it.
        EXPECT_NEAR(OneText(d, 1, Tok("T234")).Y, headerBottom + 2 * kLine, kTol);
        EXPECT_NEAR(b.Page.BodyTop, headerBottom + 3 * kLine, kTol);
    }
}

// The library's logo (64 x 72 pixels: 0.75 inch tall) at the left, a custom one at the right; the taller
// of the two sets the header's height.
TEST_F(FrameTest, LogosAtTheScreensSizeAndTheTallerSetsTheHeader) {
    AddTest(3);
    const struct {
        int width, height;  // custom logo, 0: none
        double headerHeight;
    } cases[] = {{0, 0, 0.75}, {96, 144, 1.5}, {96, 48, 0.75}};
    for (const auto& c : cases) {
        const std::string logo = dir.file("report_logo.bmp");
        std::filesystem::remove(logo);
        if (c.width > 0) WritePicture(logo, c.width, c.height);
        MakeBuilder(1);
        const ReportDocument& d = Generate(FormatWithPages({}));

        const std::vector<ImageItem> images = ItemsOf<ImageItem>(d, 1);
        ASSERT_EQ(images.size(), c.width > 0 ? 2u : 1u);
        const ReportRect library = images[0].Target;
        EXPECT_NEAR(library.Left, kSectionLeft + 0.08, kTol);
        EXPECT_NEAR(library.Width(), 64.0 / 96, kTol);
        EXPECT_NEAR(library.Height(), 0.75, kTol);
        EXPECT_NEAR(library.Top, kHeaderTop, kTol);  // placed before a custom logo can enlarge the header
        if (c.width > 0) {
            const ReportRect custom = images[1].Target;
            EXPECT_NEAR(custom.Right, kSectionRight, kTol);
            EXPECT_NEAR(custom.Width(), c.width / 96.0, kTol);
            EXPECT_NEAR(custom.Height(), c.height / 96.0, kTol);
            // Centred between the header's top and bottom baselines.
            EXPECT_NEAR(custom.Top - kHeaderTop, (c.headerHeight - custom.Height()) / 2, kTol);
            EXPECT_EQ(images[1].Ppi, 96);
        }
        const RectItem box = ItemsOf<RectItem>(d, 1).front();
        EXPECT_NEAR(box.Rect.Bottom - 0.2 * kLine - (box.Rect.Top + 0.75 * kLine), c.headerHeight, kTol)
            << c.height;
    }
}

TEST_F(FrameTest, ACustomLogoThatIsNoPictureIsLeftOutWithOneLogLine) {
    AddTest(3);
    dir.write("report_logo.bmp", "BM this is not a picture");
    TLog log(dir.file("quellog.txt"));
    InstallProgramLog(&log);
    MakeBuilder(1);
    const ReportDocument& d = Generate(FormatWithPages({}));
    InstallProgramLog(nullptr);

    EXPECT_EQ(ItemsOf<ImageItem>(d, 1).size(), 1u);  // the library's logo only
    std::ifstream in(dir.file("quellog.txt"));
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("report_logo.bmp") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

// Name at the left, ID centred, study date right-aligned; the footer below the section bottom on every
// page, with the page number out of the page count.
TEST_F(FrameTest, PatientLineAndFooterOnEveryPage) {
    AddTest(3);
    MakeBuilder(1);
    ReportSections sections;
    sections[rsSummary] = [](TReportBuilder& b, ReportWriter& w) {
        b.StartSection(w);
        for (int i = 0; i < 70; ++i) {
            if (w.YPos() > b.Page.SectionBottom) b.ContinueOnNewPage(w);
            w.Println("line");
        }
    };
    sections[rsStatistics] = [](TReportBuilder& b, ReportWriter& w) { b.StartSection(w); };
    const ReportDocument& d = Generate(FormatWithPages({1, 3}), sections);
    ASSERT_EQ(d.PageCount(), 3);

    const std::string date = FormatDateTime("yyyy-mm-dd hh:nn", context->Study().GetTestBeginDate());
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const TextItem name = OneText(d, page, Tok("T234"));
        EXPECT_TRUE(name.Font.Bold);
        EXPECT_NEAR(name.X, kLeftText, kTol);
        const TextItem nameValue = OneText(d, page, "Ann Example");
        EXPECT_FALSE(nameValue.Font.Bold);
        EXPECT_NEAR(nameValue.X, kLeftText + 6 * kChar, kTol);  // straight after the label

        // "«T235»ID-77" centred on the section's middle.
        const TextItem id = OneText(d, page, Tok("T235"));
        EXPECT_NEAR(id.X, kCentre - 11 * kChar / 2, kTol);
        EXPECT_NEAR(OneText(d, page, "ID-77").X, id.X + 6 * kChar, kTol);

        const TextItem dateValue = OneText(d, page, date);
        EXPECT_EQ(dateValue.Align, TextAlign::Right);
        EXPECT_NEAR(dateValue.X, kRightText, kTol);
        const TextItem dateLabel = OneText(d, page, Tok("T236"));
        EXPECT_EQ(dateLabel.Align, TextAlign::Right);
        EXPECT_NEAR(dateLabel.X, kRightText - static_cast<double>(date.size()) * kChar, kTol);

        const TextItem model = OneText(d, page, Tok("T237 " + Tok("T383")));
        const TextItem centre = OneText(d, page, Tok("T442"));
        const TextItem number = OneText(d, page, Tok("T238 " + std::to_string(page) + " 3"));
        for (const TextItem& footer : {model, centre, number}) {
            EXPECT_GT(footer.Y, kSectionBottom);
            EXPECT_EQ(footer.Font, (ReportFont{"Arial", 8, false, false}));
        }
        EXPECT_NEAR(model.X, kLeftText, kTol);
        EXPECT_NEAR(centre.X, kCentre, kTol);
        EXPECT_EQ(centre.Align, TextAlign::Center);
        EXPECT_NEAR(number.X, kRightText, kTol);
        EXPECT_EQ(number.Align, TextAlign::Right);
    }
    // The body lines stay above the section bottom.
    for (int page = 1; page <= 3; ++page)
        for (const TextItem* line : d.FindTexts(page, "line")) EXPECT_LE(line->Y, kSectionBottom + kLine);
}

// The header's titles and the summary type come from the run's format, never from another one named in
// the settings.
TEST_F(FrameTest, EveryFieldComesFromTheActiveFormat) {
    AddTest(3);
    TReportFormat standard = FormatWithPages({2});
    standard.Titles[0] = "D1";
    standard.SummaryType = 0;
    ASSERT_TRUE(settings.WriteReportFormat("Default", standard));
    settings.SetReportFormat("Default");
    TReportFormat weekly = FormatWithPages({2});
    weekly.Name = "Weekly";
    weekly.Titles[0] = "W1";
    weekly.SummaryType = 4;

    TReportBuilder& b = MakeBuilder(1);
    ReportSections sections;
    sections[rsPatientInfo] = [](TReportBuilder& rb, ReportWriter& w) {
        rb.StartSection(w);
        rb.PrintBlocks(w, SummaryTypeBlocks(rb.ActiveReportFormat().SummaryType).PatientPage);
    };
    b.SetSections(sections);

    // Without a format given, the one the settings name.
    b.SetReportFormat(nullptr);
    EXPECT_EQ(b.ActiveReportFormat().Titles[0], "D1");

    const ReportDocument& d = Generate(weekly, sections);
    EXPECT_EQ(d.FindTexts(1, "W1").size(), 1u);
    EXPECT_TRUE(d.FindTexts(1, "D1").empty());
    // Type 4: comments, then the interpretation.
    const TextItem comments = OneText(d, 1, Tok("T250"));
    const TextItem interpretation = OneText(d, 1, Tok("T329"));
    EXPECT_LT(comments.Y, interpretation.Y);
    EXPECT_TRUE(d.FindTexts(1, Tok("T252")).empty());
    EXPECT_TRUE(d.FindTexts(1, Tok("T251")).empty());
}

}  // namespace
}  // namespace frametest
