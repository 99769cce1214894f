// The histogram page built headless from studies written through the core: where its eight pictures and
// texts go, what each picture shows (bars, colours by threshold, the marker on top) and the plan of its
// histograms (ranges, markers, totals, label divisor), also for tests without asleep or any valid readings.
#include "FrameFixture.h"

#include "core/stats/Statistics.h"
#include "core/stats/StudyThresholds.h"
#include "platform/canvas/Canvas.h"
#include "report/pages/HistogramPage.h"
#include "report/pages/ReportPages.h"
#include "report/render/ReportImageQt.h"

#include "support/ImageColor.h"
#include "support/QtApp.h"

#include <QImage>

#include <functional>
#include <map>

namespace {

using namespace frametest;
using testsupport::ColorAt;

class HistogramPageTest : public FrameTest, public testsupport::QtAppFirst {
protected:
    HistogramPageTest() {
        // Every graph colour its own, so a pixel names its painter.
        TGraphColors colors{};
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i] = static_cast<TColor>(0x102030 + 0x050505 * i);
        settings.SetGraphColors(colors);
        below = colors[2];
        above = colors[1];
    }

    // A test of `count` readings 5 minutes apart from 08:00, awake 07-22.
    int AddReadings(int count, const std::function<TBPRec(int i)>& reading) {
        TQuelvinProFile file;
        file.Open(studyPath);
        testsupport::SaveDownload(file, studyPath, count, reading);
        return file.TestNumber();
    }

    // The histogram page of test `test`, the only page.
    const ReportDocument& PrintPage(int test) {
        MakeBuilder(test);
        const ReportDocument& document = Generate(FormatWithPages({8}), ReportPages());
        EXPECT_EQ(document.PageCount(), 1);
        return document;
    }

    std::vector<QImage> Pictures(const ReportDocument& document) {
        std::vector<QImage> pictures;
        for (const ImageItem& item : ItemsOf<ImageItem>(document, 1))
            if (item.Image->Width > 0) pictures.push_back(ToQImage(*item.Image));
        return pictures;
    }

    THistogramData Data() {
        THistogramData data;
        context->Statistics().GetHistograms(5, data);
        return data;
    }

    TColor below = 0, above = 0;
};

// Pixels of `color` in the picture, as (x, y).
std::vector<std::pair<int, int>> PixelsOf(const QImage& image, TColor color) {
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ColorAt(image, x, y) == color) found.emplace_back(x, y);
    return found;
}

// The column holding the most pixels of `color`, and how many.
std::pair<int, int> FullestColumn(const QImage& image, TColor color) {
    std::map<int, int> columns;
    for (const auto& [x, y] : PixelsOf(image, color)) ++columns[x];
    std::pair<int, int> best{-1, 0};
    for (const auto& [x, n] : columns)
        if (n > best.second) best = {x, n};
    return best;
}

// The ink of `text` in the histograms' font at 96 pixels per inch, cut to its black pixels' box.
QImage TextInk(const std::string& text) {
    QImage image = testsupport::WhiteImage(80, 30);
    SetPixelsPerInch(image, 96);
    {
        Canvas canvas(image);
        canvas.SetFont(CanvasFont{THistogram::FontName, THistogram::FontSize, false, false, 0});
        canvas.TextOut(10, 5, text);
    }
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ColorAt(image, x, y) != testsupport::kWhite) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? QImage() : image.copy(left, top, right - left + 1, bottom - top + 1);
}

// Whether `picture` holds `ink` pixel for pixel somewhere.
bool Holds(const QImage& picture, const QImage& ink) {
    if (ink.isNull()) return false;
    for (int y = 0; y + ink.height() <= picture.height(); ++y)
        for (int x = 0; x + ink.width() <= picture.width(); ++x) {
            bool same = true;
            for (int v = 0; same && v < ink.height(); ++v)
                for (int u = 0; same && u < ink.width(); ++u)
                    same = ColorAt(picture, x + u, y + v) == ColorAt(ink, u, v);
            if (same) return true;
        }
    return false;
}

}  // namespace

TEST_F(HistogramPageTest, EightPicturesInTwoColumnsAndFourRowsWithTheirTexts) {
    const int test = AddReadings(300, [](int i) { return testsupport::VariedReading(i - 1, 3, 5); });
    const ReportDocument& document = PrintPage(test);
    const THistogramData data = Data();
    const TReportBuilder::PageMeasures& page = builder->Page;

    std::vector<ImageItem> images = ItemsOf<ImageItem>(document, 1);
    // The header's logo comes first when there is one; the histograms are the last eight.
    ASSERT_GE(images.size(), 8u);
    images.erase(images.begin(), images.end() - 8);
    const double secondX = 1.05 * page.CentrePos;
    const double rowStep = images[2].Target.Top - images[0].Target.Top;
    for (std::size_t i = 0; i < 8; ++i) {
        const ImageItem& item = images[i];
        SCOPED_TRACE(i);
        EXPECT_NEAR(item.Target.Left, i % 2 == 0 ? page.LeftTextPos : secondX, kTol);
        EXPECT_NEAR(item.Target.Top, images[0].Target.Top + static_cast<double>(i / 2) * rowStep, kTol);
        // One picture pixel is 1/96 inch.
        EXPECT_NEAR(item.Target.Right - item.Target.Left, item.Image->Width / 96.0, kTol);
        EXPECT_NEAR(item.Target.Bottom - item.Target.Top, item.Image->Height / 96.0, kTol);
        EXPECT_EQ(item.Ppi, 96);
    }
    // The plot width from the columns, the height from the row step (4 x top + height).
    const double plotWidth = (page.RightTextPos - secondX) * 0.9;
    EXPECT_EQ(images[0].Image->Width, static_cast<int>((0.6 + plotWidth) * 96));
    const double plotHeight = rowStep - 0.6;
    EXPECT_EQ(images[0].Image->Height, static_cast<int>((0.45 + plotHeight) * 96));

    // Titles bold, centred over the picture, filled with their totals; axis captions under it.
    const int totals[] = {data.AwakeCount, data.AwakeCount, data.AsleepCount, data.AsleepCount,
                          data.Total,      data.Total,      data.Total,       data.Total};
    const int captions[] = {265, 265, 265, 265, 267, 265, 515, 265};
    EXPECT_EQ(data.Total, 300);
    EXPECT_GT(data.AsleepCount, 0);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const ImageItem& item = images[i];
        const double middle = (item.Target.Left + item.Target.Right) / 2;
        const TextItem title =
            OneText(document, 1, Tok("T" + std::to_string(295 + i) + " " + std::to_string(totals[i])));
        EXPECT_TRUE(title.Font.Bold);
        EXPECT_EQ(title.Align, TextAlign::Center);
        EXPECT_NEAR(title.X, middle, kTol);
        EXPECT_NEAR(title.Y, item.Target.Top + 0.075, kTol);
        bool captionFound = false;
        for (const TextItem* caption : document.FindTexts(1, Tok("T" + std::to_string(captions[i]))))
            captionFound =
                captionFound || (std::abs(caption->X - middle) < kTol &&
                                 std::abs(caption->Y - (item.Target.Top + plotHeight + 0.42)) < 1e-6);
        EXPECT_TRUE(captionFound);
        bool yCaption = false;
        for (const TextItem* caption : document.FindTexts(1, Tok("T269")))
            yCaption = yCaption || (std::abs(caption->X - item.Target.Left) < kTol &&
                                    std::abs(caption->Y - title.Y) < kTol && !caption->Font.Bold);
        EXPECT_TRUE(yCaption);
    }
    OneText(document, 1, Tok("T303"));
}

TEST_F(HistogramPageTest, OneHeartRateOfThreeHundredReadingsIsOneFullBar) {
    const int test =
        AddReadings(300, [](int i) { return testsupport::ReadingAfterEight(3, 5 * (i - 1), 120, 80, 70); });
    const std::vector<QImage> pictures = Pictures(PrintPage(test));
    ASSERT_GE(pictures.size(), 8u);
    const QImage& heartRate = pictures[pictures.size() - 4];  // row 3, column 1
    // Blue bars without a marker: one bar, from the top of the plot area to its bottom.
    const std::vector<std::pair<int, int>> blue = PixelsOf(heartRate, HistogramBlue);
    ASSERT_FALSE(blue.empty());
    int left = heartRate.width(), right = 0, top = heartRate.height(), bottom = 0;
    for (const auto& [x, y] : blue) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    EXPECT_EQ(static_cast<int>(blue.size()), (right - left + 1) * (bottom - top + 1));  // one filled block
    const int plotTop = 14;                                                             // 0.15 inch
    EXPECT_EQ(top, plotTop + 1);  // 100 %: the bar's outline is the frame's top row
    // Range 0-140: the bar of bin 66-70 starts at 65.
    const int plotWidth = heartRate.width() - 2 * 29 - 1;  // round(0.3 x 96) each side, trunc once
    EXPECT_NEAR(left - 29 - 1, 65.0 * plotWidth / 140, 2.0);
}

TEST_F(HistogramPageTest, RatePressureLabelsCarryOneDecimalOnThePicture) {
    // RPP 120 x 70 / 1000 = 8.4, held x 10 as 84: its range 0-140 labels every 20 as value / 10.
    const int test =
        AddReadings(300, [](int i) { return testsupport::ReadingAfterEight(3, 5 * (i - 1), 120, 80, 70); });
    const std::vector<QImage> pictures = Pictures(PrintPage(test));
    ASSERT_GE(pictures.size(), 8u);
    const QImage& rpp = pictures[pictures.size() - 2];  // row 4, column 1
    const QImage& pp = pictures[pictures.size() - 1];   // row 4, column 2: integer labels
    EXPECT_TRUE(Holds(rpp, TextInk("12.0")));
    EXPECT_TRUE(Holds(rpp, TextInk("14.0")));
    EXPECT_FALSE(Holds(rpp, TextInk("120")));
    EXPECT_TRUE(Holds(pp, TextInk("120")));
    EXPECT_FALSE(Holds(pp, TextInk("12.0")));
}

TEST_F(HistogramPageTest, BarsBelowTheMarkerInOneColourFromItOnTheOtherMarkerOnTop) {
    const int test = AddReadings(300, [](int i) { return testsupport::VariedReading(i - 1, 3, 5); });
    const std::vector<QImage> pictures = Pictures(PrintPage(test));
    ASSERT_GE(pictures.size(), 8u);
    const QImage& awakeSys = pictures[pictures.size() - 8];
    const auto [markerX, markerRows] = FullestColumn(awakeSys, HistogramBlue);
    ASSERT_GE(markerX, 0);
    const std::vector<std::pair<int, int>> belowPixels = PixelsOf(awakeSys, below);
    const std::vector<std::pair<int, int>> abovePixels = PixelsOf(awakeSys, above);
    ASSERT_FALSE(belowPixels.empty());
    ASSERT_FALSE(abovePixels.empty());
    for (const auto& [x, y] : belowPixels) ASSERT_LT(x, markerX);
    for (const auto& [x, y] : abovePixels) ASSERT_GT(x, markerX);
    // The marker runs from the bottom edge to just under the frame's top row, over every bar.
    const int plotHeight = awakeSys.height() - 3 * 14 - 1;
    EXPECT_NEAR(markerRows, plotHeight, 2);
}

TEST_F(HistogramPageTest, WithoutAsleepReadingsTheSecondRowHasAxesAndMarkersOnly) {
    // 08:00 to 21:20: all awake.
    const int test = AddTest(41);
    const ReportDocument& document = PrintPage(test);
    const std::vector<QImage> pictures = Pictures(document);
    ASSERT_GE(pictures.size(), 8u);
    EXPECT_EQ(Data().AsleepCount, 0);
    OneText(document, 1, Tok("T297 0"));
    for (std::size_t i = pictures.size() - 6; i < pictures.size() - 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(PixelsOf(pictures[i], below).empty());
        EXPECT_TRUE(PixelsOf(pictures[i], above).empty());
        EXPECT_GT(FullestColumn(pictures[i], HistogramBlue).second, 10);
    }
    // The awake row has its bars.
    EXPECT_FALSE(PixelsOf(pictures[pictures.size() - 8], below).empty());
}

TEST_F(HistogramPageTest, APlanForEveryTestEvenWithoutValidReadings) {
    const int test = AddReadings(6, [](int i) {
        return testsupport::ReadingAfterEight(3, 20 * i, 120, 80, 70, bpsExcluded);  // none valid
    });
    const ReportDocument& document = PrintPage(test);
    const THistogramData data = Data();
    EXPECT_EQ(data.Total, 0);
    int32_t awakeSys = 0, awakeDia = 0, asleepSys = 0, asleepDia = 0;
    GetStudyThresholds(context->Study(), settings, awakeSys, awakeDia, asleepSys, asleepDia);
    const std::vector<HistogramPageCell> cells =
        HistogramPageCells(data, awakeSys, awakeDia, asleepSys, asleepDia);
    ASSERT_EQ(cells.size(), 8u);
    for (const HistogramPageCell& cell : cells) EXPECT_EQ(cell.Range, (HistogramRange{60, 200}));
    EXPECT_EQ(cells[0].Marker, awakeSys);
    EXPECT_EQ(cells[3].Marker, asleepDia);
    for (std::size_t i = 4; i < 8; ++i) EXPECT_EQ(cells[i].Marker, 0);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(cells[i].LabelDivisor, i == 6 ? 10 : 1);
    // Only axes, and the markers inside the range.
    const std::vector<QImage> pictures = Pictures(document);
    for (std::size_t i = pictures.size() - 8; i < pictures.size(); ++i) {
        EXPECT_TRUE(PixelsOf(pictures[i], below).empty());
        EXPECT_TRUE(PixelsOf(pictures[i], above).empty());
    }
    EXPECT_GT(FullestColumn(pictures[pictures.size() - 8], HistogramBlue).second, 10);
    OneText(document, 1, Tok("T295 0"));
}

TEST(HistogramPlanTest, PressuresShareARangeOthersHaveTheirOwn) {
    THistogramData data;
    // Sys, Dia, MAP, HR, PP, RPP x 10.
    data.AxisMin = {100, 60, 80, 10, 90, 60};
    data.AxisMax = {130, 90, 100, 20, 250, 130};
    data.AwakeCount = 7;
    data.AsleepCount = 3;
    data.Total = 10;
    const std::vector<HistogramPageCell> cells = HistogramPageCells(data, 135, 85, 120, 70);
    ASSERT_EQ(cells.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(cells[i].Range, (HistogramRange{20, 160}));  // 60-130
    EXPECT_EQ(cells[4].Range, (HistogramRange{0, 140}));   // heart rate 10-20
    EXPECT_EQ(cells[5].Range, (HistogramRange{20, 160}));  // MAP 80-100
    EXPECT_EQ(cells[6].Range, (HistogramRange{20, 160}));  // RPP 60-130
    EXPECT_EQ(cells[7].Range, (HistogramRange{90, 250}));  // PP
    const std::size_t histograms[] = {0, 1, 2, 3, 6, 7, 8, 9};
    const int32_t markers[] = {135, 85, 120, 70, 0, 0, 0, 0};
    const int32_t totals[] = {7, 7, 3, 3, 10, 10, 10, 10};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(cells[i].Histogram, histograms[i]);
        EXPECT_EQ(cells[i].Marker, markers[i]);
        EXPECT_EQ(cells[i].Total, totals[i]);
        EXPECT_EQ(cells[i].Title, 295 + static_cast<int>(i));
        EXPECT_EQ(cells[i].Row, 1 + static_cast<int>(i) / 2);
        EXPECT_EQ(cells[i].Column, 1 + static_cast<int>(i) % 2);
    }
}
