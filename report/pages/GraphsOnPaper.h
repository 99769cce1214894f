#pragma once
// The graphs of the report: each is painted off screen by the graph classes the main window shows, at the
// screen's pixels per inch, into a picture that is then placed on the page (one picture pixel = 1/ppi inch).

#include "graphs/model/FrameMargins.h"
#include "graphs/model/TimeGraph.h"
#include "report/ReportContext.h"

#include <QImage>

#include <cstdint>

namespace quelvin {

class ReportWriter;
class TReportBuilder;

// The readings graph, `aspect` high for its width, with the frame's top and bottom margins scaled by the
// factors; the picture is as wide as the section and one text line taller than the axis area.
QImage RenderBPGraph(TReportBuilder& builder, ReportWriter& writer, double bottomFactor, double topFactor,
                     double aspect);
// The hourly-average graph of the current test, placed with its caption and legend; returns the position
// below the legend.
double RenderHourlyGraph(TReportBuilder& builder, ReportWriter& writer);
// The hourly graph of the two tests in the context's compare mode, placed with caption and legend; returns
// the position below the legend.
double RenderComparisonGraph(TReportBuilder& builder, ReportWriter& writer);
// The graph page's readings graph with its caption; returns the position below it.
double PrintGraphBlock(TReportBuilder& builder, ReportWriter& writer);
// Draws `image` (sized pixels / the context's ppi) stretched from (x, y) to ((x + width) * xFactor,
// (y + height) * yFactor); returns that bottom edge.
double PrintBitmap(TReportBuilder& builder, ReportWriter& writer, const QImage& image, double x, double y,
                   double xFactor, double yFactor);
// The colour legend of the hourly quantities; with two studies the begin dates of both tests below it.
// Returns the position of the last line written.
double PrintAverageLegend(TReportBuilder& builder, ReportWriter& writer, TAvgGraph quantities,
                          bool twoStudies);
// The study's thresholds and the test's wake and sleep times (07:00 and 22:00 when the two are equal).
void SetGraphThresholds(TReportBuilder& builder, TTimeGraph& graph);

// Loads the readings graph as the paper shows it: the test through the context, the span by the active
// format's graph scale, the thresholds. True when the graph is drawn as lines (the active format's graph
// type, else the setting "Graph Type"), false for bars.
bool FillPaperBPGraph(TReportBuilder& builder, TTimeGraph& graph);

// ---- The rules the graphs on paper are laid out by (pure, for the pages and their tests)

// Left and right as they are; top and bottom times their factors, rounded half to even.
GraphFrameMargins ScaledMargins(const GraphFrameMargins& frame, double topFactor, double bottomFactor);
// The axis area's width: the section width in pixels, rounded half to even.
int32_t GraphAreaWidth(double sectionWidth, int ppi);
// Its height: width × aspect in whole hundredths, truncated (720 × 0.35 is 252).
int32_t GraphAreaHeight(int32_t width, double aspect);

// Whether the readings graph is drawn as lines: by the format's type (1 lines, 2 bars), else by the
// setting "Graph Type" (1 lines, anything else bars).
bool LineGraphOf(int32_t formatGraphType, int32_t settingGraphType);

// The readings graph's span by the format's graph scale: 0 `visible`; 1 the test's begin to end; 2, 3, 4
// 12, 24, 48 hours from the begin; any other value `filled` (the graph as loaded). For every scale but 0 a
// span shorter than 12 hours becomes 12 hours from its start.
ReportSpan GraphScaleSpan(int32_t scale, TDateTime testBegin, TDateTime testEnd, ReportSpan visible,
                          ReportSpan filled);

}  // namespace quelvin
