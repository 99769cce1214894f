/*
 * Builds the histogram page. It asks the study statistics for histograms counted in bins of 5,
 * prints the heading and a rule, then paints each of the eight cells from HistogramPageCells into
 * one reused QImage and places that picture on the page. Around each picture the writer prints the
 * bold title with its count, the y caption and the x caption, then goes back to where it stood, so
 * these texts do not move the page's flow.
 */
#include "report/pages/HistogramPage.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/Statistics.h"
#include "core/stats/StudyThresholds.h"
#include "core/text/Format.h"
#include "platform/canvas/Canvas.h"
#include "report/ReportBuilder.h"
#include "report/ReportContext.h"
#include "report/document/ReportWriter.h"
#include "report/pages/GraphsOnPaper.h"
#include "report/pages/Histogram.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quelvin {

namespace {

// Indexes of THistogramData::Histograms.
enum : std::size_t { hSysAwake, hDiaAwake, hSysAsleep, hDiaAsleep, hSys, hDia, hHR, hMAP, hRPP, hPP };
// Indexes of its extremes.
enum : std::size_t { eSys, eDia, eMAP, eHR, ePP, eRPP };

// The x captions: pressure, rate and the rate-pressure product's unit (its labels are in thousands).
enum : int { kTextPressureUnit = 265, kTextRateUnit = 267, kTextPrpUnit = 515 };

// Passed to GetHistograms; it must equal the bin width HistogramBars reads the bins with.
constexpr int kBinWidth = 5;
// Inches inside the picture to the left of and above the plot area, leaving room for the y labels
// and the title.
constexpr double kPlotLeft = 0.3;
constexpr double kPlotTop = 0.15;
// Indexes into the settings' graph colours: bars below the threshold and bars at or above it.
constexpr std::size_t kBelowColor = 2;
constexpr std::size_t kAboveColor = 1;

}  // namespace

std::vector<HistogramPageCell> HistogramPageCells(const THistogramData& data, int32_t awakeSys,
                                                  int32_t awakeDia, int32_t asleepSys, int32_t asleepDia) {
    // The four pressure histograms share one range; the others have their own.
    const HistogramRange pressure = WidenHistogramRange(std::min(data.AxisMin[eSys], data.AxisMin[eDia]),
                                                        std::max(data.AxisMax[eSys], data.AxisMax[eDia]));
    const auto own = [&data](std::size_t quantity) {
        return WidenHistogramRange(data.AxisMin[quantity], data.AxisMax[quantity]);
    };
    // The fields follow HistogramPageCell's order: row, column, histogram, marker, total, title,
    // caption, range, label divisor. Only the four pressure cells get a threshold marker; the
    // others pass 0, so their bars are blue. For example, systolic extremes of 100 to 180 and
    // diastolic ones of 60 to 110 share the range 60 to 180, which is then widened to 140 units.
    return {
        {1, 1, hSysAwake, awakeSys, data.AwakeCount, 295, kTextPressureUnit, pressure, 1},
        {1, 2, hDiaAwake, awakeDia, data.AwakeCount, 296, kTextPressureUnit, pressure, 1},
        {2, 1, hSysAsleep, asleepSys, data.AsleepCount, 297, kTextPressureUnit, pressure, 1},
        {2, 2, hDiaAsleep, asleepDia, data.AsleepCount, 298, kTextPressureUnit, pressure, 1},
        {3, 1, hHR, 0, data.Total, 299, kTextRateUnit, own(eHR), 1},
        {3, 2, hMAP, 0, data.Total, 300, kTextPressureUnit, own(eMAP), 1},
        {4, 1, hRPP, 0, data.Total, 301, kTextPrpUnit, own(eRPP), 10},
        {4, 2, hPP, 0, data.Total, 302, kTextPressureUnit, own(ePP), 1},
    };
}

void DrawHistogram(TReportBuilder& builder, THistogram& histogram, const std::array<int32_t, 201>& bins,
                   int32_t total) {
    histogram.DrawAxes();
    // With no readings, the marker alone still shows where the threshold lies. With a total of 0
    // and no marker, the loop below still runs, but every bar has value 0 and DrawBar skips it,
    // leaving only the axes.
    if (total == 0 && histogram.Marker > 0) {
        histogram.DrawMarker(HistogramBlue);
        return;
    }
    // Zeroed before the settings fill them in.
    TGraphColors colors{};
    builder.Context().Settings().GetGraphColors(colors);
    for (const THistogramBar& bar :
         HistogramBars(bins, total, histogram.XMinimum, histogram.XMaximum, histogram.Marker,
                       colors[kBelowColor], colors[kAboveColor])) {
        histogram.DrawBar(bar);
        // Again after every bar, so the marker stays on top.
        histogram.DrawMarker(HistogramBlue);
    }
}

double PrintHistogramPage(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    ReportContext& context = builder.Context();
    THistogramData data;
    context.Statistics().GetHistograms(kBinWidth, data);
    builder.PrintHeading(writer, 303);
    // The rule sits three quarters of a line above the current position, just under the heading.
    const double ruleY = writer.YPos() - 0.75 * writer.LineHeight();
    builder.DrawLine(writer, writer.SectionLeft(), ruleY, writer.SectionRight(), ruleY);
    const double rowOneTop = writer.YPos();

    const auto& page = builder.Page;
    const double secondColumnX = 1.05 * page.CentrePos;
    // The plot takes 90% of the right column's width; both columns use the same picture size.
    const double plotWidth = (page.RightTextPos - secondColumnX) * 0.9;
    // Each row's plot is 18% of the height left below the heading.
    const double plotHeight = (page.SectionBottom - writer.YPos()) * 0.18;
    // Clamped to 1 so that the picture sizes are never zero and the division into inches below
    // never divides by zero.
    const int ppi = std::max(context.PixelsPerInch(), 1);
    // The picture is the plot plus kPlotLeft on each side, truncated to whole pixels. At 96 ppi a
    // 3.0 inch plot gives 345.6, so 345 pixels.
    const int imageWidth = std::max(static_cast<int>(std::trunc((2 * kPlotLeft + plotWidth) * ppi)), 1);
    // Three kPlotTop of extra height: one above the plot and two below it for the tick labels and
    // the x caption.
    const int imageHeight = std::max(static_cast<int>(std::trunc((3 * kPlotTop + plotHeight) * ppi)), 1);
    QImage image(imageWidth, imageHeight, QImage::Format_RGB32);
    // The histogram reads its pixels per inch from this image through the painter, so setting it
    // here keeps the plot's inches equal to the page's.
    SetPixelsPerInch(image, ppi);
    // Used to centre the texts on the whole picture, not on the plot area.
    const double imageWidthInches = static_cast<double>(imageWidth) / ppi;

    int32_t awakeSys = 0, awakeDia = 0, asleepSys = 0, asleepDia = 0;
    GetStudyThresholds(context.Study(), context.Settings(), awakeSys, awakeDia, asleepSys, asleepDia);

    const std::vector<HistogramPageCell> cells =
        HistogramPageCells(data, awakeSys, awakeDia, asleepSys, asleepDia);

    const std::string yCaption = GetResourceString(269);
    for (const HistogramPageCell& cell : cells) {
        const double x = cell.Column == 1 ? page.LeftTextPos : secondColumnX;
        // Rows step by the picture's height plus one more kPlotTop as a gap between them.
        const double rowTop = rowOneTop + (cell.Row - 1) * (4 * kPlotTop + plotHeight);

        // All eight cells share this image, so each one starts from white.
        image.fill(Qt::white);
        {
            // The painter lives only inside this block, so painting has ended before PrintBitmap
            // reads the image.
            QPainter painter(&image);
            THistogram histogram;
            histogram.SetCanvas(&painter);
            histogram.Left = kPlotLeft;
            histogram.Top = kPlotTop;
            histogram.Width = plotWidth;
            histogram.Height = plotHeight;
            histogram.XMinimum = cell.Range.Min;
            histogram.XMaximum = cell.Range.Max;
            histogram.Marker = cell.Marker;
            histogram.XLabelDivisor = cell.LabelDivisor;
            DrawHistogram(builder, histogram, data.Histograms[cell.Histogram], cell.Total);
        }
        PrintBitmap(builder, writer, image, x, rowTop, 1, 1);

        // Saved so that the titles and captions leave the writer where the picture left it.
        const double savedX = writer.XPos();
        const double savedY = writer.YPos();
        const double middle = x + imageWidthInches / 2;
        writer.SetYPos(rowTop + 0.5 * kPlotTop);
        writer.SetBold(true);
        writer.PrintCenter(Format(GetResourceString(cell.Title), {cell.Total}), middle);
        writer.SetBold(false);
        writer.PrintLeft(yCaption, x);
        // Puts the x caption under the tick labels, inside the picture's bottom strip.
        writer.SetYPos(rowTop + plotHeight + 2.8 * kPlotTop);
        writer.PrintCenter(GetResourceString(cell.Caption), middle);
        writer.GotoXY(savedX, savedY);
    }
    return writer.YPos();
}

}  // namespace quelvin
