// The page header laid out with the real fonts the PDF and the printer use: the fake metrics give every font
// one line height, so only real ones show whether the 12-point bold title stays inside its box.
#include "FrameFixture.h"
#include "report/render/QtTextMetrics.h"

#include <QFontMetricsF>
#include <QGuiApplication>

namespace frametest {
namespace {

TEST_F(FrameTest, TheHeaderBoxClearsTheTitlesCapitalsInRealFonts) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char arg0[] = "test";
    char* argv[] = {arg0, nullptr};
    QGuiApplication app(argc, argv);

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

}  // namespace
}  // namespace frametest
