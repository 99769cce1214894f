#include "report/pages/GraphsOnPaper.h"

#include "report/ReportBuilder.h"
#include "report/document/ReportWriter.h"

namespace quelvin {

QImage RenderBPGraph(TReportBuilder&, ReportWriter&, double, double, double) {
    return {};
}

double RenderHourlyGraph(TReportBuilder&, ReportWriter& writer) {
    return writer.YPos();
}

double RenderComparisonGraph(TReportBuilder&, ReportWriter& writer) {
    return writer.YPos();
}

double PrintGraphBlock(TReportBuilder&, ReportWriter& writer) {
    return writer.YPos();
}

double PrintBitmap(TReportBuilder&, ReportWriter&, const QImage&, double, double y, double, double) {
    return y;
}

double PrintAverageLegend(TReportBuilder&, ReportWriter& writer, TAvgGraph, bool) {
    return writer.YPos();
}

void SetGraphThresholds(TReportBuilder&, TTimeGraph&) {}

}  // namespace quelvin
