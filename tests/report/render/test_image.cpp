// A report page drawn on an image at screen resolution, and the text measures every output shares.

#include <gtest/gtest.h>

#include <QFontInfo>

#include "report/document/ReportWriter.h"
#include "report/render/QtTextMetrics.h"
#include "report/render/RenderToImage.h"
#include "report/render/ReportImageQt.h"
#include "support/ImageColor.h"
#include "support/QtApp.h"

using namespace quelvin;
using testsupport::ColorAt;
using testsupport::kWhite;

namespace {

struct Page : testsupport::QtAppFirst {
    ReportDocument Document{LetterPageSetup()};
    QtTextMetrics Metrics;
    ReportWriter Writer{Document, Metrics};
    Page() { Writer.BeginDocument(); }
};

TEST(ReportImage, LinesBoxesAndPicturesLandOnTheirPixels) {
    Page p;
    p.Writer.Line(1.0, 1.0, 2.0, 1.0);
    p.Writer.SetBrushColor(0x0000FF);  // red
    p.Writer.FillRect(1.0, 2.0, 2.0, 3.0);
    auto picture = std::make_shared<ReportImage>();
    picture->Width = 2;
    picture->Height = 1;
    picture->Pixels = {0xFF00FF00, 0xFF0000FF};  // green, blue
    p.Writer.StretchDraw(3.0, 3.0, 4.0, 3.5, picture, 2);

    const QImage image = RenderToImage(p.Document, 1, 96);
    EXPECT_EQ(image.size(), QSize(816, 1056));
    EXPECT_EQ(image.dotsPerMeterX(), 3780);
    EXPECT_EQ(image.dotsPerMeterY(), 3780);

    EXPECT_EQ(ColorAt(image, 96, 96), 0);
    EXPECT_EQ(ColorAt(image, 150, 96), 0);
    EXPECT_EQ(ColorAt(image, 95, 96), kWhite);
    EXPECT_EQ(ColorAt(image, 150, 95), kWhite);
    EXPECT_EQ(ColorAt(image, 150, 97), kWhite);

    EXPECT_EQ(ColorAt(image, 96, 192), 0x0000FF);
    EXPECT_EQ(ColorAt(image, 191, 287), 0x0000FF);
    EXPECT_EQ(ColorAt(image, 95, 192), kWhite);
    EXPECT_EQ(ColorAt(image, 192, 192), kWhite);

    EXPECT_EQ(ColorAt(image, 290, 300), 0x00FF00);
    EXPECT_EQ(ColorAt(image, 380, 330), 0xFF0000);
    EXPECT_EQ(ColorAt(image, 287, 300), kWhite);
}

// The columns of `image` in rows top..bottom that hold a dark pixel.
std::pair<int, int> InkColumns(const QImage& image, int top, int bottom) {
    int first = image.width();
    int last = -1;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST(ReportImage, TextSitsOnItsBaselineByItsAlignment) {
    Page p;
    p.Writer.SetFont("Arial", 24);
    p.Writer.SetYPos(2.0);
    p.Writer.PrintRight("HHHH", 4.0);
    p.Writer.SetYPos(4.0);
    p.Writer.PrintCenter("HHHH", 4.0);
    const double width = p.Writer.TextWidth("HHHH");
    const QImage image = RenderToImage(p.Document, 1, 96);

    // Capital H stands on the baseline: ink above row 192, none below it. Its stems keep some 2.5 pixels
    // from the edges of its advance at this size.
    const auto [rightFirst, rightLast] = InkColumns(image, 192 - 20, 191);
    EXPECT_NEAR(rightLast, 384 - 2.5, 2);
    EXPECT_NEAR(rightFirst, 384 - width * 96 + 2.5, 2);
    EXPECT_EQ(InkColumns(image, 194, 230).second, -1);
    const auto [centreFirst, centreLast] = InkColumns(image, 384 - 20, 383);
    EXPECT_NEAR((centreFirst + centreLast) / 2.0, 384, 2);
}

TEST(ReportTextMetrics, ArialIsLiberationSansMeasuredAlikeAtEverySize) {
    testsupport::EnsureQtApp();
    EXPECT_EQ(QFontInfo(ToQFont(ReportFont{"Arial", 9, false, false})).family(), "Liberation Sans");
    QtTextMetrics metrics;
    const ReportFont body{"Arial", 9, false, false};
    const ReportFont large{"Arial", 18, false, false};
    const ReportFont bold{"Arial", 9, true, false};
    const std::string text = "Ambulatory blood pressure 120/80";
    // Without hinting a width scales with the size exactly.
    EXPECT_NEAR(metrics.TextWidth(text, large), 2 * metrics.TextWidth(text, body), 2e-3);
    EXPECT_GT(metrics.TextWidth(text, bold), metrics.TextWidth(text, body));
    EXPECT_EQ(metrics.TextWidth("", body), 0);
    // Liberation Sans: line spacing about 1.15 em, ascent about 0.9 em.
    EXPECT_NEAR(metrics.LineSpacing(body), 9 * 1.15 / 72, 0.01);
    EXPECT_NEAR(metrics.Ascent(body), 9 * 0.905 / 72, 0.01);
    EXPECT_GT(metrics.Descent(body), 0);
    // The bullet of the code page is measured as the bullet, not as an unknown character.
    EXPECT_NEAR(metrics.TextWidth("\x95", body), 9 * 0.35 / 72, 0.01);
}

TEST(ReportImage, PicturesCrossBetweenQtAndTheDocumentUnchanged) {
    testsupport::EnsureQtApp();
    QImage image(3, 2, QImage::Format_ARGB32);
    const QRgb colours[] = {0xFF102030, 0xFF405060, 0x80FFFFFF, 0xFF000000, 0xFFFF0000, 0x00000000};
    for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, colours[i]);
    const auto pixels = ToReportImage(image);
    ASSERT_EQ(pixels->Width, 3);
    ASSERT_EQ(pixels->Height, 2);
    EXPECT_EQ(pixels->Pixels[1], 0xFF405060u);
    EXPECT_EQ(ToQImage(*pixels), image);
    EXPECT_EQ(ToReportImage(QImage())->Pixels.size(), 0u);
}

}  // namespace
