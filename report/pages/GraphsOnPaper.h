#pragma once
// The graphs of the report: each is painted off screen by the graph classes the main window shows, at the
// screen's pixels per inch, into a picture that is then placed on the page (one picture pixel = 1/ppi inch).

#include "graphs/model/TimeGraph.h"

#include <QImage>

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

}  // namespace quelvin
