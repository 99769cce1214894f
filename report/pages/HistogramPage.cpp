#include "report/pages/HistogramPage.h"

#include "report/ReportBuilder.h"
#include "report/document/ReportWriter.h"

namespace quelvin {

double PrintHistogramPage(TReportBuilder& builder, ReportWriter& writer) {
    builder.StartSection(writer);
    return writer.YPos();
}

}  // namespace quelvin
