// The page header laid out with the real fonts the PDF and the printer use: the fake metrics give every font
// one line height, so only real ones show whether the 12-point bold title stays inside its box.
#include "FrameFixture.h"
#include "report/render/QtTextMetrics.h"

#include <QFontMetricsF>
#include <QGuiApplication>

namespace frametest {
namespace {

// The real fonts need a GUI application, here on the offscreen platform, for the test's length.
struct RealFonts {
    bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char arg0[5] = "test";
    char* argv[2] = {arg0, nullptr};
    QGuiApplication app{argc, argv};
};

TEST_F(FrameTest, TheHeaderBoxClearsTheTitlesCapitalsInRealFonts) {
    const RealFonts fonts;

    AddTest(3);
    MakeContext(1);
    QtTextMetrics real;
    builder = std::make_unique<TReportBuilder>(*context, real, LetterPageSetup());
    builder->SetStatus(&status);
    TReportFormat format = FormatWithPages({2});
    format.Titles[0] = "Ambulatory report";
    const ReportDocument& d = Generate(format);

    const TextItem title = OneText(d, 1, Tok("T232"));
    QFont font = ToQFont(title.Font);
    font.setPixelSize(1000);
    const double capHeight = QFontMetricsF(font).capHeight() / 1000 * title.Font.Size / 72;
    const std::vector<RectItem> boxes = ItemsOf<RectItem>(d, 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_LT(boxes.front().Rect.Top, title.Y - capHeight);
}

// A boxed block starts its box 0.75 body lines above its first line, right under its heading: the heading's
// line must be the heading's height, or the box's top runs through the 12-point heading's descenders.
TEST_F(FrameTest, ABoxUnderAHeadingClearsTheHeadingInRealFonts) {
    const RealFonts fonts;

    AddTest(3);
    MakeContext(1);
    QtTextMetrics real;
    builder = std::make_unique<TReportBuilder>(*context, real, LetterPageSetup());
    LoosePage page(real, LetterPageSetup(), builder.get());
    builder->StartSection(page.writer);
    const double top = builder->PrintHeading(page.writer, "Accepted Readings");
    builder->DrawBox(page.writer, page.writer.SectionLeft(), top, page.writer.SectionRight(), top);

    const TextItem heading = OneText(page.document, 1, "Accepted Readings");
    EXPECT_TRUE(heading.Font.Bold);
    const std::vector<RectItem> boxes = ItemsOf<RectItem>(page.document, 1);
    ASSERT_FALSE(boxes.empty());
    // At least a point of white between the descenders and the rule (a body line gave a twentieth of one).
    EXPECT_GT(boxes.back().Rect.Top, heading.Y + real.Descent(heading.Font) + 1.0 / 72);
    // The first line under the heading is in the body font again.
    EXPECT_EQ(page.writer.Font().Size, builder->Font.Body.Size);
}

}  // namespace
}  // namespace frametest
