#include "report/pages/TablePages.h"

#include "report/ReportBuilder.h"
#include "report/document/ReportWriter.h"

namespace quelvin {

double PrintGraphPage(TReportBuilder& builder, ReportWriter& writer, bool, bool) {
    builder.StartSection(writer);
    return writer.YPos();
}

double PrintHourlyPage(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    return writer.YPos();
}

double PrintComparisonPage(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    return writer.YPos();
}

}  // namespace quelvin
