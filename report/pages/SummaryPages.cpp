/*
 * Four section printers share one shape: each calls the builder's StartSection on the writer and
 * then returns the writer's current vertical position, which the header gives as where the section
 * ended.
 */
#include "report/pages/SummaryPages.h"

#include "report/ReportBuilder.h"
#include "report/document/ReportWriter.h"

namespace quelvin {

double PrintSummaryPage(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    return writer.YPos();
}

double PrintPatientInfo(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    return writer.YPos();
}

double PrintStatisticsPage(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    return writer.YPos();
}

double PrintCaliperPage(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    return writer.YPos();
}

}  // namespace quelvin
