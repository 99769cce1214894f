// The graphs on paper: sizes and margins, graph type and scale from the active format, the pixels of the
// readings and hourly pictures, the picture's placement and the hourly legend, on a headless context.
#include "report/pages/GraphsOnPaper.h"

#include "report/FrameFixture.h"

#include "platform/canvas/Canvas.h"

#include "support/ImageColor.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace quelvin;
using namespace frametest;

namespace {

// The height of "X" in the canvas's default font at 96 ppi: the text line below the readings picture.
int TextLineHeight() {
    QImage probe(1, 1, QImage::Format_RGB32);
    SetPixelsPerInch(probe, 96);
    Canvas canvas(probe);
    return canvas.TextHeight("X");
}

class GraphsOnPaperTest : public testsupport::QtAppFirst, public FrameTest {
protected:
    // A builder on test `test` with a loose Letter page whose measures are set (margins 0.5 inch).
    ReportWriter& Page(int test, StudyReportOptions options = {}) {
        MakeBuilder(test, std::move(options));
        page = std::make_unique<LoosePage>(metrics, LetterPageSetup(), builder.get());
        return page->writer;
    }
    std::unique_ptr<LoosePage> page;
};

TEST_F(GraphsOnPaperTest, PicturesAreAsWideAsTheSectionAndAspectHigh) {
    const int test = AddTest(30);
    ReportWriter& writer = Page(test);
    ASSERT_DOUBLE_EQ(builder->Page.SectionWidth, 7.5);
    const QImage summary = RenderBPGraph(*builder, writer, 0.75, 0.75, 0.45);
    EXPECT_EQ(summary.width(), 720);
    EXPECT_EQ(summary.height(), 324 + TextLineHeight());
    EXPECT_EQ(summary.format(), QImage::Format_RGB32);
    EXPECT_EQ(summary.dotsPerMeterX(), 3780);
    const QImage graphPage = RenderBPGraph(*builder, writer, 0.75, 1.0, 0.45);
    EXPECT_EQ(graphPage.size(), summary.size());
}

}  // namespace
