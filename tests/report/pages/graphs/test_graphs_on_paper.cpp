// The graphs on paper on a headless context, Letter with 0.5-inch margins at 96 ppi (axis area 720 pixels
// wide): margins and sizes, graph type and scale from the active format, the pixels of the pictures with 24
// distinct graph colours (so a pixel names its painter), the pictures' placement, captions and the hourly
// legend as the document holds them.
#include "report/pages/GraphsOnPaper.h"

#include "report/ForwardingContext.h"
#include "report/FrameFixture.h"

#include "core/text/Format.h"
#include "graphs/model/PaintGeometry.h"
#include "platform/canvas/Canvas.h"
#include "report/render/ReportImageQt.h"

#include "support/ImageColor.h"
#include "support/QtApp.h"
#include "support/StudyBuilder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <vector>

using namespace quelvin;
using namespace frametest;
using testsupport::ColorAt;

namespace {

// TDateTime counts days, so one hour is a twenty-fourth of a day; spans are divided by this to get
// hours.
constexpr TDateTime kHour = 1.0 / 24.0;
// The value ColorAt gives for a black pixel, as the frame checks read it; no palette colour can
// equal it because every blue part is at least 64.
constexpr int32_t kBlack = 0;

// Colour i: red 10·i, green 250 - 10·i, blue 64 + i; none of them white or black.
TGraphColors DistinctColors() {
    TGraphColors colors{};
    for (int i = 0; i < 24; ++i)
        colors[static_cast<size_t>(i)] = 10 * i + 256 * (250 - 10 * i) + 65536 * (64 + i);
    return colors;
}

// The height of "X" in the canvas's default font at 96 ppi: the text line below the readings and hourly
// pictures.
int TextLineHeight() {
    // Only the resolution of this one-pixel image matters: it is set before the canvas is built,
    // so the text is measured at the same 96 ppi as the pictures.
    QImage probe(1, 1, QImage::Format_RGB32);
    SetPixelsPerInch(probe, 96);
    Canvas canvas(probe);
    return canvas.TextHeight("X");
}

// Checks x0 to x1 inclusive and stops at the first pixel that is not black; an empty range (x0 >
// x1) counts as black.
bool RowBlack(const QImage& image, int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x)
        if (ColorAt(image, x, y) != kBlack) return false;
    return true;
}

// The column counterpart of RowBlack: y0 to y1 inclusive, false at the first pixel that is not
// black.
bool ColumnBlack(const QImage& image, int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
        if (ColorAt(image, x, y) != kBlack) return false;
    return true;
}

// Whether any pixel has the colour of one of `indexes`.
bool HasColorOf(const QImage& image, const TGraphColors& colors, std::initializer_list<int> indexes) {
    // The wanted colours go into a set, so each pixel costs one lookup; the scan returns at the
    // first match and reads every pixel only when nothing matches.
    std::set<int32_t> wanted;
    for (int i : indexes) wanted.insert(colors[static_cast<size_t>(i)]);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (wanted.count(ColorAt(image, x, y)) != 0) return true;
    return false;
}

// A black one-pixel frame with its top left corner at (left, top) drawn to (right, bottom) by the
// rectangle rule (right column and bottom row left out): its four sides are black, the column right of it
// and the row below it are not black all along.
void ExpectFrame(const QImage& image, int left, int top, int right, int bottom) {
    // Labels any failure below with the corners, so a failed side check names the frame it came
    // from.
    SCOPED_TRACE(::testing::Message() << "frame " << left << "," << top << " - " << right << "," << bottom);
    // Sides run to right - 1 and bottom - 1 because the rectangle rule leaves out the right column
    // and the bottom row.
    EXPECT_TRUE(RowBlack(image, top, left, right - 1));
    EXPECT_TRUE(RowBlack(image, bottom - 1, left, right - 1));
    EXPECT_TRUE(ColumnBlack(image, left, top, bottom - 1));
    EXPECT_TRUE(ColumnBlack(image, right - 1, top, bottom - 1));
    // When the frame reaches the image's right edge there is no column right of it to test.
    if (right < image.width()) {
        // Only the inner span from top + 1 to bottom - 2 is read, so a crossing line at a corner
        // does not decide it; one non-black pixel is enough to pass.
        EXPECT_FALSE(ColumnBlack(image, right, top + 1, bottom - 2));
    }
    // The row below and the row above (next line) must each break somewhere. The row above reads
    // top - 1, so top must be at least 1; every call here passes 22 or 30.
    EXPECT_FALSE(RowBlack(image, bottom, left + 1, right - 2));
    EXPECT_FALSE(RowBlack(image, top - 1, left + 1, right - 2));
}

// A context that answers as the headless one and records the hourly tables asked for.
class RecordingContext final : public ForwardingReportContext {
public:
    using ForwardingReportContext::ForwardingReportContext;
    // Records the mode first, then forwards, so the graph gets the same table the headless context
    // would give.
    TStudyComparison HourlyTable(int mode) override {
        hourlyModes.push_back(mode);
        return ForwardingReportContext::HourlyTable(mode);
    }
    // When `visible` is set, it replaces the forwarded span; only the last test sets it, to show a
    // window that starts before the plotted readings.
    ReportSpan VisibleSpan() override { return visible ? *visible : ForwardingReportContext::VisibleSpan(); }

    // Modes in call order; a test clears the list between renders to see each graph's own
    // requests.
    std::vector<int> hourlyModes;
    std::optional<ReportSpan> visible;  // what the window shows, when set
};

// Base classes are built in the order listed, so QtAppFirst is set up before FrameTest.
class GraphsOnPaperTest : public testsupport::QtAppFirst, public FrameTest {
protected:
    // `colors` is a member initialised before this body runs, so the full palette is in the
    // settings before any test builds a builder.
    GraphsOnPaperTest() { settings.SetGraphColors(colors); }

    // A builder on test `test` and a loose Letter page whose measures are set, with `format` active.
    ReportWriter& Page(int test, StudyReportOptions options = {},
                       const TReportFormat& format = FormatWithPages({1})) {
        // Each call makes a new builder and, below, a new page, so a test that calls Page twice
        // reads only the latest document through Pictures.
        MakeBuilder(test, std::move(options));
        // The active format is set before the page is built, so the page is laid out for that
        // format.
        builder->SetReportFormat(&format);
        page = std::make_unique<LoosePage>(metrics, LetterPageSetup(), builder.get());
        return page->writer;
    }

    // Options that compare the run's test with `test` in the given mode.
    static StudyReportOptions Comparison(int32_t test, int mode) {
        StudyReportOptions options;
        options.ComparisonTest = test;
        options.CompareMode = mode;
        return options;
    }

    // A format that shows page 1, with the graph type and scale set.
    static TReportFormat Format(int32_t type, int32_t scale) {
        TReportFormat format = FormatWithPages({1});
        format.GraphType = type;
        format.GraphScale = scale;
        return format;
    }

    // The pictures placed on page 1, in order.
    std::vector<ImageItem> Pictures() const { return ItemsOf<ImageItem>(page->document, 1); }

    TGraphColors colors = DistinctColors();
    // Null until Page is called; Pictures reads through it.
    std::unique_ptr<LoosePage> page;
};

TEST(GraphsOnPaperRules, MarginsAreTheFixedFramesTimesTheFactorsRoundedHalfToEven) {
    const struct {
        GraphFrameMargins frame;
        double top, bottom;
        GraphFrameMargins expected;
    } cases[] = {
        {ReadingsFrameMargins, 0.75, 0.75, {64, 0, 22, 30}},  // summary page: 30 x 0.75 = 22.5 -> 22
        {ReadingsFrameMargins, 1.0, 0.75, {64, 0, 30, 30}},   // graph page
        {HourlyFrameMargins, 0.75, 0.75, {64, 40, 22, 30}},   // hourly page
        {HourlyFrameMargins, 0.75, 1.0, {64, 40, 22, 40}},    // comparison page
        {{0, 0, 10, 14}, 0.75, 0.75, {0, 0, 8, 10}},          // 7.5 -> 8, 10.5 -> 10
    };
    // Only the third and fourth values scale, the third by the top factor and the fourth by the
    // bottom one; the first two pass through, as the hourly 64 and 40 show.
    for (const auto& c : cases) EXPECT_EQ(ScaledMargins(c.frame, c.top, c.bottom), c.expected);

    // Width is inches times ppi: 7.5 × 96 = 720 and 7.5 × 120 = 900.
    EXPECT_EQ(GraphAreaWidth(7.5, 96), 720);
    EXPECT_EQ(GraphAreaWidth(7.5, 120), 900);
    EXPECT_EQ(GraphAreaHeight(720, 0.45), 324);
    EXPECT_EQ(GraphAreaHeight(720, 0.35), 252);  // 720 x 0.35 in double truncates to 251
    // 719 × 0.35 = 251.65 gives 251, so the height is not rounded to nearest; only the floating
    // error of 720 × 0.35 is taken up, giving 252.
    EXPECT_EQ(GraphAreaHeight(719, 0.35), 251);
}

TEST(GraphsOnPaperRules, GraphTypeAndScale) {
    const struct {
        int32_t format, setting;
        bool lines;
    } types[] = {{1, 2, true}, {2, 1, false}, {0, 1, true}, {0, 2, false}, {0, 0, false}, {7, 1, true}};
    // Format 1 gives lines and format 2 bars, whatever the setting; format 0 defers to the
    // setting, where 1 means lines and 0 or 2 do not.
    for (const auto& t : types)
        EXPECT_EQ(LineGraphOf(t.format, t.setting), t.lines) << t.format << " " << t.setting;

    // Day 45000 at 08:00.
    const TDateTime begin = 45000 + 8 * kHour;
    // The window shows two to three hours after begin; `filled` runs from an hour before begin to
    // 40 hours after.
    const ReportSpan visible{begin + 2 * kHour, begin + 3 * kHour};
    const ReportSpan filled{begin - kHour, begin + 40 * kHour};
    const struct {
        int32_t scale;
        TDateTime end;  // of the test
        TDateTime start, hours;
    } spans[] = {
        {2, begin + 30 * kHour, begin, 12}, {1, begin + 6 * kHour, begin, 12},
        {1, begin + 30 * kHour, begin, 30}, {3, begin + 6 * kHour, begin, 24},
        {4, begin + 6 * kHour, begin, 48},  {9, begin + 6 * kHour, filled.Start, 41},
    };
    // Scale 2 gives 12 hours. Scale 1 gives 12 hours for a 6-hour test and 30 for a 30-hour one.
    // Scale 3 gives 24 hours and scale 4 gives 48. Scale 9 spans `filled`: from one hour before to
    // 40 after, which is 41 hours. All but scale 9 start at the test's begin.
    for (const auto& s : spans) {
        const ReportSpan span = GraphScaleSpan(s.scale, begin, s.end, visible, filled);
        EXPECT_DOUBLE_EQ(span.Start, s.start) << s.scale;
        // Compared within 1e-6 because the hour count comes from dividing doubles by 1/24.
        EXPECT_NEAR((span.End - span.Start) / kHour, s.hours, 1e-6) << s.scale;
    }
    // Scale 0 shows what the window shows, however short.
    const ReportSpan shown = GraphScaleSpan(0, begin, begin + 30 * kHour, visible, filled);
    EXPECT_EQ(shown.Start, visible.Start);
    EXPECT_EQ(shown.End, visible.End);
}

TEST_F(GraphsOnPaperTest, PicturesHaveTheirSizesAndTheBlackFrameAroundThePlot) {
    const int test = AddTest(72);
    ReportWriter& writer = Page(test);
    // 7.5 inches at 96 ppi is the 720-pixel width asserted next.
    ASSERT_DOUBLE_EQ(builder->Page.SectionWidth, 7.5);
    // Measured rather than fixed, because the picture heights add one text line in the canvas
    // font.
    const int line = TextLineHeight();

    // Height 720 × 0.45 = 324 plus the text line. The summary margins (64, 0, 22, 30) leave a plot
    // 720 - 64 = 656 wide and 324 - 22 - 30 = 272 tall.
    const QImage summary = RenderBPGraph(*builder, writer, 0.75, 0.75, 0.45);
    ASSERT_EQ(summary.width(), 720);
    ASSERT_EQ(summary.height(), 324 + line);
    EXPECT_EQ(summary.format(), QImage::Format_RGB32);
    // 3780 dots per metre is 96 ppi: 96 / 0.0254 ≈ 3779.5.
    EXPECT_EQ(summary.dotsPerMeterX(), 3780);
    // Plot 656 x 272 at (64, 22); frame to (64 + 656 - 1, 22 + 272 + 1).
    ExpectFrame(summary, 64, 22, 64 + 656 - 1, 22 + 272 + 1);

    // A top factor of 1.0 makes the top margin 30, so the plot is 324 - 30 - 30 = 264 tall and the
    // size is unchanged.
    const QImage graphPage = RenderBPGraph(*builder, writer, 0.75, 1.0, 0.45);
    ASSERT_EQ(graphPage.size(), summary.size());
    ExpectFrame(graphPage, 64, 30, 64 + 656 - 1, 30 + 264 + 1);

    // These two graphs are placed on the page rather than returned, so they are read back from the
    // document in order.
    RenderHourlyGraph(*builder, writer);
    RenderComparisonGraph(*builder, writer);
    const std::vector<ImageItem> pictures = Pictures();
    ASSERT_EQ(pictures.size(), 2u);
    // 720 × 0.35 = 252 plus the text line. The hourly margins (64, 40, 22, 30) give a plot 720 -
    // 64 - 40 = 616 wide and 252 - 22 - 30 = 200 tall.
    const QImage hourly = ToQImage(*pictures[0].Image);
    ASSERT_EQ(hourly.width(), 720);
    ASSERT_EQ(hourly.height(), 252 + line);
    // Plot 616 x 200 at (64, 22); frame to (64 + 616 + 1, 22 + 200 + 1).
    ExpectFrame(hourly, 64, 22, 64 + 616 + 1, 22 + 200 + 1);
    const QImage comparison = ToQImage(*pictures[1].Image);
    ASSERT_EQ(comparison.width(), 720);
    ASSERT_EQ(comparison.height(), 252);  // no text line
    // A bottom factor of 1.0 makes the bottom margin 40, so the plot is 252 - 22 - 40 = 190 tall.
    ExpectFrame(comparison, 64, 22, 64 + 616 + 1, 22 + 190 + 1);
}

TEST_F(GraphsOnPaperTest, TypeAndScaleComeFromTheActiveFormat) {
    const int test = AddTest(91);  // 30 hours
    // Saved as the setting's named format: bars (type 2) over 48 hours (scale 4), both unlike the
    // run's own Format(1, 2).
    TReportFormat named = Format(2, 4);
    named.Name = "Named";
    ASSERT_TRUE(settings.WriteReportFormat("Named", named));
    settings.SetReportFormat("Named");

    ReportWriter& writer = Page(test, {}, Format(1, 2));
    TTimeGraph graph;
    // Returns true for the run's own format here and false for the named one below.
    EXPECT_TRUE(FillPaperBPGraph(*builder, graph));
    const TDateTime begin = context->Study().GetTestBeginDate();
    EXPECT_DOUBLE_EQ(graph.StartTime, begin);
    // Scale 2 shows 12 hours although the test lasts 30.
    EXPECT_NEAR((graph.EndTime - graph.StartTime) / kHour, 12, 1e-6);
    const QImage lines = RenderBPGraph(*builder, writer, 0.75, 0.75, 0.45);
    EXPECT_TRUE(HasColorOf(lines, colors, {1, 2}));  // the areas of the line mode
    EXPECT_FALSE(HasColorOf(lines, colors, {BarColor}));

    // Without a format of its own the run takes the one "Report Format" names.
    builder->SetReportFormat(nullptr);
    EXPECT_FALSE(FillPaperBPGraph(*builder, graph));
    // Scale 4 of the named format: 48 hours.
    EXPECT_NEAR((graph.EndTime - graph.StartTime) / kHour, 48, 1e-6);
    const QImage bars = RenderBPGraph(*builder, writer, 0.75, 0.75, 0.45);
    EXPECT_TRUE(HasColorOf(bars, colors, {BarColor}));
    // The bar picture carries none of the colours that lines paint.
    EXPECT_FALSE(HasColorOf(bars, colors, {1, 2, 4, 5}));

    // Scale 0: the span the context shows.
    const TReportFormat visible = Format(0, 0);
    builder->SetReportFormat(&visible);
    FillPaperBPGraph(*builder, graph);
    const ReportSpan span = context->VisibleSpan();
    // Exact equality: the graph keeps the span's ends as given.
    EXPECT_EQ(graph.StartTime, span.Start);
    EXPECT_EQ(graph.EndTime, span.End);
}

TEST_F(GraphsOnPaperTest, EqualWakeAndSleepTimesDrawTheNightFrom22To07) {
    // Sleep from and to are both 12 in the defaults, and the study's own config below is also 12
    // and 12.
    for (const char* key : {"Sleep From Hour", "Sleep To Hour"}) settings.set_int(key, 12, "Defaults");
    const int test = AddTest(72);  // 08:00 to 07:40 next day
    EditTest(test, [](TQuelvinProFile& file) { file.SetMerlo2Config(testsupport::Merlo2Config(12, 12)); });
    ReportWriter& writer = Page(test);
    TTimeGraph graph;
    // Set to the summary plot's size so that TimeToX gives the rendered picture's columns.
    graph.Width = 656;
    graph.Height = 272;
    FillPaperBPGraph(*builder, graph);
    EXPECT_DOUBLE_EQ(graph.WakeTimeOfDay(), 7 * kHour);
    EXPECT_DOUBLE_EQ(graph.SleepTimeOfDay(), 22 * kHour);

    const QImage image = RenderBPGraph(*builder, writer, 0.75, 0.75, 0.45);
    // The whole part of a TDateTime is the day, so this is midnight of the first day.
    const TDateTime day = std::floor(graph.StartTime);
    const int32_t asleep = colors[AsleepColor];
    // Columns offset by the left margin 64; row 24 lies two rows inside the top margin of 22.
    const auto colourAt = [&](TDateTime t) { return ColorAt(image, 64 + graph.TimeToX(t), 22 + 2); };
    // 23:30 and 05:30 the next day fall in the 22:00 to 07:00 night; 12:30 and 20:30 fall outside
    // it.
    EXPECT_EQ(colourAt(day + 23.5 * kHour), asleep);
    EXPECT_EQ(colourAt(day + 1 + 5.5 * kHour), asleep);
    EXPECT_NE(colourAt(day + 12.5 * kHour), asleep);
    EXPECT_NE(colourAt(day + 20.5 * kHour), asleep);
}

TEST_F(GraphsOnPaperTest, WhiteCoatHourFollowsTheSetting) {
    const int test = AddTest(72);
    ReportWriter& writer = Page(test);
    // White-coat colour is absent by default and present once the analysis is enabled.
    EXPECT_FALSE(HasColorOf(RenderBPGraph(*builder, writer, 0.75, 0.75, 0.45), colors, {WhiteCoatColor}));
    settings.SetEnableWhiteCoatAnalysis(true);
    EXPECT_TRUE(HasColorOf(RenderBPGraph(*builder, writer, 0.75, 0.75, 0.45), colors, {WhiteCoatColor}));
}

TEST_F(GraphsOnPaperTest, DifferenceGraphRunsFromMinus100To100) {
    const int first = AddTest(72, 3);
    const int second = AddTest(72, 10);
    // Pixels of the grid and hourly colours on the plot's middle row (picture row 22 + 95 of a 190-row
    // plot): the zero line of the difference runs there, under the equal tests' difference curves; on the
    // scale 0 to 200 only grid dots and crossing curves lie on it.
    const std::set<int32_t> lineColours = {colors[GridColor], colors[10], colors[11], colors[12]};
    // Each call builds a fresh builder and page in the given compare mode and reads its only
    // picture.
    const auto gridPixelsOnMiddleRow = [&](int mode) {
        ReportWriter& writer = Page(first, Comparison(second, mode));
        RenderComparisonGraph(*builder, writer);
        const QImage image = ToQImage(*Pictures().at(0).Image);
        int count = 0;
        // Reads the 616 plot columns starting at the left margin.
        for (int x = 64; x < 64 + 616; ++x)
            count += lineColours.count(ColorAt(image, x, 22 + 95)) != 0 ? 1 : 0;
        return count;
    };
    // More than 250 of 616 pixels on the zero line in difference mode, and fewer than 60 when both
    // studies are on the 0 to 200 scale.
    EXPECT_GT(gridPixelsOnMiddleRow(cmDifference), 250);
    EXPECT_LT(gridPixelsOnMiddleRow(cmBothStudies), 60);
}

TEST_F(GraphsOnPaperTest, ATestWithoutReadingsDrawsNoCurveOfAnotherTest) {
    const int full = AddTest(72);
    TQuelvinProFile file;
    // A second test is written straight to the study file: a download of zero readings, where the
    // lambda would give empty records.
    file.Open(studyPath);
    testsupport::SaveDownload(file, studyPath, 0, [](int) { return TBPRec{}; });
    const int empty = file.TestNumber();

    ReportWriter& first = Page(full);
    // The full test paints its curve colours. The empty test, rendered next in the same fixture,
    // must show none of them, so nothing carries over from the earlier render.
    EXPECT_TRUE(HasColorOf(RenderBPGraph(*builder, first, 0.75, 0.75, 0.45), colors, {0, 1, 2, 3, 4, 5, 6}));
    ReportWriter& second = Page(empty);
    const QImage image = RenderBPGraph(*builder, second, 0.75, 0.75, 0.45);
    EXPECT_FALSE(HasColorOf(image, colors, {0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(GraphsOnPaperTest, PrintBitmapMultipliesThePageCoordinatesByTheFactors) {
    const int test = AddTest(3);
    ReportWriter& writer = Page(test);
    QImage image(96, 288, QImage::Format_RGB32);  // 1 x 3 inch at 96 ppi
    image.fill(Qt::white);

    // Right is (left + width) × x factor and bottom is (top + height) × y factor; left and top
    // stay. For example, (2.0 + 3.0) × 0.86 = 4.3, which is also the value returned.
    EXPECT_DOUBLE_EQ(PrintBitmap(*builder, writer, image, 0.5, 2.0, 1.0, 0.86), 4.3);
    EXPECT_DOUBLE_EQ(PrintBitmap(*builder, writer, image, 0.5, 2.0, 1.0, 1.0), 5.0);
    EXPECT_DOUBLE_EQ(PrintBitmap(*builder, writer, image, 0.5, 2.0, 2.0, 1.0), 5.0);
    const std::vector<ImageItem> pictures = Pictures();
    ASSERT_EQ(pictures.size(), 3u);
    const ReportRect expected[] = {{0.5, 2.0, 1.5, 4.3}, {0.5, 2.0, 1.5, 5.0}, {0.5, 2.0, 3.0, 5.0}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(pictures[i].Target.Left, expected[i].Left);
        EXPECT_DOUBLE_EQ(pictures[i].Target.Top, expected[i].Top);
        EXPECT_DOUBLE_EQ(pictures[i].Target.Right, expected[i].Right);
        EXPECT_DOUBLE_EQ(pictures[i].Target.Bottom, expected[i].Bottom);
        // Only the target rectangle changes; the image keeps its 96 ppi and its 96 × 288 pixels.
        EXPECT_EQ(pictures[i].Ppi, 96);
        EXPECT_EQ(pictures[i].Image->Width, 96);
        EXPECT_EQ(pictures[i].Image->Height, 288);
    }
}

TEST_F(GraphsOnPaperTest, GraphBlockAndHourlyGraphPlacePictureCaptionAndLegend) {
    const int test = AddTest(72);
    ReportWriter& writer = Page(test);
    const double top = writer.YPos();
    const double bottom = PrintGraphBlock(*builder, writer);
    // Pixels to inches: the 324-pixel plot area plus the text line, divided by 96 ppi.
    const double pictureHeight = (324.0 + TextLineHeight()) / 96;
    EXPECT_NEAR(bottom, top + pictureHeight, kTol);
    // The writer is left at the block's bottom.
    EXPECT_NEAR(writer.YPos(), bottom, kTol);
    const TextItem caption = OneText(page->document, 1, Tok("T270"));
    EXPECT_TRUE(caption.Font.Bold);
    EXPECT_EQ(caption.Align, TextAlign::Center);
    EXPECT_NEAR(caption.X, builder->Page.CentrePos, kTol);
    // The caption sits one line below the block's top, centred, and bold is off again afterwards.
    EXPECT_NEAR(caption.Y, top + kLine, kTol);
    EXPECT_FALSE(writer.Bold());

    const double hourlyTop = writer.YPos();
    const double end = RenderHourlyGraph(*builder, writer);
    const std::vector<ImageItem> pictures = Pictures();
    ASSERT_EQ(pictures.size(), 2u);
    // The hourly picture starts at the section's left and at the y the writer held before.
    EXPECT_NEAR(pictures[1].Target.Left, writer.SectionLeft(), kTol);
    EXPECT_NEAR(pictures[1].Target.Top, hourlyTop, kTol);
    const double hourlyBottom = hourlyTop + (252.0 + TextLineHeight()) / 96;
    EXPECT_NEAR(pictures[1].Target.Bottom, hourlyBottom, kTol);
    const TextItem hourlyCaption = OneText(page->document, 1, Tok("T332"));
    EXPECT_TRUE(hourlyCaption.Font.Bold);
    EXPECT_NEAR(hourlyCaption.Y, hourlyTop + kLine, kTol);
    // Systolic, diastolic and heart rate by default: one legend row, one line below the picture.
    const TextItem sys = OneText(page->document, 1, Tok("T256"));
    // The legend row starts one line below the picture, with labels a quarter line lower; with one
    // row, the returned end is that row's top.
    EXPECT_NEAR(sys.Y, hourlyBottom + kLine + kLine / 4, kTol);
    EXPECT_NEAR(end, hourlyBottom + kLine, kTol);
    EXPECT_NEAR(writer.YPos(), end, kTol);
}

TEST_F(GraphsOnPaperTest, LegendListsTheQuantitiesInItsOwnOrderThreeToARowCentred) {
    settings.SetHourlyAvgHrt(true);
    settings.SetHourlyAvgMap(true);
    settings.SetHourlyAvgPp(true);
    settings.SetHourlyAvgPrp(true);
    const int test = AddTest(72);
    ReportWriter& writer = Page(test);
    writer.SetYPos(3.0);
    // The return is the top of the last row: two rows starting at 3.0 end at 3.0 + kLine.
    const double end = PrintAverageLegend(*builder, writer, context->GetAvgGraphLines(), false);
    EXPECT_NEAR(end, 3.0 + kLine, kTol);

    // Every label is 15 characters wide ("«T256» («T265»)"): cell 1.5 + 2.5 characters.
    const double cell = 1.5 + 2.5 * kChar;
    // Half of three cells left of centre, so a full row of three is centred.
    const double left = builder->Page.CentrePos - 3 * cell / 2;
    const struct {
        const char* text;
        const char* unit;
        int column, row, color;
    } entries[] = {{"T256", "T265", 0, 0, 10}, {"T257", "T265", 1, 0, 11}, {"T258", "T267", 2, 0, 12},
                   {"T259", "T265", 0, 1, 13}, {"T261", "T265", 1, 1, 14}, {"T262", "T515", 2, 1, 15}};
    const std::vector<RectItem> samples = ItemsOf<RectItem>(page->document, 1);
    for (const auto& e : entries) {
        SCOPED_TRACE(e.text);
        const TextItem label = OneText(page->document, 1, Tok(e.text));
        EXPECT_EQ(label.Text, Tok(e.text) + " (" + Tok(e.unit) + ")");
        // Each entry's column picks its cell and its row moves it down one line.
        const double x = left + e.column * cell;
        const double y = 3.0 + e.row * kLine;
        EXPECT_NEAR(label.X, x + 1.5 * kChar, kTol);
        EXPECT_NEAR(label.Y, y + kLine / 4, kTol);
        const TColor colour = colors[static_cast<size_t>(e.color)];
        // The sample is found by its corner: left at the cell's x and top kLine / 9 above the row;
        // it is kChar wide and 2·kLine / 9 tall.
        const auto sample = std::find_if(samples.begin(), samples.end(), [&](const RectItem& r) {
            return std::abs(r.Rect.Left - x) < kTol && std::abs(r.Rect.Top - (y - kLine / 9)) < kTol;
        });
        ASSERT_NE(sample, samples.end());
        EXPECT_NEAR(sample->Rect.Right, x + kChar, kTol);
        EXPECT_NEAR(sample->Rect.Bottom, y + kLine / 9, kTol);
        EXPECT_EQ(sample->Brush.Color, colour);
        EXPECT_TRUE(sample->Brush.Solid);
        EXPECT_EQ(sample->Pen.Color, colour);
    }
    // Pen and brush as they were.
    EXPECT_FALSE(writer.Brush().Solid);
    EXPECT_EQ(writer.Pen().Color, ReportBlack);
}

TEST_F(GraphsOnPaperTest, LegendWithoutQuantitiesIsEmptyAndTheCaptionStillPrints) {
    settings.SetHourlyAvgSys(false);
    settings.SetHourlyAvgDia(false);
    settings.SetHourlyAvgHrt(false);
    settings.SetHourlyAvgMap(false);
    settings.SetHourlyAvgPp(false);
    settings.SetHourlyAvgPrp(false);
    const int test = AddTest(72);
    ReportWriter& writer = Page(test);
    // Counted before the render, to show the empty legend adds no sample rectangles.
    const std::size_t rects = ItemsOf<RectItem>(page->document, 1).size();
    RenderHourlyGraph(*builder, writer);
    // OneText still finds exactly one caption.
    OneText(page->document, 1, Tok("T332"));
    for (const char* text : {"T256", "T257", "T258", "T259", "T261", "T262"})
        EXPECT_TRUE(page->document.FindTexts(1, Tok(text)).empty()) << text;
    EXPECT_EQ(ItemsOf<RectItem>(page->document, 1).size(), rects);
}

TEST_F(GraphsOnPaperTest, ComparisonOfTwoStudiesNamesBothBeginDates) {
    const int first = AddTest(72, 3);
    const int second = AddTest(72, 10);
    ReportWriter& writer = Page(first, Comparison(second, cmBothStudies));
    const double end = RenderComparisonGraph(*builder, writer);
    OneText(page->document, 1, Tok("T305"));
    const TextItem dates = OneText(page->document, 1, "T304");
    // The line holds the T304 token with both begin dates in yyyy-mm-dd hh:nn: the run's study
    // first, then the comparison study.
    EXPECT_EQ(dates.Text,
              "\xABT304 " + FormatDateTime("yyyy-mm-dd hh:nn", context->Study().GetTestBeginDate()) + " " +
                  FormatDateTime("yyyy-mm-dd hh:nn", context->ComparisonStudy()->GetTestBeginDate()) +
                  "\xBB");
    EXPECT_EQ(dates.Align, TextAlign::Center);
    EXPECT_NEAR(dates.X, builder->Page.CentrePos, kTol);
    const TextItem sys = OneText(page->document, 1, Tok("T256"));
    // The dates sit 1.25 lines below the legend row's top, and the graph's returned end is that y.
    EXPECT_NEAR(dates.Y, sys.Y - kLine / 4 + 1.25 * kLine, kTol);
    EXPECT_NEAR(end, dates.Y, kTol);
}

TEST_F(GraphsOnPaperTest, HourlyGraphsTakeTheirTablesFromTheContextInTheirOwnModes) {
    const int first = AddTest(72, 3);
    const int second = AddTest(72, 10);
    StudyReportContext& inner = MakeContext(first, Comparison(second, cmDifference));
    RecordingContext recording(inner);
    // The builder asks the recording context, so each table request passes through it.
    TReportBuilder recorded(recording, metrics, LetterPageSetup());
    const TReportFormat format = FormatWithPages({6, 7});
    recorded.SetReportFormat(&format);
    LoosePage loose(metrics, LetterPageSetup(), &recorded);

    RenderHourlyGraph(recorded, loose.writer);
    // The hourly graph asks for hourly averages even though the run compares in difference mode;
    // the comparison graph asks in the run's mode.
    EXPECT_EQ(recording.hourlyModes, std::vector<int>{cmHourlyAverages});
    recording.hourlyModes.clear();
    RenderComparisonGraph(recorded, loose.writer);
    EXPECT_EQ(recording.hourlyModes, std::vector<int>{cmDifference});
    // One study in the legend: no dates line in difference mode.
    EXPECT_TRUE(loose.document.FindTexts(1, "T304").empty());
}

TEST_F(GraphsOnPaperTest, WhatThePlotDrawsLeftOfItsStartStaysOutOfTheMargin) {
    // The window shows 00:00 to 06:00 of a test from 08:00: the night band began at 22:00 and the curve at
    // 08:00, both left of the plot. They are cut at the plot's edge; the axis margin keeps only the axes.
    const int test = AddTest(72);
    StudyReportContext& inner = MakeContext(test);
    RecordingContext shown(inner);
    const TDateTime begin = inner.Study().GetTestBeginDate();
    // 08:00 plus 16 hours is 00:00 and plus 22 hours is 06:00, so the window starts after the
    // readings' start and the night band.
    shown.visible = ReportSpan{begin + 16 * kHour, begin + 22 * kHour};
    TReportBuilder recorded(shown, metrics, LetterPageSetup());
    // Lines, with scale 0 taking the window's span.
    const TReportFormat format = Format(1, 0);
    recorded.SetReportFormat(&format);
    LoosePage loose(metrics, LetterPageSetup(), &recorded);

    const QImage image = RenderBPGraph(recorded, loose.writer, 0.75, 0.75, 0.45);
    // Every graph colour; none may appear in the axis margin.
    const std::set<int32_t> painted(colors.begin(), colors.end());
    int inPlot = 0;
    for (int y = 22; y < 22 + 272; ++y) {
        // Columns 0 to 63 in every plot row hold no graph colour.
        for (int x = 0; x < 64; ++x) ASSERT_EQ(painted.count(ColorAt(image, x, y)), 0u) << x << "," << y;
        // Column 65 is just inside the frame drawn at 64; counting painted pixels there shows the
        // band and areas reach the cut edge.
        inPlot += static_cast<int>(painted.count(ColorAt(image, 64 + 1, y)));
    }
    EXPECT_GT(inPlot, 0);  // the band and areas do reach the plot's first column
    EXPECT_TRUE(HasColorOf(image, colors, {AsleepColor}));
}

}  // namespace
