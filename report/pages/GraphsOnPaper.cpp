// The graphs on paper: a fresh time graph per picture, filled from the study through the context, painted
// by the main window's painters into a white picture at the context's pixels per inch, the axes around it,
// then placed on the page as a picture.
#include "report/pages/GraphsOnPaper.h"

#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/SysUtils.h"
#include "graphs/AxisPaint.h"
#include "graphs/TimeGraphPainters.h"
#include "graphs/model/StudyComparison.h"
#include "graphs/model/StudyGraph.h"
#include "platform/canvas/Canvas.h"
#include "report/ReportBuilder.h"
#include "report/document/ReportWriter.h"
#include "report/render/ReportImageQt.h"

#include <QPainter>

#include <algorithm>
#include <exception>
#include <string>

namespace quelvin {

namespace {

enum : int {
    kTextGraphPageCaption = 270,
    kTextComparisonCaption = 305,
    kTextHourlyCaption = 332,
};

constexpr TDateTime kHour = 1.0 / 24.0;
constexpr TDateTime kShortestSpan = 12 * kHour;

// Everything a graph on paper is drawn with: the picture, its axis area and the margins around the plot.
struct PaperGraph {
    QImage Image;
    int32_t AreaWidth = 0;
    int32_t AreaHeight = 0;
    GraphFrameMargins Margins;
    int32_t PlotWidth() const { return AreaWidth - Margins.Left - Margins.Right; }
    int32_t PlotHeight() const { return AreaHeight - Margins.Top - Margins.Bottom; }
};

// The height of "X" in the font the axes are written in, at `ppi`.
int TextLineHeight(int ppi) {
    QImage probe(1, 1, QImage::Format_RGB32);
    SetPixelsPerInch(probe, ppi);
    Canvas canvas(probe);
    return canvas.TextHeight("X");
}

// A white picture as wide as the section, the axis area's height plus one text line when `textLine`.
PaperGraph MakePaperGraph(TReportBuilder& builder, const GraphFrameMargins& margins, double aspect,
                          bool textLine) {
    PaperGraph paper;
    const int ppi = builder.Context().PixelsPerInch();
    paper.AreaWidth = GraphAreaWidth(builder.Page.SectionWidth, ppi);
    paper.AreaHeight = GraphAreaHeight(paper.AreaWidth, aspect);
    paper.Margins = margins;
    const int height = paper.AreaHeight + (textLine ? TextLineHeight(ppi) : 0);
    if (paper.AreaWidth > 0 && height > 0) {
        paper.Image = QImage(paper.AreaWidth, height, QImage::Format_RGB32);
        SetPixelsPerInch(paper.Image, ppi);
        paper.Image.fill(Qt::white);
    }
    return paper;
}

// The look every graph on paper takes from the settings and the context; the plot fills the space inside
// the margins.
void PrepareGraph(TReportBuilder& builder, const PaperGraph& paper, TTimeGraph& graph) {
    TConfigFile& settings = builder.Context().Settings();
    TGraphColors colors = DefaultGraphColors;
    settings.GetGraphColors(colors);
    graph.Colors = colors;
    graph.BandDivisor = settings.BandDivisor();
    graph.WhiteCoat = settings.GetEnableWhiteCoatAnalysis();
    graph.AvgGraphLines = builder.Context().GetAvgGraphLines();
    graph.SuppressTimeCursor = true;
    graph.Width = std::max(paper.PlotWidth(), 0);
    graph.Height = std::max(paper.PlotHeight(), 0);
}

// Runs `paint` on a white picture of the same size with the plot's corner at (0, 0), then copies that
// picture moved right and down by the margins: what the painters draw at (0, 0) lands at (AxisLeft,
// AxisTop), what they drew past the picture's edges stays out, and the uncovered strips stay white.
template <typename Paint>
void PaintShifted(PaperGraph& paper, Paint paint) {
    if (paper.Image.isNull()) return;
    QImage plot(paper.Image.size(), QImage::Format_RGB32);
    plot.setDotsPerMeterX(paper.Image.dotsPerMeterX());
    plot.setDotsPerMeterY(paper.Image.dotsPerMeterY());
    plot.fill(Qt::white);
    {
        Canvas canvas(plot);
        paint(canvas);
    }
    QPainter painter(&paper.Image);
    painter.drawImage(paper.Margins.Left, paper.Margins.Top, plot);
}

// The axes around the plot and the black frame whose lower right corner is (right, bottom) by the
// canvas's rectangle rule.
void PaintAxesAndFrame(PaperGraph& paper, const TTimeGraph& graph, int ppi, int32_t right, int32_t bottom) {
    if (paper.Image.isNull()) return;
    Canvas canvas(paper.Image);
    AxisGeometry geometry;
    geometry.Width = paper.AreaWidth;
    geometry.Height = paper.AreaHeight;
    geometry.AxisLeft = paper.Margins.Left;
    geometry.AxisRight = paper.Margins.Right;
    geometry.AxisTop = paper.Margins.Top;
    geometry.AxisBottom = paper.Margins.Bottom;
    geometry.ScrollerWidth = graph.Width;
    geometry.ScrollerHeight = graph.Height;
    geometry.Ppi = ppi;
    PaintAxes(canvas, graph, geometry, std::string(), true);
    canvas.SetPen({0, PenStyle::Solid, 1, PenMode::Copy});
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.Rectangle(paper.Margins.Left, paper.Margins.Top, right, bottom);
}

// A graph the mapping cannot map (a plot without width on tiny paper) leaves what was painted: the report
// still prints, as the window's graphs do.
template <typename Paint>
void PaintLogged(const char* what, Paint paint) {
    try {
        paint();
    } catch (const std::exception& e) {
        LogInfo(std::string(what) + " painting failed: " + e.what());
    }
}

// The hourly graph of `mode` into a picture; with `textLine` one text line taller.
PaperGraph RenderHourlyPicture(TReportBuilder& builder, int mode, double bottomFactor, bool textLine) {
    ReportContext& context = builder.Context();
    PaperGraph paper =
        MakePaperGraph(builder, ScaledMargins(HourlyFrameMargins, 0.75, bottomFactor), 0.35, textLine);
    const TStudyComparison table = context.HourlyTable(mode);
    TTimeGraph graph;
    PrepareGraph(builder, paper, graph);
    ApplyStudyComparison(table, graph);
    SetStudyGraphThresholds(graph, context.Study(), context.Settings(), table.PlaceholderThresholds);
    if (mode == cmDifference) {
        graph.MinPrs = -100;
        graph.MaxPrs = 100;
    } else {
        graph.MinPrs = 0;
        graph.MaxPrs = 200;
    }
    PaintLogged("Hourly graph", [&] {
        PaintShifted(paper, [&](Canvas& canvas) {
            PaintHourlyAverages(graph, canvas, mode);
            PaintGrid(graph, canvas);
        });
        PaintAxesAndFrame(paper, graph, context.PixelsPerInch(), paper.Margins.Left + graph.Width + 1,
                          paper.Margins.Top + graph.Height + 1);
    });
    return paper;
}

// The caption of a picture placed at `top`: bold, centred, one line down, inside the picture's top margin.
void PrintCaptionOver(TReportBuilder& builder, ReportWriter& writer, double top, int caption) {
    writer.SetYPos(top);
    const bool bold = writer.Bold();
    writer.SetBold(true);
    writer.NewLine();
    writer.PrintCenter(GetResourceString(caption), builder.Page.CentrePos);
    writer.SetBold(bold);
}

// Picture, legend and caption of an hourly graph; returns the position below the legend.
double PlaceHourlyGraph(TReportBuilder& builder, ReportWriter& writer, const QImage& image, int caption,
                        bool twoStudies) {
    const double top = writer.YPos();
    const double bottom = PrintBitmap(builder, writer, image, writer.SectionLeft(), top, 1, 1);
    writer.SetYPos(bottom);
    writer.NewLine();
    const double legendEnd =
        PrintAverageLegend(builder, writer, builder.Context().GetAvgGraphLines(), twoStudies);
    PrintCaptionOver(builder, writer, top, caption);
    writer.SetYPos(legendEnd);
    return legendEnd;
}

}  // namespace

GraphFrameMargins ScaledMargins(const GraphFrameMargins& frame, double topFactor, double bottomFactor) {
    GraphFrameMargins result = frame;
    result.Top = static_cast<int32_t>(RoundHalfEven(frame.Top * topFactor));
    result.Bottom = static_cast<int32_t>(RoundHalfEven(frame.Bottom * bottomFactor));
    return result;
}

int32_t GraphAreaWidth(double sectionWidth, int ppi) {
    return static_cast<int32_t>(RoundHalfEven(sectionWidth * ppi));
}

int32_t GraphAreaHeight(int32_t width, double aspect) {
    const int64_t hundredths = RoundHalfEven(aspect * 100);
    return static_cast<int32_t>(int64_t{width} * hundredths / 100);
}

bool LineGraphOf(int32_t formatGraphType, int32_t settingGraphType) {
    if (formatGraphType == 1) return true;
    if (formatGraphType == 2) return false;
    return settingGraphType == 1;
}

ReportSpan GraphScaleSpan(int32_t scale, TDateTime testBegin, TDateTime testEnd, ReportSpan visible,
                          ReportSpan filled) {
    ReportSpan span;
    switch (scale) {
        case 0:
            return visible;
        case 1:
            span = {testBegin, testEnd};
            break;
        case 2:
            span = {testBegin, testBegin + 12 * kHour};
            break;
        case 3:
            span = {testBegin, testBegin + 24 * kHour};
            break;
        case 4:
            span = {testBegin, testBegin + 48 * kHour};
            break;
        default:
            span = filled;
            break;
    }
    if (span.End - span.Start < kShortestSpan) span.End = span.Start + kShortestSpan;
    return span;
}

void SetGraphThresholds(TReportBuilder& builder, TTimeGraph& graph) {
    SetStudyGraphThresholds(graph, builder.Context().Study(), builder.Context().Settings(), false);
}

bool FillPaperBPGraph(TReportBuilder& builder, TTimeGraph& graph) {
    ReportContext& context = builder.Context();
    context.FillReadingsGraph(graph);
    const TReportFormat& format = builder.ActiveReportFormat();
    TQuelvinProFile& study = context.Study();
    const ReportSpan visible = format.GraphScale == 0 ? context.VisibleSpan() : ReportSpan{};
    const ReportSpan span = GraphScaleSpan(format.GraphScale, study.GetTestBeginDate(),
                                           study.GetTestEndDate(), visible, {graph.StartTime, graph.EndTime});
    graph.StartTime = span.Start;
    graph.EndTime = span.End;
    SetGraphThresholds(builder, graph);
    return LineGraphOf(format.GraphType, context.Settings().GetGraphType());
}

QImage RenderBPGraph(TReportBuilder& builder, ReportWriter&, double bottomFactor, double topFactor,
                     double aspect) {
    PaperGraph paper =
        MakePaperGraph(builder, ScaledMargins(ReadingsFrameMargins, topFactor, bottomFactor), aspect, true);
    TTimeGraph graph;
    PrepareGraph(builder, paper, graph);
    const bool lines = FillPaperBPGraph(builder, graph);
    PaintLogged("Readings graph", [&] {
        PaintShifted(paper, [&](Canvas& canvas) {
            if (lines)
                PaintLineGraph(graph, canvas);
            else
                PaintBarGraph(graph, canvas);
            PaintGrid(graph, canvas);
        });
        PaintAxesAndFrame(paper, graph, builder.Context().PixelsPerInch(),
                          paper.Margins.Left + graph.Width - 1, paper.Margins.Top + graph.Height + 1);
    });
    return paper.Image;
}

double PrintBitmap(TReportBuilder& builder, ReportWriter& writer, const QImage& image, double x, double y,
                   double xFactor, double yFactor) {
    const double ppi = builder.Context().PixelsPerInch();
    const double width = image.width() / ppi;
    const double height = image.height() / ppi;
    const double right = (x + width) * xFactor;
    const double bottom = (y + height) * yFactor;
    if (!image.isNull()) writer.StretchDraw(x, y, right, bottom, ToReportImage(image), ppi);
    return bottom;
}

double PrintGraphBlock(TReportBuilder& builder, ReportWriter& writer) {
    const QImage image = RenderBPGraph(builder, writer, 0.75, 1.0, 0.45);
    const double top = writer.YPos();
    const double bottom = PrintBitmap(builder, writer, image, writer.SectionLeft(), top, 1, 1);
    PrintCaptionOver(builder, writer, top, kTextGraphPageCaption);
    writer.SetYPos(bottom);
    return bottom;
}

double RenderHourlyGraph(TReportBuilder& builder, ReportWriter& writer) {
    const PaperGraph paper = RenderHourlyPicture(builder, cmHourlyAverages, 0.75, true);
    return PlaceHourlyGraph(builder, writer, paper.Image, kTextHourlyCaption, false);
}

double RenderComparisonGraph(TReportBuilder& builder, ReportWriter& writer) {
    const int mode = builder.Context().GetCompareMode();
    const PaperGraph paper = RenderHourlyPicture(builder, mode, 1.0, false);
    return PlaceHourlyGraph(builder, writer, paper.Image, kTextComparisonCaption, mode == cmBothStudies);
}

}  // namespace quelvin
